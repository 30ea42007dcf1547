// The "자료관리" commands as the main window runs them, and the member screen after them.
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/StartSequence.h"
#include "app/ui/TFrmMain.h"
#include "core/LoginState.h"
#include "datastore/TableChanges.h"
#include "maintenance/DataClearing.h"
#include "members/ui/TFrmCustomer.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

class TestMaintenanceMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartSequence::registerCommands(); }
    void commandOpensItsDialog_data();
    void commandOpensItsDialog();
    void memberScreenShowsWhatIsLeft();
};

void TestMaintenanceMenu::commandOpensItsDialog_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("title");
    QTest::newRow("visits") << "menuClearVisitClick" << "자료 삭제 ";
    QTest::newRow("tickets") << "menuClearTicketClick" << "자료 삭제 ";
    QTest::newRow("rebuild") << "menuDataRebuildClick" << "데이터 정리  실행";
}

// Leaving the dialog ends the command without a question.
void TestMaintenanceMenu::commandOpensItsDialog()
{
    QFETCH(QString, handler);
    QFETCH(QString, title);
    TestHome home;
    ScriptedPrompter prompter;
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    TFrmMain w;
    w.show();
    QString seen;
    QTimer::singleShot(50, [&seen] {
        if (QWidget *dlg = QApplication::activeModalWidget()) {
            seen = dlg->windowTitle();
            QTest::keyClick(dlg, Qt::Key_Escape);
        }
    });
    w.action(handler)->trigger();
    QCOMPARE(seen, title);
    QVERIFY(prompter.shown.isEmpty());
}

void TestMaintenanceMenu::memberScreenShowsWhatIsLeft()
{
    TestHome home;
    ScriptedPrompter prompter;
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    home.db().insert(QStringLiteral("Gomast"), {{"Gono", "00001"}, {"Name", QStringLiteral("회원")}});
    for (const char *d : {"2015-01-05", "2015-02-05"})
        home.db().insert(QStringLiteral("Visit"), {{"Gono", "00001"}, {"InDate", d}});
    TFrmCustomer screen;
    screen.show();
    QVERIFY(screen.gotoGono(QStringLiteral("00001")));
    QCOMPARE(screen.grid(QStringLiteral("DBGridVisit"))->model()->rowCount(), 2);
    QCOMPARE(DataClearing(home.db()).run(DataClearing::Command::Visit, "2015-01-01", "2015-01-31"), QString());
    TableChanges::announce(QStringLiteral("Visit"));
    QCOMPARE(screen.grid(QStringLiteral("DBGridVisit"))->model()->rowCount(), 1);
    QCOMPARE(screen.currentGono(), QStringLiteral("00001"));
}

QTEST_MAIN(TestMaintenanceMenu)
#include "tst_maintenancemenu.moc"
