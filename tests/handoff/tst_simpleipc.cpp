#include "OtherUser.h"

#include "core/Paths.h"
#include "core/PrivateFolder.h"
#include "handoff/SimpleIpc.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestSimpleIpc : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textArrivesWholeAtEveryOtherEndpoint_data();
    void textArrivesWholeAtEveryOtherEndpoint();
    void binaryOfOneByte();
    void sendReturnsAfterTheHandler();
    void noListenerFailsInTime();
    void otherInstallationsDoNotMeet();
    void staleSocketIsTakenOver();
    void anotherAccountsEndpoint_data();
    void anotherAccountsEndpoint();
    void receiverMemoryIsBounded();
    void connectionsAreBounded();

private:
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_base;
};

void TestSimpleIpc::init()
{
    Paths::setProgramDir(m_home.path());
    // A base like /tmp for the private folder: anyone may make a folder in it.
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(::chmod(QFile::encodeName(m_base->path()).constData(), 01777) == 0);
    PrivateFolder::setBaseDir(m_base->path());
}

void TestSimpleIpc::textArrivesWholeAtEveryOtherEndpoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single-recipient") << QStringLiteral("홍길동;010-1234-5678");
    QTest::newRow("barcode") << QStringLiteral("Kim;01012345678;헬스클럽;02-123-4567");
    QTest::newRow("empty") << QString();
}

void TestSimpleIpc::textArrivesWholeAtEveryOtherEndpoint()
{
    QFETCH(QString, text);
    TssSimpleIPC first, second, sender;
    first.setIPCName(QStringLiteral("Talvern"));
    second.setIPCName(QStringLiteral("Talvern"));
    sender.setIPCName(QStringLiteral("Talvern"));
    QVERIFY(first.listening() && second.listening() && sender.listening());
    QSignalSpy atFirst(&first, &TssSimpleIPC::textMsgRecieved);
    QSignalSpy atSecond(&second, &TssSimpleIPC::textMsgRecieved);
    QSignalSpy atSender(&sender, &TssSimpleIPC::textMsgRecieved);

    QVERIFY(sender.sendTextMessage(text, 3000));
    QCOMPARE(atFirst.size(), 1);
    QCOMPARE(atSecond.size(), 1);
    QCOMPARE(atFirst.at(0).at(0).toString(), text);
    QCOMPARE(atSecond.at(0).at(0).toString(), text);
    QCOMPARE(atSender.size(), 0);
    if (text.startsWith(QStringLiteral("홍길동")))
        QCOMPARE(atFirst.at(0).at(0).toString().size(), 17);
}

void TestSimpleIpc::binaryOfOneByte()
{
    TssSimpleIPC talvern, corvane;
    talvern.setIPCName(QStringLiteral("Talvern"));
    corvane.setIPCName(QStringLiteral("Talvern"));
    QSignalSpy bin(&talvern, &TssSimpleIPC::binMsgRecieved);
    QSignalSpy text(&talvern, &TssSimpleIPC::textMsgRecieved);
    QSignalSpy own(&corvane, &TssSimpleIPC::binMsgRecieved);
    QVERIFY(corvane.sendBinMessage(QByteArray(1, '\0'), 3000));
    QCOMPARE(bin.size(), 1);
    QCOMPARE(bin.at(0).at(0).toByteArray().size(), 1);
    QCOMPARE(text.size(), 0);
    QCOMPARE(own.size(), 0);
}

void TestSimpleIpc::sendReturnsAfterTheHandler()
{
    TssSimpleIPC talvern, corvane;
    talvern.setIPCName(QStringLiteral("Talvern"));
    corvane.setIPCName(QStringLiteral("Talvern"));
    bool handled = false;
    connect(&talvern, &TssSimpleIPC::binMsgRecieved, this, [&] {
        QTest::qWait(100); // a handler that opens a screen takes a while
        handled = true;
    });
    QVERIFY(corvane.sendBinMessage("x", 3000));
    QVERIFY(handled);
}

void TestSimpleIpc::noListenerFailsInTime()
{
    QVERIFY(!TssSimpleIPC::anyListener(QStringLiteral("Talvern")));
    TssSimpleIPC corvane;
    corvane.setIPCName(QStringLiteral("Talvern"));
    QVERIFY(TssSimpleIPC::anyListener(QStringLiteral("Talvern"))); // itself
    QVERIFY(!corvane.othersListening());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!corvane.sendTextMessage(QStringLiteral("a;b"), 1000));
    QVERIFY(clock.elapsed() < 5000);
    // A listener that never answers: the send gives up after its timeout.
    TssSimpleIPC talvern;
    talvern.setIPCName(QStringLiteral("Talvern"));
    connect(&talvern, &TssSimpleIPC::textMsgRecieved, this, [&] { talvern.setIPCName(QStringLiteral("gone")); });
    QVERIFY(!corvane.sendTextMessage(QStringLiteral("a;b"), 1000));
}

void TestSimpleIpc::otherInstallationsDoNotMeet()
{
    TssSimpleIPC here;
    here.setIPCName(QStringLiteral("Talvern"));
    QSignalSpy received(&here, &TssSimpleIPC::textMsgRecieved);
    QTemporaryDir elsewhere;
    Paths::setProgramDir(elsewhere.path());
    TssSimpleIPC there;
    there.setIPCName(QStringLiteral("Talvern"));
    QVERIFY(!there.othersListening());
    QVERIFY(!there.sendTextMessage(QStringLiteral("a;b"), 500));
    QCOMPARE(received.size(), 0);
    QVERIFY(TssSimpleIPC::socketBaseName(QStringLiteral("Talvern")) != TssSimpleIPC::socketBaseName(QStringLiteral("Other")));
}

void TestSimpleIpc::staleSocketIsTakenOver()
{
    // A socket file left behind by a sender that died.
    const QString stale = TssSimpleIPC::socketBaseName(QStringLiteral("Talvern")) + "-0";
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TssSimpleIPC talvern, corvane;
    talvern.setIPCName(QStringLiteral("Talvern"));
    corvane.setIPCName(QStringLiteral("Talvern"));
    QVERIFY(talvern.listening());
    QVERIFY(!QFileInfo(stale).isFile()); // now the endpoint's socket
    QSignalSpy received(&talvern, &TssSimpleIPC::binMsgRecieved);
    QVERIFY(corvane.sendBinMessage("x", 3000));
    QCOMPARE(received.size(), 1);
}

// Another account's program, before or while the desk runs: it takes the names first, makes the
// folder first, has a socket of its own put among the desk's, or reaches the desk's endpoint
// through a link. It never receives a hand-off and never hands one over.
void TestSimpleIpc::anotherAccountsEndpoint_data()
{
    QTest::addColumn<QString>("attack");
    QTest::newRow("listens on the names first") << "names";
    QTest::newRow("makes the private folder first") << "folder";
    QTest::newRow("its socket put among the desk's") << "planted";
    QTest::newRow("connects through a link") << "link";
}

void TestSimpleIpc::anotherAccountsEndpoint()
{
    QFETCH(QString, attack);
    if (!OtherUser::cannotSwitch().isEmpty())
        QSKIP(qPrintable(OtherUser::cannotSwitch()));
    const QString ownFolder = m_base->path() + "/corvane-" + QString::number(::geteuid());
    const QString otherFolder = m_base->path() + "/corvane-" + QString::number(OtherUser::NobodyId);
    QString base = TssSimpleIPC::socketBaseName(QStringLiteral("Talvern"));
    if (attack == "folder")
        QVERIFY(QDir(ownFolder).removeRecursively());
    QStringList steps{"base:" + m_base->path()};
    if (attack == "names" || attack == "folder") {
        if (attack == "folder")
            steps << "mkdir:" + ownFolder;
        for (int slot = 0; slot < 16; ++slot)
            steps << "listen:" + base + "-" + QString::number(slot);
    } else if (attack == "planted") {
        steps << "mkdir:" + otherFolder << "listen:" + otherFolder + "/theirs";
    }

    TssSimpleIPC talvern;
    if (attack == "link") {
        // The desk's endpoint, reachable under a name in the shared base and open to all.
        talvern.setIPCName(QStringLiteral("Talvern"));
        QVERIFY(talvern.listening());
        const QByteArray socket = QFile::encodeName(base + "-0"), open = QFile::encodeName(m_base->path() + "/open");
        QVERIFY(::link(socket.constData(), open.constData()) == 0);
        QVERIFY(::chmod(open.constData(), 0777) == 0);
        steps << "send:" + m_base->path() + "/open";
    }
    QSignalSpy atTalvern(&talvern, &TssSimpleIPC::textMsgRecieved);
    OtherUser::Peer other;
    QVERIFY(OtherUser::start(other, steps));
    QTRY_VERIFY_WITH_TIMEOUT(OtherUser::lines(other).contains("ready"), 20000);
    const QStringList said = OtherUser::lines(other);
    if (attack == "planted") {
        QVERIFY2(said.contains("listening " + otherFolder + "/theirs"), qPrintable(said.join('|')));
        QVERIFY(::link(QFile::encodeName(otherFolder + "/theirs").constData(), QFile::encodeName(base + "-0").constData()) == 0);
    }
    if (attack == "link") {
        QVERIFY2(!said.contains("acked"), qPrintable(said.join('|')));
        QCOMPARE(atTalvern.size(), 0);
        QVERIFY(talvern.listening());
        return;
    }
    if (attack == "names")
        QVERIFY2(said.filter("not-listening").size() == 16, qPrintable(said.join('|')));

    // Nothing of theirs answers for "Talvern"; a hand-off reaches only the desk's own endpoint.
    QVERIFY(!TssSimpleIPC::anyListener(QStringLiteral("Talvern")));
    TssSimpleIPC corvane;
    corvane.setIPCName(QStringLiteral("Talvern"), false);
    QVERIFY(!corvane.sendTextMessage(QStringLiteral("홍길동;010-1234-5678"), 1500));
    talvern.setIPCName(QStringLiteral("Talvern"));
    if (attack == "folder") {
        // Their folder is refused, and the desk is told why.
        QVERIFY(!talvern.listening());
        QVERIFY2(talvern.error().contains(QStringLiteral("다른 사용자(uid 65534)의 폴더")), qPrintable(talvern.error()));
        QVERIFY(!corvane.sendTextMessage(QStringLiteral("a;b"), 1000));
        QVERIFY(!corvane.error().isEmpty());
    } else {
        QVERIFY(talvern.listening());
        QVERIFY(corvane.sendTextMessage(QStringLiteral("홍길동;010-1234-5678"), 3000));
        QCOMPARE(atTalvern.size(), 1);
    }
    other.finish();
    QVERIFY2(!OtherUser::lines(other).contains("received"), qPrintable(OtherUser::lines(other).join('|')));
}

namespace {

// A receiver hears of closed connections on its next turn of the event loop; the send is
// tried until it has.
bool deliveredWithin(TssSimpleIPC &sender, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!sender.sendTextMessage(QStringLiteral("a;b"), 1000)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

// Six connections of this user each declare the largest frame and send most of it: what the
// receiver holds stays within its total, and once they are gone it serves again.
void TestSimpleIpc::receiverMemoryIsBounded()
{
    TssSimpleIPC talvern;
    talvern.setIPCName(QStringLiteral("Talvern"));
    QVERIFY(talvern.listening());
    QSignalSpy received(&talvern, &TssSimpleIPC::textMsgRecieved);
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            QSKIP("the peak memory of the process cannot be reset here");
    }
    const qint64 before = peakKiB();
    OtherUser::Peer flood;
    QVERIFY(OtherUser::start(flood, {"flood:" + TssSimpleIPC::socketBaseName(QStringLiteral("Talvern")) + "-0,6," + QString::number(60 << 20)},
                             ::geteuid()));
    QTRY_VERIFY_WITH_TIMEOUT(OtherUser::lines(flood).contains("ready"), 60000);
    const qint64 grownMiB = (peakKiB() - before) / 1024;
    QVERIFY2(grownMiB < TssSimpleIPC::maxHeld / (1024 * 1024) + 48, qPrintable(QString::number(grownMiB)));
    QCOMPARE(received.size(), 0);
    flood.finish();
    TssSimpleIPC corvane;
    corvane.setIPCName(QStringLiteral("Talvern"), false);
    QVERIFY(deliveredWithin(corvane, 5000));
    QCOMPARE(received.size(), 1);
}

// Connections past the limit are closed at once; those within it stay, and when one goes
// a new one is heard.
void TestSimpleIpc::connectionsAreBounded()
{
    TssSimpleIPC talvern;
    talvern.setIPCName(QStringLiteral("Talvern"));
    const QString name = TssSimpleIPC::socketBaseName(QStringLiteral("Talvern")) + "-0";
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < TssSimpleIPC::maxConnections + 1; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(name);
        QVERIFY(idle.back()->waitForConnected(1000));
    }
    QTRY_COMPARE(idle.back()->state(), QLocalSocket::UnconnectedState);
    for (int i = 0; i < TssSimpleIPC::maxConnections; ++i)
        QCOMPARE(idle[i]->state(), QLocalSocket::ConnectedState);
    QSignalSpy received(&talvern, &TssSimpleIPC::textMsgRecieved);
    TssSimpleIPC corvane;
    corvane.setIPCName(QStringLiteral("Talvern"), false);
    QVERIFY(!corvane.sendTextMessage(QStringLiteral("a;b"), 1000));
    idle.front()->abort();
    QVERIFY(deliveredWithin(corvane, 5000));
    QCOMPARE(received.size(), 1);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0) {
        QCoreApplication app(argc, argv);
        return OtherUser::peerMain(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestSimpleIpc test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_simpleipc.moc"
