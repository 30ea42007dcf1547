// The "자료관리" commands as the main window runs them, and the member screen after them.
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/StartSequence.h"
#include "app/ui/TFrmMain.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "datastore/TableChanges.h"
#include "maintenance/DataClearing.h"
#include "members/ui/TFrmCustomer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

class TestMaintenanceMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartSequence::registerCommands(); }
    void commandOpensItsDialog_data();
    void commandOpensItsDialog();
    void memberScreenShowsWhatIsLeft();
    void closingOffersTheAutomaticBackupWhenDue_data();
    void closingOffersTheAutomaticBackupWhenDue();
};

void TestMaintenanceMenu::commandOpensItsDialog_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("title");
    QTest::newRow("visits") << "menuClearVisitClick" << "자료 삭제 ";
    QTest::newRow("tickets") << "menuClearTicketClick" << "자료 삭제 ";
    QTest::newRow("rebuild") << "menuDataRebuildClick" << "데이터 정리  실행";
    QTest::newRow("table import") << "menuTableImportClick" << "기존 자료 가져오기";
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

void TestMaintenanceMenu::closingOffersTheAutomaticBackupWhenDue_data()
{
    QTest::addColumn<QString>("lastOffer");
    QTest::addColumn<bool>("due");
    QTest::newRow("interval passed") << "2015-10-07" << true;
    QTest::newRow("within the interval") << "2015-10-08" << false;
}

void TestMaintenanceMenu::closingOffersTheAutomaticBackupWhenDue()
{
    QFETCH(QString, lastOffer);
    QFETCH(bool, due);
    Clock::setFixed(QDateTime(QDate(2015, 10, 14), QTime(18, 30, 0)));
    TestHome home;
    ScriptedPrompter prompter;
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupChk=7, BackupDate=?"), {lastOffer}));
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    LoginState::setLoggedIn(true);
    auto w = std::make_unique<TFrmMain>();
    w->show();

    // Waits for the backup to end, then leaves by "종료"; gives up after a while so a stuck
    // dialog fails the test instead of hanging it.
    QString seen;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        seen = dlg->objectName();
        auto *close = dlg->findChild<QPushButton *>(QStringLiteral("btnClose"));
        if (close && close->isEnabled())
            close->click();
        else if (waited.elapsed() > 20000)
            dlg->close(), static_cast<QDialog *>(dlg)->done(QDialog::Rejected);
    });
    poll.start();
    w->close();
    poll.stop();
    LoginState::setLoggedIn(false);
    Clock::setFixed({});

    QCOMPARE(seen, due ? QStringLiteral("FrmAutoBackup") : QString());
    const QStringList archives = QDir(home.dir() + QStringLiteral("Backup")).entryList({QStringLiteral("*.zip")}, QDir::Files);
    QCOMPARE(archives, due ? QStringList{QStringLiteral("151014_183000.zip")} : QStringList());
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT BackupDate FROM Setup")).toString(),
             due ? QStringLiteral("2015-10-14") : lastOffer);
    QVERIFY(prompter.shown.isEmpty());
}

QTEST_MAIN(TestMaintenanceMenu)
#include "tst_maintenancemenu.moc"
