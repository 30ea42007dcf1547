// The card reader and caller-ID unit: their streams, the lookup by telephone, which ports open,
// and bytes on a real pseudo-terminal reaching the member screen.
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "members/ui/TFrmCustomer.h"
#include "visits/DeviceStreams.h"
#include "visits/SerialDevices.h"
#include "visits/ui/VisitCommands.h"

#include <QPlainTextEdit>
#include <QSerialPort>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One pseudo-terminal pair: the device side's path goes into Corvane.ini for a COM name.
struct Pty {
    // File descriptor of the controlling side, which the test keeps open and writes to; -1 once
    // openpty failed or after hangUp.
    int master = -1;
    // Path of the device side, empty when openpty failed; tests check it before mapping a COM name
    // to it.
    QString device;
    Pty()
    {
        int slave = -1;
        char name[128] = {};
        termios raw{};
        // Raw mode turns off echo, line editing and CR/LF translation, so bytes written to the
        // master arrive at the device side unchanged, carriage returns included.
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) == 0) {
            device = QString::fromLocal8Bit(name);
            ::close(slave); // the driver opens it by name
        }
    }
    ~Pty() { hangUp(); }
    // Asserts that the whole buffer went out in one write; a short write fails the running test
    // instead of silently dropping card or caller-ID bytes.
    void write(const QByteArray &bytes) const { QCOMPARE(::write(master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size())); }
    // Closing the master is what a reader on the device side sees as the line hanging up;
    // resetting to -1 keeps the destructor from closing the same descriptor twice.
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
};

// The UPDATE has no WHERE clause, so it sets the reader type, its port, the printer and the second
// port on every Setup row.
void setDevices(Database &db, const QString &reader, const QString &port, const QString &printer, const QString &port2)
{
    QVERIFY(db.exec("UPDATE Setup SET Reader = ?, Port = ?, Printer = ?, Port2 = ?", {reader, port, printer, port2}));
}

// Feeds each chunk in order through the one stream, so any bytes left buffered from one chunk
// carry into the next, and joins the cards every call returned.
QStringList feedAll(Devices::CardStream &s, const QList<QByteArray> &chunks)
{
    QStringList cards;
    for (const QByteArray &c : chunks)
        cards += s.feed(c);
    return cards;
}

} // namespace

class TstDevices : public QObject
{
    Q_OBJECT
private slots:
    // Pins Clock::now to 10:30 on 10 June 2015 so a caller-ID report with an unusable time
    // compares equal to a known moment.
    void init() { Clock::setFixed(QDateTime(QDate(2015, 6, 10), QTime(10, 30))); }
    // An invalid date-time releases the pinned clock, so later tests see a clock that is not
    // fixed.
    void cleanup() { Clock::setFixed({}); }

    void cardStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("cards");
        using L = QList<QByteArray>;
        // The expected card list is the concatenation over all chunks; an empty list means no feed
        // call ever completed a card.
        QTest::newRow("A9876 CR LF") << L{"A9876\r\n"} << QStringList{"A9876"};
        QTest::newRow("split over chunks") << L{"A98", "76\r", "\n"} << QStringList{"A9876"};
        // A carriage return inside a chunk does not close the card: A123 and B456 come out joined
        // as one card.
        QTest::newRow("two cards in one chunk form one") << L{"A123\rB456\r\n"} << QStringList{"A123B456"};
        QTest::newRow("next chunk starts a new card") << L{"A123\r\n", "B456\r\n"} << QStringList{"A123", "B456"};
        // The length is given explicitly because the data holds a zero byte; every byte but the
        // digits 1, 2 and 3 is dropped, so the card is 123.
        QTest::newRow("noise and punctuation ignored") << L{QByteArray("\x00\xff;1-2=3?\x1b", 10), "\r"} << QStringList{"123"};
        QTest::newRow("no terminator stays buffered") << L{"12345", "678"} << QStringList{};
        QTest::newRow("stray carriage returns are no card") << L{"\r", "\r\n", "\n"} << QStringList{};
        // The 300 sevens and their line end are thrown away together; only the following 55
        // becomes a card.
        QTest::newRow("overlong line dropped to its end") << L{QByteArray(300, '7'), "\r\n", "55\r"} << QStringList{"55"};
    }
    void cardStream()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, cards);
        Devices::CardStream s;
        QCOMPARE(feedAll(s, chunks), cards);
    }

    void cardStreamLogsOnlyWhileShown()
    {
        QStringList lines;
        bool shown = false;
        // The first function receives each log line, the second says whether the log is on screen;
        // lines that depend on the screen are written only while it returns true.
        Devices::Log log{[&](const QString &l) { lines << l; }, [&] { return shown; }};
        Devices::CardStream s;
        // Read while hidden: the card is still produced but no line is logged.
        s.feed("A1\r", log);
        QVERIFY(lines.isEmpty());
        shown = true;
        s.feed("B2\r", log);
        // A single short card while shown gives exactly three lines, in this order.
        QCOMPARE(lines, QStringList({"읽은 데이터 : B", "읽은 데이터 : B2", "REV : B2"}));
        shown = false;
        lines.clear();
        s.feed(QByteArray(200, '1'), log);
        // 200 bytes with no terminator is the overlong case, and its notice ignores the shown
        // flag; the test expects the figure 128 in that line.
        QCOMPARE(lines.size(), 1); // the drop is told even while the memo is hidden
        QVERIFY(lines.first().contains("128"));
    }

    // The KT2220's 7E2 framing cannot be set on a pseudo-terminal: its byte stream is the same rule.
    void kt2220CardCutToItsValidPart()
    {
        TestHome home;
        // Port NONE keeps the reader closed while the cut still takes its start and end from the
        // same Setup row.
        QVERIFY(home.db().exec("UPDATE Setup SET Reader = 'KT2220', Port = 'NONE', ReadStart = 2, ReadEnd = 3"));
        TReaderInfo info(nullptr, home.db(), {});
        // With Port NONE no reader object exists at all, which differs from a port that failed to
        // open.
        QVERIFY(!info.reader());
        Devices::CardStream s;
        const QStringList cards = s.feed("A9876\r\n");
        QCOMPARE(cards.size(), 1);
        // Start 2 and length 3 on A9876 take characters 2 to 4, giving 987.
        QCOMPARE(info.cut(cards.first()), QString("987"));
        // Input shorter than the range is not an error: A9 yields only what exists from position
        // 2, the single 9.
        QCOMPARE(info.cut("A9"), QString("9"));
    }

    void callerIdStream()
    {
        Devices::CallerIdStream s;
        // The report is split mid-field across chunks; nothing is returned until the End line
        // arrives.
        QVERIFY(!s.feed("Time:2015-06-09 21:05:33\r\nNum"));
        QVERIFY(!s.feed("ber: 0212345678\r\nEn"));
        const auto r = s.feed("d\r\nTime:garbage");
        QVERIFY(r);
        QCOMPARE(r->when, QDateTime(QDate(2015, 6, 9), QTime(21, 5, 33)));
        QCOMPARE(r->number, QString("0212345678"));
        // The trailing Time:garbage after End is discarded with the finished report rather than
        // kept to start the next one.
        QVERIFY(s.pending().isEmpty()); // what came after the end went with the report

        // A time that is no date-time is the moment of the call; letters in the number stay.
        const auto r2 = s.feed("Time:13/45 99:99\r\nNumber:PRIVATE\r\nEnd\r\n");
        QVERIFY(r2);
        // 13/45 99:99 does not parse, so the time falls back to the pinned 10:30 on 10 June 2015.
        QCOMPARE(r2->when, Clock::now());
        QCOMPARE(r2->number, QString("PRIVATE"));

        // Noise without an end is bounded; a report after it still arrives.
        QStringList lines;
        Devices::Log log{[&](const QString &l) { lines << l; }, [] { return false; }};
        // Twenty chunks of 1000 bell bytes, 20000 bytes with no End, must not grow the buffer past
        // MaxBuffer and must log something even though the log reports itself hidden.
        for (int i = 0; i < 20; ++i)
            QVERIFY(!s.feed(QByteArray(1000, '\x07'), log));
        QVERIFY(s.pending().size() <= Devices::CallerIdStream::MaxBuffer);
        QVERIFY(!lines.isEmpty());
        const auto r3 = s.feed("Number:01099998888\r\nEnd\r\n");
        QVERIFY(r3);
        QCOMPARE(r3->number, QString("01099998888"));
    }

    void findCustomerByTel_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("gono");
        // A mobile number is looked up only in HandPhone, so member 00001, whose Tel1 holds the
        // same number, is passed over for 00002.
        QTest::newRow("mobile: HandPhone only") << "010-1234-5678" << "00002";
        QTest::newRow("land line: Tel1") << "02-555-0000" << "00003";
        QTest::newRow("land line: Tel2") << "031-777-1234" << "00004";
        // 02-999-8888 is stored only in member 00001's HandPhone, and a land line is never looked
        // up there, so nobody matches.
        QTest::newRow("land line never HandPhone") << "02-999-8888" << "";
        QTest::newRow("unknown") << "010-0000-0000" << "";
        // Member 00005 has no telephone at all; an empty number must not match such a member.
        QTest::newRow("empty matches nobody") << "" << "";
    }
    void findCustomerByTel()
    {
        QFETCH(QString, tel);
        QFETCH(QString, gono);
        TestHome home;
        Database &db = home.db();
        QVERIFY(db.insert("Gomast", {{"Gono", "00001"}, {"Name", "가"}, {"Tel1", "010-1234-5678"}, {"HandPhone", "02-999-8888"}}) > 0);
        QVERIFY(db.insert("Gomast", {{"Gono", "00002"}, {"Name", "나"}, {"HandPhone", "010-1234-5678"}}) > 0);
        QVERIFY(db.insert("Gomast", {{"Gono", "00003"}, {"Name", "다"}, {"Tel1", "02-555-0000"}}) > 0);
        QVERIFY(db.insert("Gomast", {{"Gono", "00004"}, {"Name", "라"}, {"Tel2", "031-777-1234"}}) > 0);
        QVERIFY(db.insert("Gomast", {{"Gono", "00005"}, {"Name", "마"}}) > 0);
        const Devices::TelMatch m = Devices::FindCustomerbyTel(db, tel);
        // A lookup that finds nobody is still no error; only the Gono is empty.
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        QCOMPARE(m.gono, gono);
    }

    // A withheld or malformed number is no telephone: it is told as it came and matches nobody,
    // not the first member without a telephone.
    void callWithoutTelephoneMatchesNobody_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("gono");
        QTest::newRow("withheld") << QByteArray("P") << "P" << "";
        QTest::newRow("letters") << QByteArray("PRIVATE") << "PRIVATE" << "";
        QTest::newRow("too short") << QByteArray("12345") << "12345" << "";
        // Letters are stripped and the remaining digits are formatted as 02-555-0000, which
        // matches member 00002's Tel2.
        QTest::newRow("digits among letters") << QByteArray("02x555y0000") << "02-555-0000" << "00002";
    }
    void callWithoutTelephoneMatchesNobody()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, tel);
        QFETCH(QString, gono);
        TestHome home;
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "가"}}) > 0);
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00002"}, {"Name", "나"}, {"Tel2", "02-555-0000"}}) > 0);
        // Printer and Port2 NONE keep the caller-ID port closed, so bytes reach the unit only
        // through receive.
        QVERIFY(home.db().exec("UPDATE Setup SET Printer = 'NONE', Port2 = 'NONE'"));
        TSeeid cid(nullptr, home.db(), {});
        QSignalSpy calls(&cid, &TSeeid::OnReadDataEvent);
        cid.receive("Time:2015-06-10 10:00:00\r\nNumber:" + number + "\r\nEnd\r\n");
        QCOMPARE(calls.size(), 1);
        // Argument 1 of the signal carries the number as told and argument 2 the matched Gono,
        // empty for no match.
        QCOMPARE(calls.first().at(1).toString(), tel);
        QCOMPARE(calls.first().at(2).toString(), gono);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1" << "" << "/dev/ttyS0";
        // The COM name is case-insensitive and maps to one less: COM8 gives ttyS7.
        QTest::newRow("com8") << "com8" << "" << "/dev/ttyS7";
        // A mapping written under SerialPorts replaces the computed ttyS path.
        QTest::newRow("USB adapter") << "COM3" << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("NONE") << "NONE" << "" << "";
        // A name that is not COM followed by a number maps to nothing, just like NONE.
        QTest::newRow("no COM name") << "/dev/sda" << "" << "";
    }
    void portNames()
    {
        QFETCH(QString, port);
        QFETCH(QString, override);
        QFETCH(QString, device);
        TestHome home;
        if (!override.isEmpty())
            Settings::write("SerialPorts", port, override);
        QCOMPARE(SerialPorts::device(port), device);
    }

    void whichPortsOpen_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("port2");
        QTest::addColumn<bool>("readerOpen");
        QTest::addColumn<bool>("cidOpen");
        QTest::newRow("Port NONE opens no reader") << "JST1320" << "NONE" << "NONE" << "NONE" << false << false;
        QTest::newRow("reader on COM1") << "MST1222" << "COM1" << "NONE" << "NONE" << true << false;
        QTest::newRow("seeid in lower case") << "KBTYPE" << "NONE" << "seeid" << "COM2" << false << true;
        QTest::newRow("printer is no caller-ID") << "KBTYPE" << "NONE" << "SRP-350" << "COM2" << false << false;
        QTest::newRow("SEEID without a port") << "KBTYPE" << "NONE" << "SEEID" << "NONE" << false << false;
    }
    void whichPortsOpen()
    {
        QFETCH(QString, reader);
        QFETCH(QString, port);
        QFETCH(QString, printer);
        QFETCH(QString, port2);
        QFETCH(bool, readerOpen);
        QFETCH(bool, cidOpen);
        TestHome home;
        ScriptedPrompter p;
        // Each pseudo-terminal stands in for one port; COM1 and COM2 are mapped to their device
        // paths so any port the code opens is real.
        Pty a, b;
        QVERIFY(!a.device.isEmpty() && !b.device.isEmpty());
        Settings::write("SerialPorts", "COM1", a.device);
        Settings::write("SerialPorts", "COM2", b.device);
        setDevices(home.db(), reader, port, printer, port2);
        QStringList log;
        Devices::Log l{[&](const QString &line) { log << line; }, [] { return false; }};
        TReaderInfo info(nullptr, home.db(), l);
        TSeeid cid(nullptr, home.db(), l);
        // reader() may be null when no reader is set up, hence the check before isOpen.
        QCOMPARE(info.reader() && info.reader()->isOpen(), readerOpen);
        // The caller-ID unit opens only when the printer setting is the caller-ID name in any
        // letter case and Port2 names a port; a printer name or Port2 NONE leaves it closed.
        QCOMPARE(cid.FState, cidOpen);
        // A port that is simply not configured must not bring up any message.
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join('|')));
        if (readerOpen) {
            QCOMPARE(info.reader()->serialPort()->baudRate(), 9600);
            QCOMPARE(info.reader()->serialPort()->dataBits(), QSerialPort::Data8);
            // The open is logged with both the COM name and the device path it resolved to.
            QVERIFY(log.contains("포트 열림 : COM1 (" + a.device + ")"));
        }
        if (cidOpen)
            QVERIFY(log.contains("포트 열림 : COM2 (" + b.device + ")"));
    }

    void portThatCannotOpenIsToldAndNothingElse()
    {
        TestHome home;
        ScriptedPrompter p;
        Pty b;
        // COM4 points at a path inside the test home that does not exist, so the caller-ID open
        // fails.
        Settings::write("SerialPorts", "COM4", QDir(home.dir()).filePath("no-such-device"));
        Settings::write("SerialPorts", "COM2", b.device);
        // A pseudo-terminal refuses the KT2220's framing: that is a port that did not open.
        setDevices(home.db(), "KT2220", "COM2", "SEEID", "COM4");
        TReaderInfo info(nullptr, home.db(), {});
        TSeeid cid(nullptr, home.db(), {});
        // Here a reader object exists but is closed, because a port was configured and failed.
        QVERIFY(!info.reader()->isOpen());
        QVERIFY(!cid.FState);
        // One message per failed port, reader first, then caller-ID.
        QCOMPARE(p.messageTitles, QStringList({"리더기 포트 열기 오류 ", "CID 포트 열기 오류 "}));
        QVERIFY(p.shown.at(1).contains("no-such-device"));
    }

    // Bytes on the device side of a pseudo-terminal reach the member screen.
    void ptyToMemberScreen()
    {
        TestHome home;
        ScriptedPrompter p;
        LoginState::set("마스터", LoginState::Unrestricted);
        Database &db = home.db();
        QVERIFY(db.insert("Gomast", {{"Gono", "987"}, {"Name", "김철수"}, {"Gubun", "일반회원"}}) > 0);
        QVERIFY(db.insert("Gomast", {{"Gono", "555"}, {"Name", "이영희"}, {"Gubun", "일반회원"}, {"HandPhone", "010-2222-3333"}}) > 0);
        // Start 2 and length 3 turn the card A9876 into 987 and Z555 into 555, both Gono values
        // set up here.
        QVERIFY(db.exec("UPDATE Setup SET ReadStart = 2, ReadEnd = 3"));
        Pty reader, cid;
        Settings::write("SerialPorts", "COM1", reader.device);
        Settings::write("SerialPorts", "COM2", cid.device);
        setDevices(db, "JST1320", "COM1", "SEEID", "COM2");
        VisitCommands::install();

        auto screen = std::make_unique<TFrmCustomer>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QVERIFY(p.shown.isEmpty());
        // Starting on 555 makes the later move to 987 observable.
        QVERIFY(screen->gotoGono("555"));

        reader.write("A9876\r\n");
        // QTRY_COMPARE keeps the event loop running until the serial read has been delivered and
        // the screen has moved, or the timeout fails the test.
        QTRY_COMPARE(screen->currentGono(), QString("987"));

        // The memo is shown first, since reads are logged only while it is visible.
        screen->log()->show();
        cid.write("Time:2015-06-10 10:31:00\r\nNumber:01022223333\r\nEnd\r\n");
        // 01022223333 is formatted as 010-2222-3333 and matched to member 555's HandPhone.
        QTRY_COMPARE(screen->currentGono(), QString("555"));
        QCOMPARE(screen->windowTitle(), QString("회원 [이영희/010-2222-3333] 를 검색하였습니다."));
        QCOMPARE(screen->lastCidGono(), QString("555"));
        QVERIFY(screen->log()->toPlainText().contains("읽은 데이터 : Time:2015-06-10"));

        // The reader unplugged: told once, and the screen goes on.
        reader.hangUp();
        // Closing the master looks like an unplugged reader; exactly one message is expected, not
        // one per failed read.
        QTRY_COMPARE(p.messageTitles, QStringList{"리더기 포트 오류"});
        QVERIFY(screen->log()->toPlainText().contains("리더기 연결 끊김 : COM1"));
        // Navigation still works after the reader is lost.
        QVERIFY(screen->gotoGono("987"));
        screen.reset();

        // Opening the screen again tries the port again.
        Pty again;
        // COM1 now points at a fresh pseudo-terminal, so the next screen's open can succeed.
        Settings::write("SerialPorts", "COM1", again.device);
        screen = std::make_unique<TFrmCustomer>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        auto *info = screen->findChild<TReaderInfo *>("ReaderInfo");
        QVERIFY(info && info->reader()->isOpen());
        // A carriage return alone ends the card; Z555 cuts to 555.
        again.write("Z555\r");
        QTRY_COMPARE(screen->currentGono(), QString("555"));
        TFrmCustomer::setDeviceAttach({});
    }
};

QTEST_MAIN(TstDevices)
#include "tst_devices.moc"
