// Cash book rules: the running balance, the period delete, entry delete, amounts, categories.
#include "CashFixture.h"
#include "LockedFile.h"
#include "ScriptedPrompter.h"
#include "TableRows.h"
#include "TestHome.h"

#include "cashbook/CashListModel.h"
#include "cashbook/CashText.h"
#include "core/Clock.h"

#include <QSqlRecord>
#include <QThread>

using namespace CashFixture;

// Each test builds its own TestHome and works on it through CashBook, CashAccounts and
// CashListModel. A ScriptedPrompter answers the prompts, and its shown list proves which questions
// and messages appeared.
class TstCashBook : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs at a fixed clock moment, which dates rows the cash book writes on its own,
    // such as the carry-over of a period delete; cleanup clears it.
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 4), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void balanceRunsInDateThenNumOrder();
    void periodShowsBalancesOfWholeTable();
    void periodDeleteLeavesCarryOver();
    void periodDeleteRefused_data();
    void periodDeleteRefused();
    void deleteEntryAsksAndRecomputes();
    void editRecomputes();
    void recomputeEmptyAndProgress();
    void amounts_data();
    void amounts();
    void currentWeek_data();
    void currentWeek();
    void accountCodes();
    void twoAccountAddsGetTwoCodes();
    void lockedFileWritesNothing_data();
    void lockedFileWritesNothing();
    void entryRefused_data();
    void entryRefused();
};

namespace {
// Every row of the cash book and its categories, as text: what a command may not change.
QStringList contents(Database &db) { return tableRows(db, {QStringLiteral("Account"), QStringLiteral("GAEJUNG")}); }
} // namespace

void TstCashBook::balanceRunsInDateThenNumOrder()
{
    TestHome home;
    const qint64 e1 = entry(home.db(), "2015-03-01", "0001", "회비", 100000, 0);
    const qint64 e2 = entry(home.db(), "2015-03-01", "0002", "전기료", 0, 30000);
    const qint64 e3 = entry(home.db(), "2015-02-28", "0001", "회비", 10000, 0); // entered later, dated earlier
    // Balances run by date, then by Num. The earlier-dated e3 gives 10000, e1 adds 100000 for
    // 110000, and e2 takes 30000 for 80000.
    QVERIFY(CashBook(home.db()).recompute());
    QCOMPARE(balanceOf(home.db(), e3), 10000.0);
    QCOMPARE(balanceOf(home.db(), e1), 110000.0);
    QCOMPARE(balanceOf(home.db(), e2), 80000.0);
}

void TstCashBook::periodShowsBalancesOfWholeTable()
{
    TestHome home;
    entry(home.db(), "2015-02-01", "0001", "회비", 50000, 0);
    entry(home.db(), "2015-03-01", "0001", "회비", 20000, 0);
    entry(home.db(), "2015-03-02", "0002", "전기료", 0, 5000);
    entry(home.db(), "2015-04-01", "0001", "회비", 1000, 0);
    QVERIFY(CashBook(home.db()).recompute());
    // The model lists only the period's rows but shows balances from the whole table. The earlier
    // 50000 plus 20000 gives 70,000, and less 5000 gives 65,000; the totals count only the listed
    // rows.
    CashListModel model(home.db());
    model.load("2015-03-01", "2015-03-31");
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, CashListModel::Balance)).toString(), QStringLiteral("70,000"));
    QCOMPARE(model.data(model.index(1, CashListModel::Balance)).toString(), QStringLiteral("65,000"));
    QCOMPARE(model.totalIn(), 20000.0);
    QCOMPARE(model.totalOut(), 5000.0);
    QCOMPARE(model.headerData(CashListModel::Text, Qt::Horizontal).toString(), QStringLiteral("출납 내용"));
}

void TstCashBook::periodDeleteLeavesCarryOver()
{
    TestHome home;
    entry(home.db(), "2014-12-31", "0001", "회비", 7000, 0);
    entry(home.db(), "2015-01-05", "0001", "회비", 300000, 0);
    entry(home.db(), "2015-01-20", "0001", "회비", 200000, 0);
    entry(home.db(), "2015-01-31", "0002", "전기료", 0, 200000);
    entry(home.db(), "2015-02-10", "0002", "전기료", 0, 1000);
    CashBook book(home.db());
    QVERIFY(book.recompute());
    // The last balance before the delete is 7000 + 300000 + 200000 - 200000 - 1000 = 306000.
    const double before = lastBalance(home.db());

    ScriptedPrompter prompter;
    prompter.answers << true;
    // The three rows inside the period go, and one carry-over row with code '0000' takes their
    // place, holding their summed Inpay 500000 and Outpay 200000. So 5 - 3 + 1 = 3 rows remain,
    // and the last balance is unchanged.
    QVERIFY(book.deletePeriod("2015-01-01", "2015-01-31"));
    QCOMPARE(prompter.shown, QStringList{CashText::AskDeletePeriod});
    QCOMPARE(count(home.db()), 3);
    QSqlQuery q = home.db().select("SELECT GDate, GaejungCode, GaejungName, Inpay, Outpay, InOutText FROM Account "
                                   "WHERE GaejungCode = '0000'");
    QVERIFY(q.next());
    // The carry-over row is dated on the fixed clock day, not within the deleted period.
    QCOMPARE(q.value(0).toString(), QStringLiteral("2015-03-04"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("자료삭제"));
    QCOMPARE(q.value(3).toDouble(), 500000.0);
    QCOMPARE(q.value(4).toDouble(), 200000.0);
    // Its text records the deleted period as start~end.
    QCOMPARE(q.value(5).toString(), QStringLiteral("2015-01-01~2015-01-31"));
    QVERIFY(!q.next());
    QCOMPARE(lastBalance(home.db()), before);
}

void TstCashBook::periodDeleteRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    // A malformed period, whether empty, an impossible day, unpadded or not digits, is refused
    // with BadPeriod before any question is asked. A declined question shows only the question,
    // and in every case the row stays.
    QTest::newRow("empty-start") << "" << "2015-01-31" << true << CashText::BadPeriod;
    QTest::newRow("no-such-day") << "2015-01-01" << "2015-02-30" << true << CashText::BadPeriod;
    QTest::newRow("short") << "2015-1-1" << "2015-01-31" << true << CashText::BadPeriod;
    QTest::newRow("letters") << "2015-01-01" << "abcd-ef-gh" << true << CashText::BadPeriod;
    QTest::newRow("declined") << "2015-01-01" << "2015-01-31" << false << CashText::AskDeletePeriod;
}

void TstCashBook::periodDeleteRefused()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    TestHome home;
    entry(home.db(), "2015-01-05", "0001", "회비", 300000, 0);
    ScriptedPrompter prompter;
    prompter.answers << answer;
    QVERIFY(!CashBook(home.db()).deletePeriod(start, end));
    QCOMPARE(prompter.shown, QStringList{message});
    QCOMPARE(count(home.db()), 1);
}

void TstCashBook::deleteEntryAsksAndRecomputes()
{
    TestHome home;
    const qint64 a = entry(home.db(), "2015-03-01", "0001", "회비", 1000, 0);
    const qint64 b = entry(home.db(), "2015-03-02", "0001", "회비", 2000, 0);
    CashBook book(home.db());
    QVERIFY(book.recompute());
    ScriptedPrompter prompter;
    // The first answer declines, so nothing is removed; the second confirms.
    prompter.answers << false << true;
    QVERIFY(!book.remove(a));
    QCOMPARE(count(home.db()), 2);
    QVERIFY(book.remove(a));
    QCOMPARE(prompter.shown, (QStringList{CashText::AskDeleteEntry, CashText::AskDeleteEntry}));
    QCOMPARE(prompter.kinds.first(), Prompter::Kind::Warning);
    QCOMPARE(count(home.db()), 1);
    // After the removal, b's balance is recomputed from b alone.
    QCOMPARE(balanceOf(home.db(), b), 2000.0);
}

void TstCashBook::editRecomputes()
{
    TestHome home;
    const qint64 a = entry(home.db(), "2015-03-01", "0001", "회비", 1000, 0);
    const qint64 b = entry(home.db(), "2015-03-02", "0001", "회비", 2000, 0);
    CashBook book(home.db());
    CashEntry e = book.entry(a);
    e.date = "2015-03-05"; // moves after b
    e.inpay = 500;
    // update recomputes on its own. Entry a now dates after b, so b is 2000 and a is 2000 + 500 =
    // 2500.
    QVERIFY(book.update(e));
    QCOMPARE(balanceOf(home.db(), b), 2000.0);
    QCOMPARE(balanceOf(home.db(), a), 2500.0);
    QCOMPARE(book.entry(a).date, QStringLiteral("2015-03-05"));
}

void TstCashBook::recomputeEmptyAndProgress()
{
    TestHome home;
    CashBook book(home.db());
    int calls = 0;
    QVERIFY(book.recompute([&](int, int) { ++calls; }));
    // An empty table finishes without calling the progress callback.
    QCOMPARE(calls, 0);
    // Balances that are already right still count as progress; wrong ones are rewritten.
    for (int i = 0; i < 250; ++i)
        entry(home.db(), QStringLiteral("2015-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), "0001", "회비", 10, 0);
    int lastDone = 0, lastTotal = 0;
    QVERIFY(book.recompute([&](int done, int total) {
        QVERIFY(done >= lastDone);
        lastDone = done;
        lastTotal = total;
    }));
    QCOMPARE(lastDone, 250);
    QCOMPARE(lastTotal, 250);
    // 250 entries of 10 end at 2500.
    QCOMPARE(lastBalance(home.db()), 2500.0);
    // Null balances are wrong balances, and recompute must rewrite them to the same totals.
    home.db().exec("UPDATE Account SET Janpay = NULL");
    QVERIFY(book.recompute());
    QCOMPARE(lastBalance(home.db()), 2500.0);
}

void TstCashBook::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Accepted are thousands separators, surrounding blanks, empty text as 0 and one leading
    // minus. Refused are letters, a second sign, decimals and anything past 9,999,999,999.
    QTest::newRow("separators") << "1,234,000" << true << 1234000.0;
    QTest::newRow("empty") << "" << true << 0.0;
    QTest::newRow("blanks") << " 500 " << true << 500.0;
    QTest::newRow("negative") << "-300" << true << -300.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("korean") << "만원" << false << 0.0;
    QTest::newRow("two-signs") << "--1" << false << 0.0;
    QTest::newRow("limit") << "9,999,999,999" << true << 9999999999.0;
    QTest::newRow("beyond-limit") << "10,000,000,000" << false << 0.0;
    QTest::newRow("twenty-digits") << "12345678901234567890" << false << 0.0;
    QTest::newRow("decimals") << "1000.5" << false << 0.0;
}

void TstCashBook::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(parseAmount(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

void TstCashBook::currentWeek_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // The week runs from Monday to Sunday around the given day, crossing a year end when needed.
    QTest::newRow("wednesday") << QDate(2015, 3, 4) << "2015-03-02" << "2015-03-08";
    QTest::newRow("monday") << QDate(2015, 3, 2) << "2015-03-02" << "2015-03-08";
    QTest::newRow("sunday") << QDate(2015, 3, 8) << "2015-03-02" << "2015-03-08";
    QTest::newRow("over-year-end") << QDate(2015, 1, 1) << "2014-12-29" << "2015-01-04";
}

void TstCashBook::currentWeek()
{
    QFETCH(QDate, today);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QString s, e;
    ::currentWeek(today, &s, &e);
    QCOMPARE(s, start);
    QCOMPARE(e, end);
}

void TstCashBook::accountCodes()
{
    TestHome home;
    CashAccounts accounts(home.db());
    // With no categories the first code is 0001. After 0001 and 0007 the next code is 0008, one
    // above the highest rather than the first gap.
    QCOMPARE(accounts.nextCode(), QStringLiteral("0001"));
    account(home.db(), "0001", "회비", "수입");
    account(home.db(), "0007", "전기료", "지출");
    QCOMPARE(accounts.nextCode(), QStringLiteral("0008"));
    const qint64 e = entry(home.db(), "2015-03-01", "0007", "전기료", 0, 100);
    ScriptedPrompter prompter;
    prompter.answers << true;
    QVERIFY(accounts.remove(accounts.list().last().no));
    QCOMPARE(prompter.shown, QStringList{CashText::AskDeleteAccount});
    QCOMPARE(accounts.list().size(), 1);
    // Entries keep their copied code and name.
    QCOMPARE(CashBook(home.db()).entry(e).name, QStringLiteral("전기료"));
}

// Two desks add a category at once, both offered "0001" when their dialogs opened: the second
// save waits for the first and takes the next code.
void TstCashBook::twoAccountAddsGetTwoCodes()
{
    TestHome home;
    CashAccounts a(home.db());
    const QString offered = a.nextCode();
    qint64 bNo = 0;
    QString bError;
    std::unique_ptr<QThread> b;
    {
        // The open transaction keeps the first save uncommitted and holds the write while the
        // second desk tries its own save.
        Transaction tx(home.db());
        QVERIFY(tx.ok());
        QVERIFY(a.save({0, offered, QStringLiteral("회비"), QStringLiteral("수입")}) > 0);
        b.reset(QThread::create([&] {
            // The second desk opens its own connection inside the thread, since a Qt SQL
            // connection is used only in the thread that created it.
            const std::unique_ptr<Database> db = home.secondDesk();
            CashAccounts other(*db);
            bNo = other.save({0, other.nextCode(), QStringLiteral("전기료"), QStringLiteral("지출")});
            bError = other.lastError();
        }));
        b->start();
        QThread::msleep(400); // far below the 5 s wait for a lock
        QVERIFY(!b->isFinished());
        // Committing releases the lock; the second desk must then see 0001 taken and save 0002.
        QVERIFY(tx.commit());
    }
    // The long wait covers the second desk's lock wait and its save.
    QVERIFY(b->wait(30000));
    QVERIFY2(bNo > 0, qPrintable(bError));
    QStringList codes;
    for (const CashAccount &c : a.list())
        codes << c.code + c.name;
    QCOMPARE(codes, (QStringList{QStringLiteral("0001회비"), QStringLiteral("0002전기료")}));
}

// Another desk holds the file and lets go just as the wait ends: the command must report the
// lock and must not have written anything on its own, or the retry would write it twice.
void TstCashBook::lockedFileWritesNothing_data()
{
    QTest::addColumn<QString>("command");
    for (const char *c : {"add", "update", "remove", "deletePeriod", "recompute", "addAccount", "editAccount",
                          "removeAccount"})
        QTest::newRow(c) << c;
}

void TstCashBook::lockedFileWritesNothing()
{
    QFETCH(QString, command);
    TestHome home;
    Database &db = home.db();
    const qint64 a = entry(db, "2015-03-01", "0001", "회비", 1000, 0);
    entry(db, "2015-03-02", "0002", "전기료", 0, 300);
    QVERIFY(db.exec("UPDATE Account SET Janpay = 0")); // stale, so a recompute would write
    account(db, "0001", "회비", "수입");
    const qint64 accountNo = CashAccounts(db).list().first().no;
    const QStringList before = contents(db);

    ScriptedPrompter prompter;
    prompter.answers << true;
    CashBook book(db);
    CashAccounts accounts(db);
    CashEntry edited = book.entry(a);
    edited.inpay = 5000;
    // This is a copy of the edited entry with num 0, so add would create a new row.
    CashEntry added = edited;
    added.num = 0;
    bool ok = true;
    QString error;
    {
        // Another desk holds the file for the whole command, so every command has to give up with
        // the busy error.
        LockedFile other(db, true);
        QVERIFY(other.held());
        if (command == "add")
            ok = book.add(added) > 0;
        else if (command == "update")
            ok = book.update(edited);
        else if (command == "remove")
            ok = book.remove(a);
        else if (command == "deletePeriod")
            ok = book.deletePeriod("2015-03-01", "2015-03-31");
        else if (command == "recompute")
            ok = book.recompute();
        else if (command == "addAccount")
            ok = accounts.save({0, "0002", "전기료", "지출"}) > 0;
        else if (command == "editAccount")
            ok = accounts.save({accountNo, "0001", "회원비", "수입"}) > 0;
        else
            ok = accounts.remove(accountNo);
        // The three account commands report through CashAccounts, and the rest through CashBook.
        error = command.endsWith("Account") ? accounts.lastError() : book.lastError();
    }
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(DataText::Busy), qPrintable(error));
    // Comparing every row of Account and GAEJUNG before and after shows that nothing was written.
    QCOMPARE(contents(db), before);
}

// Entries that no desk means are refused by the rule itself, as added and as edited.
void TstCashBook::entryRefused_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("in");
    QTest::addColumn<QString>("message");
    QTest::newRow("no-such-day") << "2023-02-30" << 1000.0 << CashText::BadDate;
    QTest::newRow("signs-in-date") << "2023-+2-+8" << 1000.0 << CashText::BadDate;
    QTest::newRow("empty-date") << "" << 1000.0 << CashText::BadDate;
    QTest::newRow("decimals") << "2015-03-01" << 0.5 << CashText::NotAmount;
    QTest::newRow("twenty-digits") << "2015-03-01" << 12345678901234567890.0 << CashText::NotAmount;
    QTest::newRow("beyond-limit-out") << "2015-03-01" << -10000000000.0 << CashText::NotAmount;
}

void TstCashBook::entryRefused()
{
    QFETCH(QString, date);
    QFETCH(double, in);
    QFETCH(QString, message);
    TestHome home;
    const qint64 kept = entry(home.db(), "2015-03-01", "0001", "회비", 1000, 0);
    const QStringList before = contents(home.db());
    CashBook book(home.db());
    // Each case is tried once as an add, which must return -1, and once as an update of the kept
    // entry. Both must give the same message and leave every row as it was.
    CashEntry e = book.entry(kept);
    e.date = date;
    e.inpay = in;
    e.num = 0;
    QCOMPARE(book.add(e), qint64(-1));
    QCOMPARE(book.lastError(), message);
    e.num = kept;
    QVERIFY(!book.update(e));
    QCOMPARE(book.lastError(), message);
    QCOMPARE(contents(home.db()), before);
}

QTEST_MAIN(TstCashBook)
#include "tst_cashbook.moc"
