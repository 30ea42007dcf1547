// The cash book screens driven by keys and buttons.
#include "CashFixture.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "cashbook/CashListModel.h"
#include "cashbook/CashText.h"
#include "core/ui/DateBox.h"
#include "cashbook/ui/TFrmAccount.h"
#include "cashbook/ui/TFrmAccountDelete.h"
#include "cashbook/ui/TFrmAccountInput.h"
#include "cashbook/ui/TFrmGaejung.h"
#include "core/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace CashFixture;

namespace {
void accounts(Database &db)
{
    account(db, "0001", "회비", "수입");
    account(db, "0003", "전기료", "지출");
    account(db, "0005", "비품", "지출");
}

// One entry typed the way the desk does it: code, Enter, text, Enter, amount.
void typeEntry(TFrmAccountInput &dlg, const QString &code, const QString &text, const QString &amount)
{
    dlg.edtCode->setFocus();
    KeyInput::type(dlg.edtCode, code);
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    KeyInput::type(dlg.edtText, text);
    QTest::keyClick(dlg.edtText, Qt::Key_Return);
    QLineEdit *amountBox = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(amountBox == dlg.edtInpay || amountBox == dlg.edtOutpay);
    amountBox->selectAll();
    KeyInput::type(amountBox, amount);
}
} // namespace

class TstCashScreens : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 4), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void codeBoxMovesAccountList();
    void continueTwiceThenCancelKeepsTwo();
    void saveF9RecomputesAndCloses();
    void amountWithLettersRefused();
    void entryTextStopsAtFieldWidth_data();
    void entryTextStopsAtFieldWidth();
    void editDialogSavesAndRecomputes();
    void screenOpensOnCurrentWeek();
    void periodDeleteDialog();
    void accountsScreenAddsNextCode();
};

void TstCashScreens::codeBoxMovesAccountList()
{
    TestHome home;
    accounts(home.db());
    TFrmAccountInput dlg(home.db());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("출납"));
    QCOMPARE(dlg.edtDate->text(), QStringLiteral("2015-03-04"));
    QCOMPARE(QApplication::focusWidget(), dlg.edtCode);
    KeyInput::type(dlg.edtCode, "2");
    QCOMPARE(dlg.gridAccounts->currentRow(), 1); // nearest code at or after 0002
    KeyInput::type(dlg.edtCode, "x");             // not a number: the list stays
    QCOMPARE(dlg.gridAccounts->currentRow(), 1);
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("0003"));
    QCOMPARE(dlg.edtName->text(), QStringLiteral("전기료"));
    QCOMPARE(QApplication::focusWidget(), dlg.edtText);
    QTest::keyClick(dlg.edtText, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edtOutpay); // an expense category
    QTest::keyClick(dlg.edtOutpay, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), dlg.edtText);
    QTest::keyClick(dlg.edtText, Qt::Key_Up);
    KeyInput::type(dlg.edtCode, "1");
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    QTest::keyClick(dlg.edtText, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edtInpay);
    QTest::keyClick(dlg.edtInpay, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.btnNext);
}

void TstCashScreens::continueTwiceThenCancelKeepsTwo()
{
    TestHome home;
    accounts(home.db());
    ScriptedPrompter prompter;
    TFrmAccountInput dlg(home.db());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    typeEntry(dlg, "1", "3월 회비", "100,000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QCOMPARE(count(home.db()), 1);
    QCOMPARE(QApplication::focusWidget(), dlg.edtCode);
    QCOMPARE(dlg.edtDate->text(), QStringLiteral("2015-03-04"));
    typeEntry(dlg, "3", "전기 요금", "30000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    typeEntry(dlg, "5", "버려질 입력", "999");
    dlg.btnCancel->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(count(home.db()), 2);
    QSqlQuery q = home.db().select("SELECT GaejungCode, GaejungName, InOutText, Inpay, Outpay, Janpay FROM Account ORDER BY Num");
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("회비"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("3월 회비"));
    QCOMPARE(q.value(3).toDouble(), 100000.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0003"));
    QCOMPARE(q.value(4).toDouble(), 30000.0);
    QCOMPARE(q.value(5).toDouble(), 70000.0); // balances given on leaving, too
}

void TstCashScreens::saveF9RecomputesAndCloses()
{
    TestHome home;
    accounts(home.db());
    entry(home.db(), "2015-03-10", "0001", "회비", 5000, 0);
    TFrmAccountInput dlg(home.db());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    typeEntry(dlg, "1", "앞선 날짜", "1000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lastBalance(home.db()), 6000.0);
    QCOMPARE(balanceOf(home.db(), dlg.lastNum()), 1000.0);
}

void TstCashScreens::amountWithLettersRefused()
{
    TestHome home;
    accounts(home.db());
    ScriptedPrompter prompter;
    TFrmAccountInput dlg(home.db());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    typeEntry(dlg, "1", "오타", "12만");
    dlg.btnSave->click();
    QCOMPARE(prompter.shown, QStringList{CashText::NotAmount});
    QVERIFY(dlg.isVisible());
    QCOMPARE(count(home.db()), 0);
    dlg.btnNext->click();
    QCOMPARE(count(home.db()), 0);
}

void TstCashScreens::entryTextStopsAtFieldWidth_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("twenty-syllables-in-30-bytes")
        << "가나다라마바사아자차카타파하거너더러머버" << "가나다라마바사아자차카타파하거";
    QTest::newRow("mixed-no-half-syllable") << "3월분 전기료와 수도료 본관 납부" << "3월분 전기료와 수도료 본관 납";
}

void TstCashScreens::entryTextStopsAtFieldWidth()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TestHome home;
    accounts(home.db());
    TFrmAccountInput dlg(home.db());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    typeEntry(dlg, "1", typed, "1000");
    QCOMPARE(dlg.edtText->text(), kept);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(home.db().scalar("SELECT InOutText FROM Account").toString(), kept);
}

void TstCashScreens::editDialogSavesAndRecomputes()
{
    TestHome home;
    accounts(home.db());
    const qint64 a = entry(home.db(), "2015-03-01", "0001", "회비", 1000, 0);
    const qint64 b = entry(home.db(), "2015-03-02", "0001", "회비", 2000, 0);
    TFrmAccountInput dlg(home.db(), a);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("출납 수정"));
    QCOMPARE(dlg.edtInpay->text(), QStringLiteral("1,000"));
    QVERIFY(dlg.edtName->isReadOnly());
    // Enter in the code box goes to the list; picking there copies code and name.
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.gridAccounts);
    dlg.gridAccounts->setCurrentCell(2, 0);
    QTest::keyClick(dlg.gridAccounts, Qt::Key_Return);
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("0005"));
    QCOMPARE(dlg.edtName->text(), QStringLiteral("비품"));
    dlg.edtInpay->setText("0");
    dlg.edtOutpay->setText("500");
    dlg.btnSave->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(CashBook(home.db()).entry(a).name, QStringLiteral("비품"));
    QCOMPARE(balanceOf(home.db(), b), 1500.0);
}

void TstCashScreens::screenOpensOnCurrentWeek()
{
    TestHome home;
    entry(home.db(), "2015-03-01", "0001", "회비", 1000, 0); // Sunday before: outside
    entry(home.db(), "2015-03-02", "0001", "회비", 20000, 0);
    entry(home.db(), "2015-03-08", "0003", "전기료", 0, 5000);
    QVERIFY(CashBook(home.db()).recompute());
    TFrmAccount frm(home.db());
    QCOMPARE(frm.windowTitle(), QStringLiteral("금전출납부"));
    QCOMPARE(frm.edtStart->text(), QStringLiteral("2015-03-02"));
    QCOMPARE(frm.edtEnd->text(), QStringLiteral("2015-03-08"));
    QCOMPARE(frm.model->rowCount(), 2);
    QCOMPARE(frm.dspIn->text(), QStringLiteral("20,000"));
    QCOMPARE(frm.dspOut->text(), QStringLiteral("5,000"));
    QCOMPARE(frm.dspDiff->text(), QStringLiteral("15,000"));
    QCOMPARE(frm.model->data(frm.model->index(1, CashListModel::Balance)).toString(), QStringLiteral("16,000"));
    // Delete key on the list asks first.
    ScriptedPrompter prompter;
    prompter.answers << true;
    frm.grid->selectRow(0);
    QTest::keyClick(frm.grid, Qt::Key_Delete);
    QCOMPARE(prompter.shown, QStringList{CashText::AskDeleteEntry});
    QCOMPARE(frm.model->rowCount(), 1);
    QCOMPARE(frm.dspIn->text(), QStringLiteral("0"));
    QCOMPARE(lastBalance(home.db()), -4000.0);
}

void TstCashScreens::periodDeleteDialog()
{
    TestHome home;
    entry(home.db(), "2015-01-05", "0001", "회비", 500000, 0);
    entry(home.db(), "2015-01-06", "0003", "전기료", 0, 200000);
    ScriptedPrompter prompter;
    TFrmAccountDelete dlg(home.db(), "2015-01-01", "2015-01-3");
    QCOMPARE(dlg.windowTitle(), QStringLiteral("기간 자료 삭제"));
    dlg.btnDelete->click();
    QCOMPARE(prompter.shown, QStringList{CashText::BadPeriod});
    QCOMPARE(count(home.db()), 2);
    dlg.edtEnd->setText("2015-01-31");
    prompter.answers << true;
    dlg.btnDelete->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(count(home.db()), 1);
    QCOMPARE(lastBalance(home.db()), 300000.0);
}

void TstCashScreens::accountsScreenAddsNextCode()
{
    TestHome home;
    accounts(home.db());
    TFrmGaejung frm(home.db());
    frm.runInput = [](TFrmGaejungInput &dlg) {
        if (dlg.edtCode->text() != QStringLiteral("0006") || dlg.cbKind->currentText() != CashText::Expense)
            return false;
        KeyInput::type(dlg.edtName, "광고비");
        return true;
    };
    QTest::keyClick(frm.grid, Qt::Key_Insert);
    QCOMPARE(frm.grid->rowCount(), 4);
    QCOMPARE(frm.grid->item(frm.grid->currentRow(), 1)->text(), QStringLiteral("광고비"));
    QCOMPARE(CashAccounts(home.db()).list().last().code, QStringLiteral("0006"));
}

QTEST_MAIN(TstCashScreens)
#include "tst_cashscreens.moc"
