#include "ScriptedPrompter.h"
#include "core/Paths.h"
#include "core/PrivateFolder.h"
#include "handoff/CustList.h"
#include "handoff/SendSms.h"
#include "handoff/SimpleIpc.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

struct Start {
    QString program;
    QStringList args;
    QString dir;
};

enum Hand { Bulk, Single, Barcode };

Recipient person(const QString &name, const QString &mobile)
{
    Recipient r;
    r.name = name;
    r.mobile = mobile;
    return r;
}

bool hand(TSendSms &sms, int how)
{
    switch (how) {
    case Bulk:
        sms.append(person(QStringLiteral("홍길동"), QStringLiteral("010-1234-5678")));
        sms.append(person(QStringLiteral("Kim"), QStringLiteral("01098765432")));
        return sms.SendBulkSms();
    case Single:
        return sms.SendOneceSms(QStringLiteral("홍길동"), QStringLiteral("010-1234-5678"));
    default:
        return sms.SendCustNoBarcode(QStringLiteral("홍;길동"), QStringLiteral("010;1234-5678"),
                                     QStringLiteral("헬스;클럽"), QStringLiteral("02-123-4567;"));
    }
}

// What the sender's endpoint should see for each kind of hand-off.
QString expectedText(int how)
{
    return how == Single ? QStringLiteral("홍길동;010-1234-5678")
        : how == Barcode ? QStringLiteral("홍길동;0101234-5678;헬스클럽;02-123-4567")
                         : QString();
}

} // namespace

class TestSendSms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyListIsRefused();
    void runningSenderGetsItAtOnce_data();
    void runningSenderGetsItAtOnce();
    void startsTheSenderAndWaits_data();
    void startsTheSenderAndWaits();
    void senderThatNeverListens();
    void missingSenderIsOffered();
    void refusedPrivateFolderStopsTheHandOff_data();
    void refusedPrivateFolderStopsTheHandOff();

private:
    void hooks(bool running);
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QList<Start> m_starts;
    int m_offers = 0;
    std::function<void()> m_onStart;
};

void TestSendSms::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    Paths::setProgramDir(m_home->path());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_starts.clear();
    m_offers = 0;
    m_onStart = nullptr;
    hooks(false);
    QFile exe(m_home->filePath(Paths::talvernExecutable()));
    QVERIFY(exe.open(QIODevice::WriteOnly));
    TSendSms::setStartWait(3000);
}

void TestSendSms::cleanup()
{
    TSendSms::setStarter({});
    TSendSms::setRunningCheck({});
    TSendSms::setDownloadOffer({});
    m_prompter.reset();
}

void TestSendSms::hooks(bool running)
{
    TSendSms::setRunningCheck([running] { return running; });
    TSendSms::setStarter([this](const QString &program, const QStringList &args, const QString &dir) {
        m_starts << Start{program, args, dir};
        if (m_onStart)
            m_onStart();
        return true;
    });
    TSendSms::setDownloadOffer([this](QWidget *) {
        ++m_offers;
        return false;
    });
}

void TestSendSms::emptyListIsRefused()
{
    TSendSms sms;
    // Corvane only sends: a starting sender must not take it for a running one.
    QVERIFY(!TssSimpleIPC::anyListener(QStringLiteral("Talvern")));
    QVERIFY(!sms.SendBulkSms());
    QCOMPARE(m_prompter->shown, QStringList{QStringLiteral("발송할 고객이 없습니다.")});
    QCOMPARE(m_prompter->messageTitles, QStringList{QStringLiteral("알림")});
    QCOMPARE(m_prompter->kinds.value(0), Prompter::Kind::Error);
    QVERIFY(!QFile::exists(m_home->filePath(CustList::fileName())));
    QVERIFY(m_starts.isEmpty());
}

void TestSendSms::runningSenderGetsItAtOnce_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("list") << int(Bulk);
    QTest::newRow("one") << int(Single);
    QTest::newRow("barcode-semicolons-removed") << int(Barcode);
}

void TestSendSms::runningSenderGetsItAtOnce()
{
    QFETCH(int, how);
    TssSimpleIPC talvern;
    talvern.setIPCName(QStringLiteral("Talvern"));
    QSignalSpy texts(&talvern, &TssSimpleIPC::textMsgRecieved);
    QSignalSpy bins(&talvern, &TssSimpleIPC::binMsgRecieved);
    bool fileThere = false;
    connect(&talvern, &TssSimpleIPC::binMsgRecieved, this, [&] {
        const auto list = CustList::read(m_home->filePath(CustList::fileName()));
        fileThere = list && list->size() == 2 && list->at(0).name == QStringLiteral("홍길동");
    });

    TSendSms sms;
    QVERIFY(hand(sms, how));
    QVERIFY(m_starts.isEmpty());
    QVERIFY(m_prompter->shown.isEmpty());
    if (how == Bulk) {
        QCOMPARE(bins.size(), 1);
        QCOMPARE(bins.at(0).at(0).toByteArray().size(), 1);
        QVERIFY(fileThere); // written before the signal
        QCOMPARE(texts.size(), 0);
    } else {
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), expectedText(how));
    }
}

void TestSendSms::startsTheSenderAndWaits_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("mode");
    QTest::newRow("list") << int(Bulk) << "2";
    QTest::newRow("one") << int(Single) << "1";
    QTest::newRow("barcode") << int(Barcode) << "1";
}

void TestSendSms::startsTheSenderAndWaits()
{
    QFETCH(int, how);
    QFETCH(QString, mode);
    // The started sender listens only after a while.
    std::unique_ptr<TssSimpleIPC> talvern;
    QStringList texts;
    int bins = 0;
    m_onStart = [&] {
        QTimer::singleShot(300, this, [&] {
            talvern = std::make_unique<TssSimpleIPC>();
            connect(talvern.get(), &TssSimpleIPC::textMsgRecieved, this, [&](const QString &t) { texts << t; });
            connect(talvern.get(), &TssSimpleIPC::binMsgRecieved, this, [&] { ++bins; });
            talvern->setIPCName(QStringLiteral("Talvern"));
        });
    };
    TSendSms sms;
    QVERIFY(hand(sms, how));
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_starts.at(0).program, QDir(m_home->path()).filePath(Paths::talvernExecutable()));
    QCOMPARE(m_starts.at(0).args, QStringList{mode});
    QCOMPARE(QDir(m_starts.at(0).dir), QDir(m_home->path()));
    QVERIFY(talvern);
    if (how == Bulk)
        QCOMPARE(bins, 1);
    else
        QCOMPARE(texts, QStringList{expectedText(how)});
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestSendSms::senderThatNeverListens()
{
    TSendSms::setStartWait(500);
    TSendSms sms;
    QVERIFY(!sms.SendOneceSms(QStringLiteral("Kim"), QStringLiteral("010")));
    QCOMPARE(m_starts.size(), 1);
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY(m_prompter->last().contains(QStringLiteral("응답하지 않습니다")));

    // Running by the process list but deaf: no second start, the same message.
    hooks(true);
    m_starts.clear();
    QVERIFY(!sms.SendOneceSms(QStringLiteral("Kim"), QStringLiteral("010")));
    QVERIFY(m_starts.isEmpty());
    QCOMPARE(m_prompter->shown.size(), 2);
}

void TestSendSms::refusedPrivateFolderStopsTheHandOff_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("list") << int(Bulk);
    QTest::newRow("one recipient") << int(Single);
    QTest::newRow("barcode") << int(Barcode);
}

// The channel's folder is taken by a file: nothing is written, started or sent, and the desk
// learns why instead of waiting for a sender that could never answer.
void TestSendSms::refusedPrivateFolderStopsTheHandOff()
{
    QFETCH(int, how);
    QTemporaryDir base;
    PrivateFolder::setBaseDir(base.path());
    QFile squatter(base.filePath(QStringLiteral("corvane-%1").arg(::geteuid())));
    QVERIFY(squatter.open(QIODevice::WriteOnly));
    squatter.close();
    TSendSms sms;
    const bool sent = hand(sms, how);
    PrivateFolder::setBaseDir(QStringLiteral("/tmp"));
    QVERIFY(!sent);
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY2(m_prompter->last().contains(QStringLiteral("폴더가 아닙니다")), qPrintable(m_prompter->last()));
    QVERIFY(m_starts.isEmpty());
    QVERIFY(!QFile::exists(m_home->filePath(CustList::fileName())));
}

void TestSendSms::missingSenderIsOffered()
{
    QVERIFY(QFile::remove(m_home->filePath(Paths::talvernExecutable())));
    TSendSms sms;
    QVERIFY(!sms.SendOneceSms(QStringLiteral("Kim"), QStringLiteral("010")));
    QCOMPARE(m_offers, 1);
    QVERIFY(m_starts.isEmpty());
    QVERIFY(m_prompter->shown.isEmpty()); // refused without a further message

    // An offer that fetched the program lets the start go ahead.
    TSendSms::setDownloadOffer([this](QWidget *) {
        QFile exe(m_home->filePath(Paths::talvernExecutable()));
        return exe.open(QIODevice::WriteOnly);
    });
    TSendSms::setStartWait(200);
    QVERIFY(!sms.SendOneceSms(QStringLiteral("Kim"), QStringLiteral("010")));
    QCOMPARE(m_starts.size(), 1);
}

QTEST_GUILESS_MAIN(TestSendSms)
#include "tst_sendsms.moc"
