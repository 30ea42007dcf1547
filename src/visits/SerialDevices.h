#pragma once

#include "DeviceStreams.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class Database;
class QSerialPort;

// Where the settings' port names lead. "COM1".."COM8" (as the settings screen offers them) map
// to the platform's devices: the same name on Windows; on Linux COMn is /dev/ttyS(n-1) unless
// Corvane.ini [SerialPorts] names another device for it (COM1=/dev/ttyUSB0).
namespace SerialPorts {
bool isNone(const QString &port);
QString device(const QString &port); // empty for "NONE" and for names that are no COM port
} // namespace SerialPorts

// The serial card reader: configures and opens its port, turns the stream into cards.
class TMsReader : public QObject
{
    Q_OBJECT
public:
    TMsReader(QObject *owner, const Devices::Log &log, const QString &model, const QString &port);
    ~TMsReader() override;

    bool isOpen() const;
    QString device() const { return m_device; }
    QSerialPort *serialPort() const { return m_port; }

signals:
    void OnReadDataEvent(const QString &cardNo);

private:
    void received();
    void portError();

    Devices::Log m_log;
    QSerialPort *m_port = nullptr;
    QString m_device;
    QString m_portName;
    Devices::CardStream m_stream;
    QString FCardNo;
};

// The card reader's settings (model, port, the valid part of a card) and the reader itself.
class TReaderInfo : public QObject
{
    Q_OBJECT
public:
    TReaderInfo(QObject *owner, Database &db, const Devices::Log &log);

    QString FModel = QStringLiteral("NONE");
    QString FComport = QStringLiteral("NONE");
    int FTrimLeftStr = 1;
    int FCardNoLength = 5;

    TMsReader *reader() const { return m_reader; } // nullptr when the port is "NONE"
    // The part of a raw card the member screen looks up.
    QString cut(const QString &raw) const;

signals:
    void OnReadDataEvent(const QString &cardNo);

private:
    TMsReader *m_reader = nullptr;
};

// The caller-ID unit on the second port.
class TSeeid : public QObject
{
    Q_OBJECT
public:
    TSeeid(QObject *owner, Database &db, const Devices::Log &log);
    ~TSeeid() override;

    bool FState = false; // the port is open
    QString FPort;
    QString device() const { return m_device; }
    QSerialPort *serialPort() const { return m_port; }

    // Handles one received chunk as the port would hand it over.
    void receive(const QByteArray &chunk);

signals:
    void OnReadDataEvent(const QDateTime &when, const QString &tel, const QString &custId);

private:
    void portError();

    Database &m_db;
    Devices::Log m_log;
    QSerialPort *m_port = nullptr;
    QString m_device;
    Devices::CallerIdStream m_stream;
};
