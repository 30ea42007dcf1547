// A report opened from the main window's menu, narrowed, sorted and printed as the desk does it.
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/StartSequence.h"
#include "app/ui/TFrmMain.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "reports/BandedReport.h"
#include "reports/ReportModel.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/TFrmAnalyze.h"
#include "reports/ui/TFrmCondition.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestReportMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartSequence::registerCommands(); }
    void memberListNarrowedSortedAndPrinted();
};

namespace {

QStringList shownColumn(TFrmAnalyze *v, const QString &field)
{
    QStringList out;
    const int c = v->model()->column(field);
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->data(v->model()->index(r, c)).toString();
    return out;
}

} // namespace

void TestReportMenu::memberListNarrowedSortedAndPrinted()
{
    TestHome home;
    ScriptedPrompter prompter;
    Clock::setFixed(QDateTime(QDate(2015, 3, 10), QTime(9, 0)));
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    const QList<std::pair<const char *, double>> members = {{"김가람", 5000}, {"나나", 20000}, {"박다솜", 45000}, {"이라온", 70000}};
    int n = 0;
    for (const auto &[name, mipay] : members)
        home.db().insert(QStringLiteral("Gomast"), {{"Gono", QStringLiteral("0000%1").arg(++n)}, {"Name", QString::fromUtf8(name)}, {"MiPay", mipay}});
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    ReportPreview::setHandler([&pdf](QWidget *, const BandedReport &report, const QString &) { report.writePdf(pdf); });

    TFrmMain w;
    w.show();
    QStringList narrowed, sorted, conditionLines, sortLines;
    QString count, caption;
    // Polls: the viewer opens once the report ran, which on a busy machine takes a while.
    std::function<void(int)> whenViewer = [&](int triesLeft) {
        auto *v = qobject_cast<TFrmAnalyze *>(QApplication::activeModalWidget());
        if (!v || !v->isAncestorOf(QApplication::focusWidget())) {
            if (triesLeft > 0)
                QTimer::singleShot(20, [&, triesLeft] { whenViewer(triesLeft - 1); });
            return;
        }
        caption = v->windowTitle();
        v->grid()->setCurrentIndex(v->model()->index(0, v->model()->column(QStringLiteral("MiPay"))));
        QTimer::singleShot(50, [] {
            auto *dlg = qobject_cast<TFrmCondition *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->edtFrom->clear();
            KeyInput::type(dlg->edtFrom, QStringLiteral("10,000"));
            QTest::keyClick(dlg->edtFrom, Qt::Key_Return);
            KeyInput::type(dlg->edtTo, QStringLiteral("50,000원"));
            QTest::keyClick(dlg->edtTo, Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        v->action(QStringLiteral("menuCondition"))->trigger();
        narrowed = shownColumn(v, QStringLiteral("Name"));
        count = v->countLabel()->text();
        for (int i = 0; i < v->conditionList()->count(); ++i)
            conditionLines << v->conditionList()->item(i)->text();

        v->grid()->setCurrentIndex(v->model()->index(0, v->model()->column(QStringLiteral("Name"))));
        v->action(QStringLiteral("menuSortDesc"))->trigger();
        sorted = shownColumn(v, QStringLiteral("Name"));
        for (int i = 0; i < v->sortList()->count(); ++i)
            sortLines << v->sortList()->item(i)->text();
        v->action(QStringLiteral("btnPrint"))->trigger();
        QTest::keyClick(v->grid(), Qt::Key_Escape);
    };
    QTimer::singleShot(20, [&] { whenViewer(250); });
    w.action(QStringLiteral("menuCustlistClick"))->trigger();
    ReportPreview::setHandler({});
    Clock::setFixed({});

    QCOMPARE(caption, QStringLiteral("회원 등록 현황"));
    QCOMPARE(narrowed, (QStringList{QStringLiteral("나나"), QStringLiteral("박다솜")}));
    QCOMPARE(count, QStringLiteral("자료수: 2"));
    QCOMPARE(conditionLines, QStringList{QStringLiteral("미수금액  :  (\"10000 <= 조건 <= 50000\")")});
    QCOMPARE(sorted, (QStringList{QStringLiteral("박다솜"), QStringLiteral("나나")}));
    QCOMPARE(sortLines, QStringList{QStringLiteral("내림차순 정렬 : 성명")});
    QVERIFY(prompter.shown.isEmpty());

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("회원 등록 현황")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("출력일 : 2015-03-10")));
    QVERIFY(text.contains(QStringLiteral("Page. 1")));
}

QTEST_MAIN(TestReportMenu)
#include "tst_reportmenu.moc"
