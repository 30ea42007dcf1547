// The time step of the login, against a small SNTP server on 127.0.0.1 started here. The
// machine's clock is never touched: the clock setter is replaced for the whole run.
#include "TestHome.h"

#include "app/TimeSync.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// Answers each request the way it is told to.
class FakeSntpServer : public QObject
{
public:
    // Good answers properly; Silent counts the request and never replies; WrongOriginate echoes an
    // altered originate timestamp; Unsynchronised and ClientMode send a header the client has to
    // reject.
    enum class Mode { Good, Silent, WrongOriginate, Unsynchronised, ClientMode };

    explicit FakeSntpServer(QDateTime serverTime) : m_time(std::move(serverTime))
    {
        // Binding to port 0 lets the system pick a free local port, which port() reads back for
        // the client.
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, &FakeSntpServer::answer);
    }
    quint16 port() const { return m_socket.localPort(); }
    Mode mode = Mode::Good;
    // Counts every datagram received, including those left unanswered, so a test can check that
    // the client sent exactly one request.
    int requests = 0;

private:
    void answer()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            ++requests;
            // Requests shorter than the 48-byte SNTP header are counted but dropped, like every
            // request in Silent mode.
            if (mode == Mode::Silent || request.data().size() < 48)
                continue;
            QByteArray reply(48, '\0');
            // The first SNTP byte packs leap indicator, version and mode: 0x24 is a version 4
            // server reply, 0xE4 is the same with the leap indicator set to unsynchronised, and
            // 0x23 carries client mode instead of server mode.
            reply[0] = char(mode == Mode::Unsynchronised ? 0xE4 : (mode == Mode::ClientMode ? 0x23 : 0x24));
            // The stratum byte is 2 for a normal answer and 0 beside the unsynchronised header.
            reply[1] = char(mode == Mode::Unsynchronised ? 0 : 2);
            // The client's transmit timestamp sits at byte 40 of its request. Echoing it as the
            // originate timestamp at byte 24 is what lets the client match the reply to its own
            // request.
            quint64 originate = qFromBigEndian<quint64>(request.data().constData() + 40);
            if (mode == Mode::WrongOriginate)
                originate ^= 0x12345;
            // Every reply reports the same fixed time given at construction. It is written as both
            // the receive and the transmit timestamp, so no processing delay appears.
            const quint64 now = SntpClient::toNtp(m_time);
            qToBigEndian<quint64>(originate, reply.data() + 24);
            qToBigEndian<quint64>(now, reply.data() + 32);
            qToBigEndian<quint64>(now, reply.data() + 40);
            m_socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
        }
    }

    QUdpSocket m_socket;
    QDateTime m_time;
};

} // namespace

class TestTimeSync : public QObject
{
    Q_OBJECT
    QList<QDateTime> m_set;

private slots:
    void initTestCase()
    {
        // Each call of the replaced setter only records the requested UTC time and returns true,
        // so tests read m_set to see whether, and to what, the clock would have moved.
        TimeSync::setClockSetter([this](const QDateTime &utc) {
            m_set << utc;
            return true;
        });
    }
    // m_set is cleared before every test, so each test sees only its own clock changes.
    void init() { m_set.clear(); }

    void ntpTimestamps_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("2015") << QDateTime(QDate(2015, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
        QTest::newRow("after the 2036 wrap") << QDateTime(QDate(2040, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
        QTest::newRow("unix epoch day") << QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC);
    }
    void ntpTimestamps()
    {
        QFETCH(QDateTime, moment);
        const QDateTime back = SntpClient::fromNtp(SntpClient::toNtp(moment));
        QVERIFY2(qAbs(back.msecsTo(moment)) <= 1, qPrintable(back.toString(Qt::ISODateWithMs)));
        // Only the 2015 row also pins the absolute value, through the upper 32 bits of the NTP
        // timestamp, which hold the whole seconds.
        if (moment.date().year() == 2015)
            QCOMPARE(SntpClient::toNtp(moment) >> 32, quint64(3634191015ULL));
    }

    void answerSetsTheClock()
    {
        // With the server 400 days ahead, the clock must be set: m_set gets exactly one entry,
        // within 5 s of the server's time.
        const QDateTime serverTime = QDateTime::currentDateTimeUtc().addDays(400);
        FakeSntpServer server(serverTime);
        SntpClient *client = TimeSync::sync(QStringLiteral("127.0.0.1"), server.port(), 500);
        QSignalSpy done(client, &SntpClient::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), true);
        QCOMPARE(m_set.size(), 1);
        QVERIFY2(qAbs(m_set.first().secsTo(serverTime)) < 5, qPrintable(m_set.first().toString(Qt::ISODate)));
    }

    void smallDifferenceLeavesTheClock()
    {
        FakeSntpServer server(QDateTime::currentDateTimeUtc());
        SntpClient *client = TimeSync::sync(QStringLiteral("127.0.0.1"), server.port(), 500);
        QSignalSpy done(client, &SntpClient::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), true);
        // Finishing with true while never calling the setter shows that a server agreeing with the
        // local clock counts as success without touching it.
        QVERIFY(m_set.isEmpty());
    }

    // None of these may move the clock; each ends by the timeout.
    void badOrMissingAnswersAreIgnored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("no answer") << int(FakeSntpServer::Mode::Silent);
        QTest::newRow("answer to another request") << int(FakeSntpServer::Mode::WrongOriginate);
        QTest::newRow("unsynchronised server") << int(FakeSntpServer::Mode::Unsynchronised);
        QTest::newRow("not a server reply") << int(FakeSntpServer::Mode::ClientMode);
    }
    void badOrMissingAnswersAreIgnored()
    {
        QFETCH(int, mode);
        FakeSntpServer server(QDateTime::currentDateTimeUtc().addYears(3));
        server.mode = FakeSntpServer::Mode(mode);
        SntpClient *client = TimeSync::sync(QStringLiteral("127.0.0.1"), server.port(), 500);
        QSignalSpy done(client, &SntpClient::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), false);
        // There is one request per sync: a bad or missing answer brings no retry before the client
        // finishes.
        QCOMPARE(server.requests, 1);
        QVERIFY(m_set.isEmpty());
    }

    void loginStepFollowsTheSettings()
    {
        TestHome home(false);
        qputenv("CORVANE_OFFLINE", "1");
        // With CORVANE_OFFLINE set, the login step does not run. The variable is cleared again
        // before the settings file is tried.
        QVERIFY(!TimeSync::syncAtLogin());
        qunsetenv("CORVANE_OFFLINE");
        home.writeFile(QStringLiteral("Corvane.ini"), "[TimeServer]\nHost=\nPort=1234\n");
        QVERIFY(!TimeSync::syncAtLogin()); // an empty host turns the step off
        QCOMPARE(TimeSync::serverPort(), quint16(1234));
        // An empty settings file falls back to pool.ntp.org on port 123, the standard NTP port.
        home.writeFile(QStringLiteral("Corvane.ini"), "");
        QCOMPARE(TimeSync::serverHost(), QStringLiteral("pool.ntp.org"));
        QCOMPARE(TimeSync::serverPort(), quint16(123));
    }
};

QTEST_MAIN(TestTimeSync)
#include "tst_timesync.moc"
