#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/StartSequence.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "members/ui/TFrmCustomer.h"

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
        for (const char *gono : {"00001", "00002"})
            home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QString::fromLatin1(gono)},
                                                        {QStringLiteral("Name"), QStringLiteral("회원")}});
        StartSequence::registerCommands();
        TFrmCustomer screen;
        screen.show();
        QVERIFY(screen.gotoGono(QStringLiteral("00002")));
        // The board is the hooked widget inside the tab of the same name.
        QWidget *hooked = nullptr;
        for (QWidget *w : screen.findChildren<QWidget *>(QStringLiteral("tabLocker")))
            if (w->metaObject()->indexOfSignal("membersChanged()") >= 0)
                hooked = w;
        QVERIFY(hooked);
        QCOMPARE(hooked->property("gono").toString(), QStringLiteral("00002"));
        Clock::setFixed({});
    }
};

QTEST_MAIN(TestHooks)
#include "tst_hooks.moc"
