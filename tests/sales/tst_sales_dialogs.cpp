/*
 * Exercises the sales entry dialogs through the widget layer. TFrmRegistry, TFrmSales and
 * TFrmInPay are shown for a member in a TestHome database, driven with key clicks, and their saved
 * rows and member totals are checked afterwards. A ScriptedPrompter records every message the
 * dialogs show and supplies scripted answers to their questions, so refusals can be asserted
 * without a person at the desk. Pick lists open as modal windows, so a test queues what to do in
 * them with onNextModal before the key that opens them. The last test goes through MemberCommands
 * after SalesCommands::install, covering cancel, payment, deletion and the login right check.
 */
#include "KeyInput.h"
#include "SalesFixture.h"
#include "ScriptedPrompter.h"

#include "sales/SalesText.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesEntry.h"
#include "sales/ui/TFrmRegistry.h"
#include "sales/ui/TFrmSales.h"

#include "core/LoginState.h"
#include "members/MemberCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

// The entry dialogs driven by keys as the desk uses them: picking from the lists, the proposed
// end date, refusals that keep the dialog open, cancel that leaves nothing, and the hooks.
class TestSalesDialogs : public QObject
{
    Q_OBJECT

    // Runs what on the modal window that opens next.
    static void onNextModal(std::function<void(QWidget *)> what)
    {
        // A zero timer fires once the event loop runs, which is inside the modal window's own
        // loop, so it must be queued before the click that opens the window; a QVERIFY here only
        // returns from the lambda, recording the failure.
        QTimer::singleShot(0, [what] {
            QWidget *w = QApplication::activeModalWidget();
            QVERIFY(w);
            what(w);
        });
    }

    // Two programs of 1 and 3 months, one trainer and two goods; picking the second entry of a
    // list shows the choice follows the cursor rather than taking the first row.
    static void fillCatalogue(Database &db)
    {
        db.insert("Program", {{"ProgramCode", "0001"}, {"ProgramName", "헬스 1개월"}, {"ProgramTime", 1}, {"Pay", 50000},
                              {"Week", "월수금"}, {"WeekCode", "0002"}});
        db.insert("Program", {{"ProgramCode", "0002"}, {"ProgramName", "헬스 3개월"}, {"ProgramTime", 3}, {"Pay", 130000},
                              {"Week", "매일"}, {"WeekCode", "0001"}});
        db.insert("DamDang", {{"DamdangNo", "0001"}, {"DamdangName", "김코치"}});
        db.insert("SangMast", {{"SangCode", "0001"}, {"SangPumName", "음료"}, {"Pay", 1500}});
        db.insert("SangMast", {{"SangCode", "0002"}, {"SangPumName", "수건"}, {"Pay", 15000}});
    }

private slots:
    // 2015-01-20 lies inside the 2015-01-15 to 2015-04-30 registration saved in
    // registrationByKeys, so the member's status comes out True.
    void init() { pinClock("2015-01-20T11:00:00"); }
    void cleanup() { Clock::setFixed({}); }

    void registrationByKeys()
    {
        TestHome home;
        ScriptedPrompter prompter;
        fillCatalogue(home.db());
        const QString gono = addMember(home.db(), "100", SalesText::Period, 0, 0);
        TFrmRegistry dlg(nullptr, gono);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.windowTitle(), QString("프로그램 등록"));
        QVERIFY(dlg.edtProgram->hasFocus()); // the first key picks the program
        QCOMPARE(dlg.objectName(), QString("FrmRegistry"));

        // ENTER on the program opens the list; Down and ENTER take the second program.
        onNextModal([](QWidget *list) {
            auto *view = list->findChild<QTableView *>();
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        });
        // Picking fills the program's price into both the charged and the paid boxes and moves
        // focus to the trainer.
        QTest::keyClick(dlg.edtProgram, Qt::Key_Return);
        QCOMPARE(dlg.edtProgram->text(), QString("헬스 3개월"));
        QCOMPARE(dlg.edtOutPay->text(), QString("130,000"));
        QCOMPARE(dlg.edtInPay->text(), QString("130,000"));
        QCOMPARE(dlg.focusWidget(), dlg.edtDamdang);

        // ESC leaves the trainer list without a pick; the name may be picked on a second try.
        onNextModal([](QWidget *list) { QTest::keyClick(list->findChild<QTableView *>(), Qt::Key_Escape); });
        QTest::keyClick(dlg.edtDamdang, Qt::Key_Return);
        QVERIFY(dlg.edtDamdang->text().isEmpty());
        // ENTER on the list takes its only trainer.
        onNextModal([](QWidget *list) { QTest::keyClick(list->findChild<QTableView *>(), Qt::Key_Return); });
        QTest::keyClick(dlg.edtDamdang, Qt::Key_Return);
        QCOMPARE(dlg.edtDamdang->text(), QString("김코치"));

        QCOMPARE(dlg.focusWidget(), dlg.edtStartDate);
        dlg.edtStartDate->setText("2015-01-31");
        // ENTER on the start date proposes an end date from the chosen program's three months.
        QTest::keyClick(dlg.edtStartDate, Qt::Key_Return);
        QCOMPARE(dlg.edtEndDate->text(), QString("2015-04-29")); // April keeps its 30th, less one day
        QCOMPARE(dlg.focusWidget(), dlg.edtEndDate);
        // 2015-01-15 plus three months is 2015-04-15, and one day less gives 2015-04-14.
        dlg.startDateChosen(QDate(2015, 1, 15)); // the same from the calendar
        QCOMPARE(dlg.edtEndDate->text(), QString("2015-04-14"));

        // Paid in part: the outstanding box follows.
        dlg.edtInPay->setText("100000");
        // 130,000 charged less 100,000 paid.
        QCOMPARE(dlg.edtMiPay->text(), QString("30,000"));

        // A broken end date is refused with the dialog open and nothing written.
        dlg.edtEndDate->setText("2015-04-3");
        dlg.findChild<QPushButton *>("btnOk")->click();
        // The refusal goes through the prompter with exactly BadEndDate.
        QCOMPARE(prompter.last(), SalesText::BadEndDate);
        QVERIFY(dlg.isVisible());
        QCOMPARE(rows(home.db(), "Registry"), 0);

        // The typed end date overrides the proposed 2015-04-14 and is the one saved.
        dlg.edtEndDate->setText("2015-04-30");
        dlg.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QSqlQuery q = home.db().select("SELECT ProgramCode, ProgramTime, Week, DamdangNo, DamdangName, StartDate, "
                                       "EndDate, Outpay, InPay, MiPay FROM Registry");
        QVERIFY(q.next());
        // Code, months and weekday text come from the second program, and the trainer number from
        // the picked trainer.
        QCOMPARE(q.value(0).toString(), QString("0002"));
        QCOMPARE(q.value(1).toInt(), 3);
        QCOMPARE(q.value(2).toString(), QString("매일"));
        QCOMPARE(q.value(3).toString(), QString("0001"));
        QCOMPARE(q.value(6).toString(), QString("2015-04-30"));
        QCOMPARE(q.value(9).toDouble(), 30000.0);
        const Totals t = Totals::of(home.db(), gono);
        // The member's totals take the registration's charge and its outstanding amount.
        QCOMPARE(t.outPay, 130000.0);
        QCOMPARE(t.miPay, 30000.0);
        QCOMPARE(t.status, QString("True")); // 2015-01-15 .. 2015-04-30 holds today
    }

    // Saving without a program asks first; No keeps the dialog on the program.
    void withoutProgramAsks_data()
    {
        // answers feeds the single yes/no question, and saved is the number of Registry rows
        // expected afterwards.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("saved");
        QTest::newRow("no") << false << 0;
        QTest::newRow("yes") << true << 1;
    }
    void withoutProgramAsks()
    {
        QFETCH(bool, answer);
        TestHome home;
        ScriptedPrompter prompter;
        prompter.answers << answer;
        const QString gono = addMember(home.db(), "100", SalesText::Period, 0, 0);
        TFrmRegistry dlg(nullptr, gono);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Only an end date is given, so the program is the missing part.
        dlg.edtEndDate->setText("2015-02-19");
        // Focus is moved away first, so the No case shows that the dialog itself returns it to the
        // program box.
        dlg.edtOutPay->setFocus();
        dlg.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(prompter.shown, QStringList{SalesText::NoProgram});
        // QTEST compares with the data column of the same name.
        QTEST(rows(home.db(), "Registry"), "saved");
        if (!answer) {
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.focusWidget(), dlg.edtProgram);
        }
    }

    // ENTER in the empty trainer field with no trainers at all goes on to the start date.
    void emptyCatalogueMovesOn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        // No catalogue is filled, so both lists are empty and ENTER skips on to the next box.
        QTest::newRow("no trainers") << "edtDamdang" << "edtStartDate";
        QTest::newRow("no programs") << "edtProgram" << "edtDamdang";
    }

    void emptyCatalogueMovesOn()
    {
        QFETCH(QString, field);
        QFETCH(QString, next);
        TestHome home;
        ScriptedPrompter prompter;
        const QString gono = addMember(home.db(), "100", SalesText::Period, 0, 0);
        TFrmRegistry dlg(nullptr, gono);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Shared so that the timer lambda's copy and the test read the same flag.
        auto listOpened = std::make_shared<bool>(false);
        // If a list opened anyway, this timer records it and closes it, so a failure ends in an
        // assertion instead of a modal window waiting forever.
        QTimer::singleShot(0, &dlg, [listOpened] {
            if (auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                *listOpened = true;
                list->reject();
            }
        });
        auto *box = dlg.findChild<QLineEdit *>(field);
        QVERIFY(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!*listOpened);
        // Focus moves on as if a pick had been made.
        QCOMPARE(dlg.focusWidget()->objectName(), next);
    }

    void paymentShowsWhatIsOwed()
    {
        TestHome home;
        ScriptedPrompter prompter;
        // 1,234,500 owed must show with separators, in a box that cannot be typed into.
        const QString gono = addMember(home.db(), "100", SalesText::Period, 0, 1234500);
        TFrmInPay dlg(nullptr, gono);
        dlg.show();
        auto *owed = dlg.findChild<QLineEdit *>("edtOwed");
        QVERIFY(owed);
        QCOMPARE(owed->text(), QString("1,234,500"));
        QVERIFY(owed->isReadOnly());
    }

    void editProposesFromItsOwnProgram()
    {
        TestHome home;
        ScriptedPrompter prompter;
        fillCatalogue(home.db());
        const QString gono = addMember(home.db(), "100", SalesText::Period);
        // An existing registration on the three-month program, charged and paid 100,000; the
        // member's OutPay is then set to match it.
        const qint64 no = home.db().insert("Registry", {{"Gono", gono}, {"ProgramCode", "0002"}, {"ProgramTime", 3},
                                                        {"StartDate", "2015-01-01"}, {"EndDate", "2015-03-31"},
                                                        {"Outpay", 100000}, {"InPay", 100000}, {"MiPay", 0}});
        QVERIFY(home.db().exec("UPDATE Gomast SET OutPay = 100000"));
        // Passing the row number opens the dialog on that registration.
        TFrmRegistry dlg(nullptr, gono, no);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("등록 내용 수정"));
        dlg.edtStartDate->setText("2015-03-10");
        // The proposal uses the row's own program: 2015-03-10 plus three months, less a day, is
        // 2015-06-09.
        QTest::keyClick(dlg.edtStartDate, Qt::Key_Return);
        QCOMPARE(dlg.edtEndDate->text(), QString("2015-06-09"));
        dlg.edtOutPay->setText("80,000");
        dlg.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The edit replaces the old charge instead of adding to it: 100,000 less 100,000 plus
        // 80,000.
        QCOMPARE(Totals::of(home.db(), gono).outPay, 80000.0);
        QCOMPARE(Totals::of(home.db(), gono).miPay, -20000.0); // paid 100,000 of 80,000
    }

    void registrationDatesAreOneKindAndNotesWrap()
    {
        TestHome home;
        const QString gono = addMember(home.db(), "100", SalesText::Period);
        TFrmRegistry dlg(nullptr, gono);
        dlg.show();
        // A short wait before sizes and positions are read.
        QTest::qWait(10);
        // Every date of the dialog is typed and picked the same way.
        QCOMPARE(dlg.findChildren<QDateEdit *>().size(), 0);
        for (QWidget *date : std::initializer_list<QWidget *>{dlg.edtGDate, dlg.edtStartDate, dlg.edtEndDate}) {
            QVERIFY(date->parentWidget());
            QCOMPARE(date->parentWidget()->metaObject()->className(), "DateBox");
        }
        // The sale date defaults to the pinned clock's day, read through the text property.
        QCOMPARE(dlg.edtGDate->property("text").toString(), QString("2015-01-20"));
        int notes = 0;
        // Notes are the labels whose text begins with <--; each must wrap, lie wholly within the
        // dialog and be tall enough for its wrapped text at its width.
        for (QLabel *note : dlg.findChildren<QLabel *>()) {
            if (!note->text().startsWith("<--"))
                continue;
            ++notes;
            QVERIFY(note->wordWrap());
            const QRect inDialog(note->mapTo(&dlg, QPoint()), note->size());
            QVERIFY2(dlg.rect().contains(inDialog), qPrintable(note->text()));
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
        }
        QCOMPARE(notes, 2);
    }

    void goodsSaleByKeys()
    {
        TestHome home;
        ScriptedPrompter prompter;
        fillCatalogue(home.db());
        setRates(home.db(), 5, 2.5);
        const QString gono = addMember(home.db(), "100", SalesText::General);
        TFrmSales dlg(nullptr, gono);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("고객 매출"));
        // Down and then ENTER in the goods grid picks the second item, priced at 15,000.
        QTest::keyClick(dlg.grdGoods, Qt::Key_Down);
        QTest::keyClick(dlg.grdGoods, Qt::Key_Return);
        QCOMPARE(dlg.edtSangPumName->text(), QString("수건"));
        dlg.edtSu->setFocus();
        dlg.edtSu->selectAll();
        // Typing 2 over the selected quantity and pressing ENTER fills 15,000 times 2 into both
        // boxes.
        KeyInput::type(dlg.edtSu, "2");
        QTest::keyClick(dlg.edtSu, Qt::Key_Return);
        QCOMPARE(dlg.edtOutPay->text(), QString("30,000"));
        QCOMPARE(dlg.edtInPay->text(), QString("30,000"));

        // A quantity that is not a number: refused, nothing saved, the dialog stays.
        dlg.edtSu->setText("두개");
        dlg.findChild<QPushButton *>("btnOk")->click();
        QVERIFY(prompter.last().startsWith("수량에는 숫자만"));
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(rows(home.db(), "Inout"), 0);
        QCOMPARE(Totals::of(home.db(), gono).outPay, 0.0);

        // With a valid quantity again, the same dialog saves.
        dlg.edtSu->setText("2");
        dlg.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const Totals t = Totals::of(home.db(), gono);
        QCOMPARE(t.outPay, 30000.0);
        // 1,500 points is 5 percent of the 30,000 paid, the first of the two rates set above.
        QCOMPARE(t.bonus, 1500.0);
        // The picked item's code is stored, not only its name.
        QCOMPARE(home.db().scalar("SELECT SangCode FROM Inout").toString(), QString("0002"));
    }

    void hooksOpenDialogsAndCancelLeavesNothing()
    {
        TestHome home;
        ScriptedPrompter prompter;
        fillCatalogue(home.db());
        // Registers the sales dialogs so that MemberCommands::run opens them.
        SalesCommands::install();
        // A coupon member owing 500 gives the payment below something to reduce.
        const QString gono = addMember(home.db(), "100", SalesText::Coupon, 500, 500, 50, 1, "True");
        const Totals before = Totals::of(home.db(), gono);
        const QStringList commands{MemberCommands::Registration, MemberCommands::CouponSale, MemberCommands::Sale,
                                   MemberCommands::Payment};
        // Each command is cancelled twice, once by its Cancel button and once by closing the
        // window, and run must return false both times.
        for (const QString &command : commands) {
            onNextModal([](QWidget *dlg) { dlg->findChild<QPushButton *>("btnCancel")->click(); });
            QVERIFY2(!MemberCommands::run(command, {nullptr, gono, 0}), qPrintable(command));
            onNextModal([](QWidget *dlg) { dlg->close(); });
            QVERIFY(!MemberCommands::run(command, {nullptr, gono, 0}));
        }
        QCOMPARE(rows(home.db(), "Registry") + rows(home.db(), "Inout") + rows(home.db(), "Inout3"), 0);
        QCOMPARE(Totals::of(home.db(), gono), before);

        // A payment through its hook, then its deletion through the delete hook.
        onNextModal([](QWidget *dlg) {
            auto *pay = qobject_cast<TFrmInPay *>(dlg);
            QVERIFY(pay);
            QCOMPARE(pay->windowTitle(), QString("미수금 입금"));
            pay->edtInPay->setText("300");
            pay->cmbPayGubun->setCurrentText("신용카드");
            pay->findChild<QPushButton *>("btnOk")->click();
        });
        // Paying 300 by card lowers the 500 owed to 200.
        QVERIFY(MemberCommands::run(MemberCommands::Payment, {nullptr, gono, 0}));
        QCOMPARE(Totals::of(home.db(), gono).miPay, 200.0);
        // The payment is the only Inout row at this point.
        const qint64 row = home.db().scalar("SELECT No FROM Inout").toLongLong();
        QVERIFY(MemberCommands::run(MemberCommands::DeleteSale, {nullptr, gono, row}));
        // A second delete of the same row reports failure.
        QVERIFY(!MemberCommands::run(MemberCommands::DeleteSale, {nullptr, gono, row}));
        // Deleting the payment puts the 300 back.
        QCOMPARE(Totals::of(home.db(), gono).miPay, 500.0);

        // A restricted login may not edit a registration.
        const qint64 reg = home.db().insert("Registry", {{"Gono", gono}, {"StartDate", "2015-01-01"}, {"EndDate", "2015-01-31"}});
        LoginState::set("직원", LoginState::Restricted);
        QVERIFY(!MemberCommands::run(MemberCommands::EditRegistration, {nullptr, gono, reg}));
        QCOMPARE(prompter.last(), SalesText::NoRight);
        // The unrestricted login is set back after the check.
        LoginState::set("마스터", LoginState::Unrestricted);
    }
};

// QTEST_MAIN with widgets linked builds a QApplication, which real windows, focus and modal loops
// need.
QTEST_MAIN(TestSalesDialogs)
#include "tst_sales_dialogs.moc"
