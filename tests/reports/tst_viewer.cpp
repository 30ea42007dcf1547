// The report viewer and the dialogs before it, driven as the desk uses them.
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "handoff/Recipients.h"
#include "reports/DailyRevenue.h"
#include "reports/ReportModel.h"
#include "reports/ReportState.h"
#include "reports/ui/ReportLauncher.h"
#include "reports/ui/TFrmAnalyze.h"
#include "reports/ui/TFrmDmLabel.h"
#include "reports/ui/TFrmCondition.h"
#include "reports/ui/TFrmPeriod.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// init pins the clock to a day in February, so the period dialog proposes that month and the
// reports below take it as their period.
class TstViewer : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 2, 10), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void periodDialogOffersTheMonthAndCancelRunsNothing();
    void keyboardAloneRunsAReportAndLeavesIt_data();
    void keyboardAloneRunsAReportAndLeavesIt();
    void refusedConditionWarnsAndChangesNothing();
    void fixedReportIgnoresConditionsAndSort();
    void messageHandsTheMailingListOver();
    void labelsGetTheMailingList();
    void labelCommandOpensTheLabelDialog();
    void programReportWithoutProgramsRunsNothing();
    void hiddenColumnStaysHiddenAfterReopening();
    void ctrlEnterOpensTheMemberAndKeepsTheRow();
    void dayTableOfAnotherDeskNeverShows();
};

namespace {

// The Dmyn default is the value the mailing tests treat as willing to get mail. HandPhone ends in
// the last four characters of the member number, so "00003" gives "010-1234-0003".
void addMember(Database &db, const QString &gono, const QString &name, double mipay, const QString &dmyn = QStringLiteral("발송함"))
{
    db.insert(QStringLiteral("Gomast"), {{"Gono", gono}, {"Name", name}, {"MiPay", mipay}, {"Dmyn", dmyn},
                                         {"HandPhone", "010-1234-" + gono.right(4)}});
}

// Reads the shown text of one field for the rows loaded so far (rowCount), not for the whole
// result; call fetchAll first when every row counts.
QStringList column(TFrmAnalyze &v, const QString &field)
{
    QStringList out;
    const int c = v.model()->column(field);
    for (int r = 0; r < v.model()->rowCount(); ++r)
        out << v.model()->data(v.model()->index(r, c)).toString();
    return out;
}

// The menu commands act on the grid's current cell, so the tests pick a row and column with this
// before triggering one.
void setCurrent(TFrmAnalyze &v, int row, const QString &field)
{
    v.grid()->setCurrentIndex(v.model()->index(row, v.model()->column(field)));
}


// Calls back once a modal window of type T is up and holds the keyboard focus (polling, so a
// slow machine only waits longer).
template <typename T> void whenModal(std::function<void(T *)> then, int triesLeft = 250)
{
    // Each try waits 20 ms and re-arms a fresh timer, so the stack never grows. After 250 tries,
    // about five seconds, it gives up without calling back, and the test's own checks then fail
    // instead of hanging.
    QTimer::singleShot(20, [then, triesLeft] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        // Checking focus as well as the modal window makes sure the dialog has finished showing,
        // so key clicks sent from then on reach it.
        if (w && w->isAncestorOf(QApplication::focusWidget()))
            then(w);
        else if (triesLeft > 0)
            whenModal<T>(then, triesLeft - 1);
    });
}
} // namespace

void TstViewer::periodDialogOffersTheMonthAndCancelRunsNothing()
{
    TestHome home;
    ScriptedPrompter prompter;
    QString from, to;
    QStringList seen;
    QObject guard; // ends the watching with the test
    // Polls until some modal window is up and records its title. The period dialog gives up its
    // proposed dates, is cancelled, and watching goes on. Any other window is closed and watching
    // stops.
    std::function<void()> watch = [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(20, &guard, watch);
            return;
        }
        seen << w->windowTitle();
        if (auto *p = qobject_cast<TFrmPeriod *>(w)) {
            from = p->startDate();
            to = p->endDate();
            QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            QTimer::singleShot(20, &guard, watch); // anything opening after the cancel is seen too
        } else {
            w->close();
        }
    };
    // The timer must be armed before open(), because open() stays inside the dialogs' modal loops
    // until the last one closes.
    QTimer::singleShot(20, &guard, watch);
    ReportLauncher::open(nullptr, 104, 0);
    // The dialog proposes the first and the last day of the pinned month.
    QCOMPARE(from, QStringLiteral("2015-02-01"));
    QCOMPARE(to, QStringLiteral("2015-02-28"));
    // Only the period dialog was ever seen, so cancelling it opened no viewer.
    QCOMPARE(seen, QStringList{QStringLiteral("기간설정")});
}

// Enter confirms the period, the grid takes the keys, Esc leaves.
void TstViewer::keyboardAloneRunsAReportAndLeavesIt_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("shown");
    // Each report has one February row and one March row in the data below, so only one row fits
    // the proposed month and the count label reads 1.
    QTest::newRow("104 birthdays") << 104 << QStringLiteral("기간 생일 회원 현황") << QStringLiteral("Name")
                                   << QStringList{QStringLiteral("생일자")};
    // 601 builds its day table inside the viewer's run.
    QTest::newRow("601 day table") << 601 << QStringLiteral("일별 매출 합계") << QStringLiteral("Gdate")
                                   << QStringList{QStringLiteral("2015-02-03")};
}

void TstViewer::keyboardAloneRunsAReportAndLeavesIt()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QStringList, shown);
    TestHome home;
    ScriptedPrompter prompter;
    home.db().insert(QStringLiteral("Gomast"), {{"Gono", "00001"}, {"Name", QStringLiteral("생일자")}, {"yBirthDay", "2015-02-14"}});
    home.db().insert(QStringLiteral("Gomast"), {{"Gono", "00002"}, {"Name", QStringLiteral("다음달")}, {"yBirthDay", "2015-03-14"}});
    home.db().insert(QStringLiteral("Inout2"), {{"GDate", "2015-02-03"}, {"OutPay", 5000}});
    home.db().insert(QStringLiteral("Inout2"), {{"GDate", "2015-03-03"}, {"OutPay", 5000}});
    QString title, count, period, focus;
    QStringList values;
    bool closed = false;
    // Runs inside the period dialog's modal loop. Return on the focused widget confirms the
    // proposed month, and the viewer's checks are then handed to whenModal.
    QTimer::singleShot(50, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<TFrmPeriod *>(dlg));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The viewer opens after the report ran; on a busy machine that takes a while.
        whenModal<TFrmAnalyze>([&](TFrmAnalyze *v) {
            title = v->windowTitle();
            count = v->countLabel()->text();
            period = v->periodLabel()->text();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            values = column(*v, field);
            // The viewer opens maximised; Esc sent to the grid must close the whole window.
            QVERIFY(v->windowState() & Qt::WindowMaximized);
            QTest::keyClick(v->grid(), Qt::Key_Escape);
            closed = !v->isVisible();
        });
    });
    // Returns only after the viewer has closed, so every value captured above is set by the time
    // of the comparisons.
    ReportLauncher::open(nullptr, number, 0);
    QCOMPARE(title, caption);
    QCOMPARE(count, QStringLiteral("자료수: 1"));
    QCOMPARE(period, QStringLiteral("기  간 : 2015-02-01~2015-02-28"));
    QCOMPARE(focus, QStringLiteral("DBGrid"));
    QCOMPARE(values, shown);
    QVERIFY(closed);
    // No message box came up anywhere along the way.
    QVERIFY(prompter.shown.isEmpty());
}

void TstViewer::refusedConditionWarnsAndChangesNothing()
{
    TestHome home;
    ScriptedPrompter prompter;
    addMember(home.db(), "00001", QStringLiteral("가"), 1000);
    addMember(home.db(), "00002", QStringLiteral("나"), 2000);
    ReportState state;
    state.reset(101);
    TFrmAnalyze v(home.db(), state);
    QVERIFY(v.runReport());
    // The condition dialog opens on the current column, MiPay, and its title and starting value
    // come from that column and cell.
    setCurrent(v, 0, QStringLiteral("MiPay"));
    // Armed before the trigger, because the condition dialog's exec() blocks until the scripted
    // keys close it.
    QTimer::singleShot(30, [] {
        auto *dlg = qobject_cast<TFrmCondition *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("조건지정 [ 미수금액 ]"));
        // The starting value is the cell's shown text, separators included.
        QCOMPARE(dlg->edtFrom->text(), QStringLiteral("1,000"));
        dlg->edtFrom->clear();
        KeyInput::type(dlg->edtFrom, QStringLiteral("없음"));
        QTest::keyClick(dlg->edtFrom, Qt::Key_Return);
        KeyInput::type(dlg->edtTo, QStringLiteral("많이"));
        QTest::keyClick(dlg->edtTo, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    v.action(QStringLiteral("menuCondition"))->trigger();
    // Letters in both bounds produce exactly one warning, NeedDigits.
    QCOMPARE(prompter.shown, QStringList{ReportText::NeedDigits});
    // After the refusal there is no condition in the list or in the state, and the run still holds
    // both members.
    QCOMPARE(v.conditionList()->count(), 0);
    QVERIFY(state.conditions.isEmpty());
    QCOMPARE(v.model()->totalRows(), 2);
}

void TstViewer::fixedReportIgnoresConditionsAndSort()
{
    TestHome home;
    ScriptedPrompter prompter;
    // Two sales on the same day, so any sort on amount would swap them and change the first cell.
    for (const auto &[gono, name, pay] : {std::tuple{"00001", "가", 500}, std::tuple{"00002", "나", 300}})
        home.db().insert(QStringLiteral("Inout"), {{"Gono", gono}, {"Name", QString::fromUtf8(name)}, {"GDate", "2015-02-03"}, {"Gjong", QStringLiteral("매출")},
                                                   {"OutPay", pay}, {"InPay", pay}});
    ReportState state;
    state.reset(106);
    state.periodStart = QStringLiteral("2015-02-01");
    state.periodEnd = QStringLiteral("2015-02-28");
    TFrmAnalyze v(home.db(), state);
    QVERIFY(v.runReport());
    QCOMPARE(v.model()->rowCount(), 2);
    const QString firstBefore = v.model()->data(v.model()->index(0, 0)).toString();
    // The current cell is in the last column, so sort and condition commands would have a column
    // to act on.
    v.grid()->setCurrentIndex(v.model()->index(0, v.model()->columnCount() - 1));
    bool dialogOpened = false;
    // Closes and records any modal window that does open, so a wrongly opened condition dialog
    // cannot block the test.
    QTimer::singleShot(30, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            dialogOpened = true;
            w->close();
        }
    });
    v.action(QStringLiteral("menuCondition"))->trigger();
    v.action(QStringLiteral("menuSortDesc"))->trigger();
    v.action(QStringLiteral("menuSortAsc"))->trigger();
    // Waits longer than the 30 ms timer, so it has fired even though no trigger blocked in a modal
    // loop.
    QTest::qWait(60);
    QVERIFY(!dialogOpened);
    QCOMPARE(v.sortList()->count(), 0);
    QCOMPARE(v.conditionList()->count(), 0);
    QVERIFY(state.sortField.isEmpty());
    // The first cell is unchanged, so neither sort command reordered the rows.
    QCOMPARE(v.model()->data(v.model()->index(0, 0)).toString(), firstBefore);
}

void TstViewer::messageHandsTheMailingListOver()
{
    TestHome home;
    ScriptedPrompter prompter;
    addMember(home.db(), "00001", QStringLiteral("받는이"), 0);
    addMember(home.db(), "00002", QStringLiteral("거부"), 0, QStringLiteral("발송안함"));
    addMember(home.db(), "00003", QStringLiteral("또받음"), 0);
    QList<Recipient> sent;
    int handOffs = 0;
    // Replaces the hand-off with a lambda that keeps the last list and counts the calls.
    HandOff::setListSender([&](const QList<Recipient> &list) {
        sent = list;
        ++handOffs;
    });
    {
        ReportState state;
        state.reset(101);
        TFrmAnalyze v(home.db(), state);
        QVERIFY(v.runReport());
        QVERIFY(v.action(QStringLiteral("btnMessage"))->isEnabled());
        v.action(QStringLiteral("btnMessage"))->trigger();
    }
    QCOMPARE(handOffs, 1);
    QStringList names;
    for (const Recipient &r : sent)
        names << r.name;
    // Sorted here, since the order of the hand-off list is not part of what is checked.
    names.sort();
    // The member whose Dmyn refuses mail is left out of the list.
    QCOMPARE(names, (QStringList{QStringLiteral("또받음"), QStringLiteral("받는이")}));
    QCOMPARE(sent.first().mobile.left(9), QStringLiteral("010-1234-"));
    {
        ReportState state;
        state.reset(201);
        TFrmAnalyze v(home.db(), state);
        QVERIFY(v.runReport());
        // Report 201 offers no mailing list, so both message commands are disabled and the count
        // stays at one hand-off.
        QVERIFY(!v.action(QStringLiteral("btnMessage"))->isEnabled());
        QVERIFY(!v.action(QStringLiteral("menuMessage"))->isEnabled());
        v.action(QStringLiteral("btnMessage"))->trigger();
    }
    QCOMPARE(handOffs, 1);
    // An empty function gives the hand-off back to its normal sender.
    HandOff::setListSender({});
}

// The labels get the same mailing list; a report without one hands nothing on.
void TstViewer::labelsGetTheMailingList()
{
    TestHome home;
    ScriptedPrompter prompter;
    addMember(home.db(), "00001", QStringLiteral("받는이"), 0);
    addMember(home.db(), "00002", QStringLiteral("거부"), 0, QStringLiteral("발송안함"));
    QList<int> handed;
    QString firstName;
    // Counts the rows of each hand-off and keeps the first row's Name.
    TFrmAnalyze::setLabelPrinter([&](QWidget *, const QList<QSqlRecord> &rows) {
        handed << int(rows.size());
        firstName = rows.value(0).value(QStringLiteral("Name")).toString();
    });
    for (int number : {101, 201}) {
        ReportState state;
        state.reset(number);
        TFrmAnalyze v(home.db(), state);
        QVERIFY(v.runReport());
        v.action(QStringLiteral("menuLabel"))->trigger();
    }
    TFrmAnalyze::setLabelPrinter({});
    // Only report 101 handed rows on, and only the one member who accepts mail.
    QCOMPARE(handed, QList<int>{1});
    QCOMPARE(firstName, QStringLiteral("받는이"));
}

// Without a replacement the labels open "DM 라벨 출력" on the list; Enter prints it.
void TstViewer::labelCommandOpensTheLabelDialog()
{
    TestHome home;
    ScriptedPrompter prompter;
    addMember(home.db(), "00001", QStringLiteral("받는이"), 0);
    QList<LabelRow> printed;
    // The preview hook is saved and put back afterwards, so other tests see the normal preview.
    const TFrmDmLabel::Preview before = TFrmDmLabel::preview;
    TFrmDmLabel::preview = [&](TFrmDmLabel *, const QList<LabelRow> &rows) { printed = rows; };
    QString caption;
    // A zero timer fires once an event loop runs, here the label dialog's. Return prints the list
    // through the hook and Esc then closes the dialog.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        QVERIFY(dlg);
        caption = dlg->windowTitle();
        QTest::keyClick(dlg, Qt::Key_Return);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    ReportState state;
    state.reset(101);
    TFrmAnalyze v(home.db(), state);
    QVERIFY(v.runReport());
    v.action(QStringLiteral("menuLabel"))->trigger();
    TFrmDmLabel::preview = before;
    QCOMPARE(caption, QStringLiteral("DM 라벨 출력"));
    QCOMPARE(printed.size(), 1);
    // gname carries the member's name into the label rows.
    QCOMPARE(printed.first().gname, QStringLiteral("받는이"));
}

// "프로그램 선택 " with no programs: "적용" runs nothing.
void TstViewer::programReportWithoutProgramsRunsNothing()
{
    TestHome home;
    ScriptedPrompter prompter;
    QStringList seen;
    QObject guard;
    // Presses btnOk on any modal window that has one, otherwise closes it. It re-arms every 20 ms
    // until guard dies with the test, so a viewer opening later would be recorded too.
    std::function<void()> watch = [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            seen << w->windowTitle();
            if (auto *ok = w->findChild<QPushButton *>(QStringLiteral("btnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                w->close();
        }
        QTimer::singleShot(20, &guard, watch);
    };
    QTimer::singleShot(20, &guard, watch);
    ReportLauncher::open(nullptr, 205, 0);
    // The trailing space of the caption is part of the comparison.
    QCOMPARE(seen, QStringList{QStringLiteral("프로그램 선택 ")});
}

void TstViewer::hiddenColumnStaysHiddenAfterReopening()
{
    TestHome home;
    ScriptedPrompter prompter;
    addMember(home.db(), "00001", QStringLiteral("가"), 0);
    const QString caption = QStringLiteral("회원 등록 현황");
    {
        ReportState state;
        state.reset(101);
        TFrmAnalyze v(home.db(), state);
        // The caption chooses the ini section through layoutSection, so both viewers must carry
        // the same caption to share a layout.
        v.setWindowTitle(caption);
        QVERIFY(v.runReport());
        setCurrent(v, 0, QStringLiteral("Name"));
        v.action(QStringLiteral("menuHide"))->trigger();
        QVERIFY(v.grid()->isColumnHidden(v.model()->column(QStringLiteral("Name"))));
        // reject() closes the viewer; the layout is then expected in the ini file.
        v.reject();
    }
    // Readable by field name in the caption's own section.
    const IniFile ini(home.dir() + QStringLiteral("Corvane.ini"));
    // The layout value is comma-separated; its third field reads "0" for the column hidden above.
    // An absent key gives an empty string and fails the comparison.
    QCOMPARE(ini.value(TFrmAnalyze::layoutSection(caption), QStringLiteral("Name")).value_or(QString()).section(',', 2), QStringLiteral("0"));
    ReportState state;
    state.reset(101);
    TFrmAnalyze v(home.db(), state);
    v.setWindowTitle(caption);
    QVERIFY(v.runReport());
    QVERIFY(v.grid()->isColumnHidden(v.model()->column(QStringLiteral("Name"))));
    QVERIFY(v.grid()->isColumnHidden(v.model()->column(QStringLiteral("No"))));
    QVERIFY(!v.grid()->isColumnHidden(v.model()->column(QStringLiteral("Gono"))));
    // menuShow brings back what the user hid, but not what the title set hides.
    v.action(QStringLiteral("menuShow"))->trigger();
    QVERIFY(!v.grid()->isColumnHidden(v.model()->column(QStringLiteral("Name"))));
    QVERIFY(v.grid()->isColumnHidden(v.model()->column(QStringLiteral("No")))); // the title set hides it for good
}

void TstViewer::ctrlEnterOpensTheMemberAndKeepsTheRow()
{
    TestHome home;
    ScriptedPrompter prompter;
    // Five members numbered 00001 to 00005.
    for (int i = 1; i <= 5; ++i)
        addMember(home.db(), QStringLiteral("0000%1").arg(i), QStringLiteral("회원%1").arg(i), 0);
    QString opened;
    // Stands in for the member window: it records the member number and renames that member in the
    // database, so a rerun of the report would show the change.
    TFrmAnalyze::setMemberOpener([&](QWidget *, const QString &gono) {
        opened = gono;
        home.db().exec(QStringLiteral("UPDATE Gomast SET Name = '고친이름' WHERE Gono = ?"), {gono});
    });
    ReportState state;
    state.reset(101);
    TFrmAnalyze v(home.db(), state);
    QVERIFY(v.runReport());
    // Row 3 is the fourth member, 00004.
    setCurrent(v, 3, QStringLiteral("Name"));
    QTest::keyClick(v.grid(), Qt::Key_Return, Qt::ControlModifier);
    TFrmAnalyze::setMemberOpener({});
    QCOMPARE(opened, QStringLiteral("00004"));
    // After the rerun the current row is still row 3.
    QCOMPARE(v.grid()->currentIndex().row(), 3);
    QCOMPARE(v.model()->data(v.grid()->currentIndex()).toString(), QStringLiteral("고친이름")); // ran again
}

// Report 601's day table is one for every desk: what this viewer shows, to its last row and after
// a rerun, is its own period, even when another desk has built the table for another since.
void TstViewer::dayTableOfAnotherDeskNeverShows()
{
    TestHome home;
    Database &db = home.db();
    {
        Transaction tx(db);
        // 120 consecutive days from the first of January reach the end of April (31 + 28 + 31 +
        // 30).
        for (int i = 0; i < 120; ++i)
            QVERIFY(db.insert("Inout2", {{"GDate", QDate(2015, 1, 1).addDays(i).toString(Qt::ISODate)}, {"OutPay", 1000}}) > 0);
        QVERIFY(tx.commit());
    }
    ReportState state;
    state.reset(601);
    state.periodStart = QStringLiteral("2015-01-01");
    state.periodEnd = QStringLiteral("2015-02-28"); // 59 days: more than the first screenful
    TFrmAnalyze viewer(db, state);
    // The second pass runs the report again on the same viewer before the other desk rebuilds its
    // table.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(viewer.runReport()); // the second time as after a change of sort or conditions
        {
            // The second desk rebuilds the shared day table for March and April on its own
            // connection; the unique_ptr closes that connection at the end of the block.
            const std::unique_ptr<Database> other = home.secondDesk();
            QCOMPARE(DailyRevenue::build(*other, QStringLiteral("2015-03-01"), QStringLiteral("2015-04-30")), QString());
        }
        // Rows loaded after the other desk's rebuild must still be this viewer's own days: 59,
        // from the first of January to the end of February.
        viewer.model()->fetchAll();
        const QStringList days = column(viewer, QStringLiteral("Gdate"));
        QCOMPARE(days.size(), 59);
        QCOMPARE(days.first(), QStringLiteral("2015-01-01"));
        QCOMPARE(days.last(), QStringLiteral("2015-02-28"));
    }
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstViewer)
#include "tst_viewer.moc"

