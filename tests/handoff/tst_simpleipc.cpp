#include "core/Paths.h"
#include "handoff/SimpleIpc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    QTemporaryDir m_home;
};

void TestSimpleIpc::init() { Paths::setProgramDir(m_home.path()); }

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
    const QString stale = QDir::tempPath() + QLatin1Char('/') + TssSimpleIPC::socketBaseName(QStringLiteral("Talvern")) + "-0";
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

QTEST_GUILESS_MAIN(TestSimpleIpc)
#include "tst_simpleipc.moc"
