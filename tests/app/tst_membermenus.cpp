#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "app/ui/StartSequence.h"
#include "app/ui/TFrmMain.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

// The "자료관리" commands of the member rules, run from the main window's menu.
class TstMemberMenus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartSequence::registerCommands(); }
    void telephoneCleanup();
    void birthdayScreenOpens();
};

void TstMemberMenus::telephoneCleanup()
{
    TestHome home;
    QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "가"}, {"Tel1", "5557788"}, {"HandPhone", "01098765432"}}) > 0);
    QVERIFY(home.db().insert("Gomast", {{"Gono", "00002"}, {"Name", "나"}, {"Tel1", "02-12-3456"}}) > 0);
    TFrmMain w;
    w.show();
    ScriptedPrompter p;
    p.inputs << "031";
    w.runHandler("MenuTelClick");
    QCOMPARE(p.shown, QStringList({"지역번호를 입력하세요.", "완료하였습니다."}));
    QCOMPARE(w.progressBar()->maximum(), 2);
    QCOMPARE(w.progressBar()->value(), 2);
    QVERIFY(!w.progressBar()->isVisible()); // the strip hides again
    QCOMPARE(home.db().scalar("SELECT Tel1 || '/' || HandPhone FROM Gomast WHERE Gono = '00001'").toString(),
             QString("031-555-7788/010-9876-5432"));
    QCOMPARE(home.db().scalar("SELECT Tel1 FROM Gomast WHERE Gono = '00002'").toString(), QString("02-12-3456"));
}

void TstMemberMenus::birthdayScreenOpens()
{
    TestHome home;
    TFrmMain w;
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            title = dlg->windowTitle();
            dlg->reject();
        }
    });
    w.runHandler("menuEventDayClick");
    QCOMPARE(title, QString("금년 생일 정리"));
}

QTEST_MAIN(TstMemberMenus)
#include "tst_membermenus.moc"
