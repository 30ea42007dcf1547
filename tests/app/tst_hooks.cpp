/*
 * Builds the member screen, the main window and the SMS sender after
 * StartSequence::registerCommands has run, and checks that each hook reaches its target. The
 * locker board tracks the current member, a recipient and a list reach a named IPC peer, menu
 * items open the postal-code and download dialogs, and a missing sender leads to a download
 * prompt. Every test sets the login state, makes a TestHome and a ScriptedPrompter, and registers
 * the commands before it builds any screen. Static hooks changed here, such as the fixed clock,
 * the postal search and the running check, are put back at the end of their test.
 */
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/StartSequence.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "handoff/CustList.h"
#include "handoff/Recipients.h"
#include "handoff/SimpleIpc.h"
#include "app/ui/TFrmMain.h"
#include "members/MemberStore.h"
#include "members/ui/TFrmCustomer.h"
#include "members/ui/TFrmGoInput.h"
#include "handoff/SendSms.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

// The member screen with every part hooked in, as the program runs it.
class TestHooks : public QObject
{
    Q_OBJECT
private slots:
    void lockerBoardFollowsTheCurrentMember()
    {
        Clock::setFixed(QDateTime(QDate(2015, 3, 10), QTime(10, 0)));
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        TestHome home;
        ScriptedPrompter prompter;
        // The member numbers are plain ASCII literals, so fromLatin1 turns them into the Gono
        // values.
        for (const char *gono : {"00001", "00002"})
            home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QString::fromLatin1(gono)},
                                                        {QStringLiteral("Name"), QStringLiteral("회원")}});
        StartSequence::registerCommands();
        TFrmCustomer screen;
        screen.show();
        QVERIFY(screen.gotoGono(QStringLiteral("00002")));
        // The board is the hooked widget inside the tab of the same name.
        QWidget *hooked = nullptr;
        // Several widgets may carry the tabLocker name; only one with a membersChanged() signal
        // counts, and if more than one has it the last one found is kept.
        for (QWidget *w : screen.findChildren<QWidget *>(QStringLiteral("tabLocker")))
            if (w->metaObject()->indexOfSignal("membersChanged()") >= 0)
                hooked = w;
        QVERIFY(hooked);
        QCOMPARE(hooked->property("gono").toString(), QStringLiteral("00002"));
        // An empty QDateTime releases the fixed clock for the tests that follow.
        Clock::setFixed({});
    }

    // A running sender gets the member as stored, and a report's list as the file plus a signal.
    void recipientsReachTheSender()
    {
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        TestHome home;
        ScriptedPrompter prompter;
        home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00007")},
                                                    {QStringLiteral("Name"), QStringLiteral("홍길동")},
                                                    {QStringLiteral("HandPhone"), QStringLiteral("010-1234-5678")}});
        StartSequence::registerCommands();
        // The peer is named before the screen exists, so both spies are listening when the SMS
        // menu item fires.
        TssSimpleIPC talvern;
        talvern.setIPCName(QStringLiteral("Talvern"));
        QSignalSpy texts(&talvern, &TssSimpleIPC::textMsgRecieved);
        QSignalSpy bins(&talvern, &TssSimpleIPC::binMsgRecieved);

        TFrmCustomer screen;
        screen.show();
        QVERIFY(screen.gotoGono(QStringLiteral("00007")));
        screen.MenuSmsClick();
        QCOMPARE(texts.size(), 1);
        // One member gives one text message built from the stored row: name and mobile joined by a
        // semicolon.
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("홍길동;010-1234-5678"));

        Recipient r;
        r.name = QStringLiteral("Kim");
        r.mobile = QStringLiteral("01098765432");
        // A list travels as one binary message, while the list itself is read back from the
        // CustList file in the program directory.
        HandOff::sendList({r});
        QCOMPARE(bins.size(), 1);
        const auto list = CustList::read(Paths::programDir() + CustList::fileName());
        QVERIFY(list);
        QCOMPARE(list->value(0).name, QStringLiteral("Kim"));
        // No prompt means neither hand-off reported a problem to the desk.
        QVERIFY(prompter.shown.isEmpty());
    }

    // The menu opens the postal-code list; the member form's two "검색" buttons are live.
    void postalCodeScreensAreHooked()
    {
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        TestHome home;
        ScriptedPrompter prompter;
        StartSequence::registerCommands();
        TFrmMain w;
        QString opened;
        // The zero-delay timer fires inside the modal loop that trigger() starts, records the
        // dialog's title and closes it so that trigger() returns.
        QTimer::singleShot(0, &w, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        w.action(QStringLiteral("menuZipcodeClick"))->trigger();
        // The expected title keeps its trailing space and is compared exactly.
        QCOMPARE(opened, QStringLiteral("우편번호 "));

        TFrmGoInput form(MemberStore::newRecord(QStringLiteral("00001"), QStringLiteral("주소")));
        for (const char *button : {"btnPost1", "btnPost2"})
            QVERIFY(form.findChild<QPushButton *>(QString::fromLatin1(button))->isEnabled());
        // The postal search is a static hook on TFrmGoInput; clearing it keeps the one installed
        // by registration away from later tests.
        TFrmGoInput::setPostalSearch(nullptr);
        QVERIFY(prompter.shown.isEmpty());
    }

    // The download items of the menu open their dialogs.
    void downloadItemsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("caption");
        // Each row names a handler that runHandler dispatches by its text, and the window title
        // its dialog must show.
        QTest::newRow("utility") << "menuUtilDownClick" << "유틸리티 다운로드";
        QTest::newRow("help") << "helpDownload" << "도움말 다운로드";
        QTest::newRow("voice prompts") << "menuSoundDownLoadClick" << "음성 알림 파일 다운로드";
        QTest::newRow("postal codes") << "menuZipcodeDownClick" << "우편번호 다운로드";
    }
    void downloadItemsOpenTheirDialogs()
    {
        QFETCH(QString, handler);
        QFETCH(QString, caption);
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        TestHome home;
        ScriptedPrompter prompter;
        StartSequence::registerCommands();
        TFrmMain w;
        QString opened;
        QTimer::singleShot(0, &w, [&] {
            if (QWidget *dlg = QApplication::activeModalWidget()) {
                opened = dlg->windowTitle();
                dlg->close();
            }
        });
        w.runHandler(handler);
        QCOMPARE(opened, caption);
    }

    // A missing sender is offered for download; without a server set the desk is told so.
    void missingSenderIsOfferedForDownload()
    {
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
        TestHome home;
        ScriptedPrompter prompter;
        StartSequence::registerCommands();
        // With the running check forced to false the sender counts as absent, and TestHome sets no
        // download server, so the one prompt is the missing-server message; an empty function
        // restores the check at the end.
        TSendSms::setRunningCheck([] { return false; });
        TSendSms sms;
        QVERIFY(!sms.SendOneceSms(QStringLiteral("홍길동"), QStringLiteral("010-1234-5678")));
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(prompter.shown.first().startsWith(QStringLiteral("다운로드 서버가 설정되지 않았습니다")));
        TSendSms::setRunningCheck({});
    }
};

QTEST_MAIN(TestHooks)
#include "tst_hooks.moc"
