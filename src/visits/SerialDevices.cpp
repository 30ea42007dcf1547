/*
 * Opens the front desk's serial devices and wires them to the stream parsers. SerialPorts maps a
 * COMn name to a device path, preferring a path set in the settings. openPort sets 9600 baud with
 * the requested framing and checks that the device took it. TMsReader passes reader bytes through
 * CardStream and emits each card. TReaderInfo reads the reader setup and emits cut card numbers.
 * TSeeid passes caller-ID bytes through CallerIdStream, formats the number and looks up the
 * member. The reader and caller-ID classes close their port on a lost-device error and tell the
 * user to reopen the member screen.
 */
#include "SerialDevices.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "members/MemberNumber.h"
#include "textutil/Phone.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QSqlQuery>

#ifndef Q_OS_WIN
#include <termios.h>
#endif

namespace SerialPorts {

// A blank name or "NONE" in any letter case means no device.
bool isNone(const QString &port)
{
    return port.trimmed().isEmpty() || port.trimmed().compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0;
}

QString device(const QString &port)
{
    // Only COM1 to COM99 match. "COM0" or "COM100" give an empty device, and openPort shows an
    // error box for it.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    if (!m.hasMatch())
        return {};
    const QString name = QStringLiteral("COM") + m.captured(1);
    // A path under SerialPorts in the settings overrides the default mapping.
    const QString chosen = Settings::readString(QStringLiteral("SerialPorts"), name).trimmed();
    if (!chosen.isEmpty())
        return chosen;
#ifdef Q_OS_WIN
    return name;
#else
    // COM1 maps to /dev/ttyS0, COM2 to /dev/ttyS1, and so on.
    return QStringLiteral("/dev/ttyS") + QString::number(m.captured(1).toInt() - 1);
#endif
}

} // namespace SerialPorts

namespace {

struct Framing {
    QSerialPort::DataBits data;
    QSerialPort::StopBits stop;
    QSerialPort::Parity parity;
};

// What the device really took: the port object only remembers what it was asked for.
bool framingTaken(QSerialPort *port, const Framing &f)
{
#ifdef Q_OS_WIN
    Q_UNUSED(port);
    Q_UNUSED(f);
    return true;
#else
    // Reads back the terminal attributes actually in force.
    termios t{};
    if (tcgetattr(int(port->handle()), &t) != 0)
        return false;
    // Only 7 or 8 data bits are expected here, so other data sizes compare as 8.
    const tcflag_t size = f.data == QSerialPort::Data7 ? CS7 : CS8;
    const bool even = f.parity == QSerialPort::EvenParity;
    // Even parity needs PARENB set and PARODD clear; no parity needs PARENB clear. Two stop bits
    // need CSTOPB.
    return (t.c_cflag & CSIZE) == size && bool(t.c_cflag & PARENB) == even && (!even || !(t.c_cflag & PARODD)) &&
           bool(t.c_cflag & CSTOPB) == (f.stop == QSerialPort::TwoStop);
#endif
}

// Opens port at 9600 with RTS on; on failure an error box under title and an empty result.
QSerialPort *openPort(QObject *owner, const QString &portName, const QString &device, const Framing &f,
                      const Devices::Log &log, const QString &title)
{
    if (device.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Error, QStringLiteral("알 수 없는 포트 이름입니다 : ") + portName, title);
        return nullptr;
    }
    // Parented to owner, so an opened port is deleted with the reader or caller-ID object.
    auto *port = new QSerialPort(owner);
    port->setPortName(device);
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(f.data);
    port->setStopBits(f.stop);
    port->setParity(f.parity);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // A port that will not take the settings (a pseudo-terminal refuses 7E2) counts as not opened.
    const bool opened = port->open(QIODevice::ReadWrite);
    // On failure the port is closed and deleted, and the caller gets nullptr and connects no
    // signals.
    if (!opened || !framingTaken(port, f)) {
        const QString reason = opened ? QStringLiteral("포트가 통신 설정(%1 데이터 비트, %2 정지 비트, %3)을 받아들이지 않습니다.")
                                            .arg(int(f.data))
                                            .arg(f.stop == QSerialPort::TwoStop ? 2 : 1)
                                            .arg(f.parity == QSerialPort::EvenParity ? QStringLiteral("짝수 패리티")
                                                                                   : QStringLiteral("패리티 없음"))
                                      : port->errorString();
        port->close();
        delete port;
        log.always(title.trimmed() + QStringLiteral(" : ") + portName + QStringLiteral(" (") + device + QStringLiteral(")"));
        Prompter::current().message(Prompter::Kind::Error, portName + QStringLiteral(" (") + device + QStringLiteral(") : ") + reason, title);
        return nullptr;
    }
    // RTS is raised only after the port opened with the right framing.
    port->setRequestToSend(true);
    log.always(QStringLiteral("포트 열림 : ") + portName + QStringLiteral(" (") + device + QStringLiteral(")"));
    return port;
}

// An unplugged adapter reports a resource error; a hung-up line reads end-of-file for ever
// (a read error on every turn of the event loop). Either way the port is closed.
bool lostDevice(QSerialPort::SerialPortError e)
{
    // Other errors, such as timeouts, leave the port open because portError ignores them.
    return e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::PermissionError || e == QSerialPort::DeviceNotFoundError;
}

QString setupText(Database &db, const char *field, const QString &def)
{
    // The field name goes into the SQL text. def is used when the value is null, whether from a
    // missing row or a null column.
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM Setup ORDER BY No LIMIT 1").arg(QLatin1String(field)));
    return v.isNull() ? def : v.toString().trimmed();
}

} // namespace

// ---- TMsReader ---------------------------------------------------------------------------

TMsReader::TMsReader(QObject *owner, const Devices::Log &log, const QString &model, const QString &port)
    : QObject(owner), m_log(log), m_portName(port)
{
    m_device = SerialPorts::device(port);
    // The KT2220 model, in any letter case, gets 7 data bits, even parity and two stop bits; every
    // other model gets 8N1.
    const bool kt = model.trimmed().compare(QLatin1String("KT2220"), Qt::CaseInsensitive) == 0;
    const Framing f = kt ? Framing{QSerialPort::Data7, QSerialPort::TwoStop, QSerialPort::EvenParity}
                         : Framing{QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity};
    m_port = openPort(this, port, m_device, f, m_log, QStringLiteral("리더기 포트 열기 오류 "));
    if (m_port) {
        // Signals are connected only for an opened port; otherwise isOpen stays false.
        connect(m_port, &QSerialPort::readyRead, this, &TMsReader::received);
        connect(m_port, &QSerialPort::errorOccurred, this, &TMsReader::portError);
    }
}

TMsReader::~TMsReader()
{
    if (m_port && m_port->isOpen())
        m_port->close();
}

bool TMsReader::isOpen() const { return m_port && m_port->isOpen(); }

void TMsReader::received()
{
    // CardStream returns at most one card per chunk; each is stored in FCardNo before the signal.
    const QStringList cards = m_stream.feed(m_port->readAll(), m_log);
    for (const QString &card : cards) {
        FCardNo = card;
        emit OnReadDataEvent(FCardNo);
    }
}

void TMsReader::portError()
{
    // Non-lost errors are ignored, and the isOpen check makes the message box appear only once per
    // loss.
    if (!m_port || !lostDevice(m_port->error()) || !m_port->isOpen())
        return;
    const QString reason = m_port->errorString();
    m_port->close();
    m_log.always(QStringLiteral("리더기 연결 끊김 : ") + m_portName + QStringLiteral(" (") + m_device + QStringLiteral(") ") + reason);
    Prompter::current().message(Prompter::Kind::Error,
                                QStringLiteral("카드 리더기의 연결이 끊어졌습니다.\r\r연결을 확인한 후 회원관리 화면을 다시 여세요."),
                                QStringLiteral("리더기 포트 오류"));
}

// ---- TReaderInfo -------------------------------------------------------------------------

TReaderInfo::TReaderInfo(QObject *owner, Database &db, const Devices::Log &log) : QObject(owner)
{
    // The current FModel and FComport serve as defaults when Setup has no value.
    FModel = setupText(db, "Reader", FModel);
    FComport = setupText(db, "Port", FComport);
    FTrimLeftStr = ReaderSetup::readStart(db);
    FCardNoLength = ReaderSetup::readEnd(db);
    // No TMsReader is created when the port is blank or "NONE".
    if (SerialPorts::isNone(FComport))
        return;
    m_reader = new TMsReader(this, log, FModel, FComport);
    // Subscribers get the number already cut by cut().
    connect(m_reader, &TMsReader::OnReadDataEvent, this, [this](const QString &raw) { emit OnReadDataEvent(cut(raw)); });
}

QString TReaderInfo::cut(const QString &raw) const { return MemberNumber::cutCardNumber(raw, FTrimLeftStr, FCardNoLength); }

// ---- TSeeid ------------------------------------------------------------------------------

TSeeid::TSeeid(QObject *owner, Database &db, const Devices::Log &log) : QObject(owner), m_db(db), m_log(log)
{
    // Caller ID runs only when Printer is "SEEID" in any letter case and Port2 names a port.
    const QString printer = setupText(db, "Printer", QStringLiteral("NONE"));
    FPort = setupText(db, "Port2", QStringLiteral("NONE"));
    if (printer.compare(QLatin1String("SEEID"), Qt::CaseInsensitive) != 0 || SerialPorts::isNone(FPort))
        return;
    m_device = SerialPorts::device(FPort);
    m_port = openPort(this, FPort, m_device, {QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::NoParity}, m_log,
                      QStringLiteral("CID 포트 열기 오류 "));
    // FState tracks whether the caller-ID port is open.
    FState = m_port != nullptr;
    if (m_port) {
        connect(m_port, &QSerialPort::readyRead, this, [this] { receive(m_port->readAll()); });
        connect(m_port, &QSerialPort::errorOccurred, this, &TSeeid::portError);
    }
}

TSeeid::~TSeeid()
{
    if (m_port && m_port->isOpen())
        m_port->close();
}

void TSeeid::receive(const QByteArray &chunk)
{
    const std::optional<Devices::CallReport> call = m_stream.feed(chunk, m_log);
    if (!call || call->number.isEmpty())
        return;
    // An empty default area is passed. FormatTel returns empty when the number has fewer than 7
    // digits.
    const QString tel = Phone::FormatTel(QString(), call->number);
    // "P" (withheld), letters or a few digits are no telephone: told as they came, matched to nobody.
    if (tel.isEmpty()) {
        emit OnReadDataEvent(call->when, call->number, QString());
        return;
    }
    // A lookup error is shown, but the event is still emitted with an empty gono.
    const Devices::TelMatch found = Devices::FindCustomerbyTel(m_db, tel);
    if (!found.error.isEmpty())
        Prompter::current().message(Prompter::Kind::Error, found.error,
                                    QStringLiteral("전화번호[") + tel + QStringLiteral("] 고객 찾기 에러"));
    emit OnReadDataEvent(call->when, tel, found.gono);
}

void TSeeid::portError()
{
    if (!m_port || !lostDevice(m_port->error()) || !m_port->isOpen())
        return;
    const QString reason = m_port->errorString();
    m_port->close();
    // Cleared so FState again matches the closed port.
    FState = false;
    m_log.always(QStringLiteral("CID 연결 끊김 : ") + FPort + QStringLiteral(" (") + m_device + QStringLiteral(") ") + reason);
    Prompter::current().message(Prompter::Kind::Error,
                                QStringLiteral("발신번호 표시기의 연결이 끊어졌습니다.\r\r연결을 확인한 후 회원관리 화면을 다시 여세요."),
                                QStringLiteral("CID 포트 오류"));
}
