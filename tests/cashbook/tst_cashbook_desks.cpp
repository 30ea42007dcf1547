// Two desks on one cash book: desk A acts on an entry or category as its screen read it, desk B
// changed or deleted it meanwhile. A is refused rather than writing over B; what B did to
// something else (another entry, the other field of a category) goes through.
#include "CashFixture.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TableRows.h"
#include "TestHome.h"

#include "cashbook/CashListModel.h"
#include "cashbook/CashText.h"
#include "cashbook/ui/TFrmAccount.h"
#include "cashbook/ui/TFrmAccountInput.h"
#include "cashbook/ui/TFrmGaejung.h"
#include "core/Clock.h"
#include "datastore/RowCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

using namespace CashFixture;

namespace {

QStringList contents(Database &db) { return tableRows(db, {QStringLiteral("Account"), QStringLiteral("GAEJUNG")}); }

// Desk B answers its questions with Yes through the test's prompter; what it asked is not
// left among what desk A was shown.
class DeskBAnswers
{
public:
    explicit DeskBAnswers(ScriptedPrompter &p) : m_p(p), m_seen(p.shown.size()), m_queued(p.answers) { p.answers = {true}; }
    ~DeskBAnswers()
    {
        m_p.answers = m_queued;
        while (m_p.shown.size() > m_seen) {
            m_p.shown.removeLast();
            m_p.kinds.removeLast();
        }
    }

private:
    ScriptedPrompter &m_p;
    qsizetype m_seen;
    QList<bool> m_queued;
};

// What desk B does to entry `target` (or, for "earlier", to the entry before it).
void deskB(const TestHome &home, ScriptedPrompter &p, const QString &what, qint64 target, qint64 earlier)
{
    const std::unique_ptr<Database> b = home.secondDesk();
    QVERIFY(b->isOpen());
    CashBook book(*b);
    CashEntry e = book.entry(what == QLatin1String("earlier") ? earlier : target);
    if (what == QLatin1String("delete")) {
        DeskBAnswers yes(p);
        QVERIFY(book.remove(target, e));
        return;
    }
    if (what == QLatin1String("amount"))
        e.outpay = 500;
    else if (what == QLatin1String("text"))
        e.text = QStringLiteral("B가 고친 내용");
    else if (what == QLatin1String("date"))
        e.date = QStringLiteral("2015-03-03");
    else
        e.inpay = 2000; // the earlier entry: only the balance of the target moves
    QVERIFY(book.update(e, book.entry(e.num)));
}

void removeOnDeskB(const TestHome &home, ScriptedPrompter &p, qint64 categoryNo)
{
    const std::unique_ptr<Database> b = home.secondDesk();
    QVERIFY(b->isOpen());
    DeskBAnswers yes(p);
    QVERIFY(CashAccounts(*b).remove(categoryNo));
}

} // namespace

class TstCashBookDesks : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 4), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // The rules: an edit or delete of an entry another desk changed or deleted is refused and
    // writes nothing; a balance moved by another entry is no change of this one.
    void staleEntryRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("refused");
        for (const char *command : {"update", "remove"}) {
            for (const char *other : {"amount", "text", "date", "delete"})
                QTest::addRow("%s after B's %s", command, other) << command << other << true;
            QTest::addRow("%s after B's earlier entry", command) << command << "earlier" << false;
        }
    }
    void staleEntryRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, other);
        QFETCH(bool, refused);
        TestHome home;
        Database &a = home.db();
        const qint64 e1 = entry(a, "2015-03-01", "0001", "회비", 1000, 0);
        const qint64 e2 = entry(a, "2015-03-02", "0003", "전기료", 0, 300);
        CashBook book(a);
        QVERIFY(book.recompute());
        const CashEntry shown = book.entry(e2); // desk A's screen

        ScriptedPrompter prompter;
        deskB(home, prompter, other, e2, e1);
        const QStringList afterB = contents(a);

        prompter.answers << true;
        CashEntry mine = shown;
        mine.text = QStringLiteral("A가 고친 내용");
        const bool ok = command == QLatin1String("update") ? book.update(mine, shown) : book.remove(e2, shown);
        if (refused) {
            QVERIFY(!ok);
            QCOMPARE(book.lastError(), RowCheck::ChangedRefusal);
            QVERIFY(book.refusedAsChanged());
            QCOMPARE(contents(a), afterB);
            return;
        }
        QVERIFY2(ok, qPrintable(book.lastError()));
        if (command == QLatin1String("update")) {
            QCOMPARE(book.entry(e2).text, mine.text);
            QCOMPARE(balanceOf(a, e2), 1700.0); // B's 2000 in, A's 300 out
        } else {
            QCOMPARE(count(a), 1);
            QCOMPARE(lastBalance(a), 2000.0);
        }
    }

    // Categories: an edit writes only what was changed on its screen, so B's change of the other
    // field stays; a category B deleted is neither written nor made again; a delete of a
    // category B changed is refused.
    void staleCategory_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("name");  // stored afterwards ("" : no row)
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("rename after B's kind") << "rename" << "kind" << "회원비" << "지출" << false;
        QTest::newRow("kind after B's rename") << "kind" << "rename" << "B의 회비" << "지출" << false;
        QTest::newRow("rename after B's delete") << "rename" << "delete" << "" << "" << true;
        QTest::newRow("remove after B's rename") << "remove" << "rename" << "B의 회비" << "수입" << true;
        QTest::newRow("remove after B's kind") << "remove" << "kind" << "회비" << "지출" << true;
        QTest::newRow("remove after B's delete") << "remove" << "delete" << "" << "" << true;
    }
    void staleCategory()
    {
        QFETCH(QString, command);
        QFETCH(QString, other);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        TestHome home;
        Database &a = home.db();
        account(a, "0001", "회비", "수입");
        CashAccounts accounts(a);
        const CashAccount shown = accounts.list().first();
        ScriptedPrompter prompter;
        {
            const std::unique_ptr<Database> b = home.secondDesk();
            QVERIFY(b->isOpen());
            CashAccounts theirs(*b);
            DeskBAnswers yes(prompter);
            CashAccount c = shown;
            if (other == QLatin1String("delete"))
                QVERIFY(theirs.remove(c.no, c));
            else {
                (other == QLatin1String("kind") ? c.kind : c.name) = other == QLatin1String("kind") ? "지출" : "B의 회비";
                QVERIFY(theirs.save(c, shown) > 0);
            }
        }
        prompter.answers << true;
        CashAccount mine = shown;
        bool ok;
        if (command == QLatin1String("remove")) {
            ok = accounts.remove(shown.no, shown);
        } else {
            (command == QLatin1String("kind") ? mine.kind : mine.name) = command == QLatin1String("kind") ? "지출" : "회원비";
            ok = accounts.save(mine, shown) > 0;
        }
        QCOMPARE(ok, !refused);
        if (refused) {
            QCOMPARE(accounts.lastError(), RowCheck::ChangedRefusal);
            QVERIFY(accounts.refusedAsChanged());
        }
        const QList<CashAccount> after = accounts.list();
        if (name.isEmpty()) {
            QVERIFY(after.isEmpty());
            return;
        }
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().name, name);
        QCOMPARE(after.first().kind, kind);
    }

    // The screens, by keys: the edit dialog of an entry B changed meanwhile shows the refusal
    // on F9 and closes, and the list then shows B's entry; Delete on a list row B changed is
    // refused the same way.
    void screensRefuseAnEntryChangedMeanwhile()
    {
        TestHome home;
        Database &a = home.db();
        account(a, "0001", "회비", "수입");
        entry(a, "2015-03-02", "0001", "회비", 1000, 0);
        const qint64 e2 = entry(a, "2015-03-03", "0001", "회비", 2000, 0);
        QVERIFY(CashBook(a).recompute());
        ScriptedPrompter prompter;
        TFrmAccount frm(a);
        frm.show();
        QApplication::setActiveWindow(&frm);
        frm.grid->setFocus();
        frm.grid->selectRow(frm.model->rowOfNum(e2));
        bool ran = false;
        frm.runDialog = [&](QDialog &d) {
            auto &dlg = static_cast<TFrmAccountInput &>(d);
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            dlg.edtText->setFocus();
            dlg.edtText->selectAll();
            KeyInput::type(dlg.edtText, QStringLiteral("A의 메모"));
            deskB(home, prompter, QStringLiteral("amount"), e2, 0);
            QTest::keyClick(dlg.edtText, Qt::Key_F9);
            ran = true;
            return d.result();
        };
        QTest::keyClick(frm.grid, Qt::Key_Return);
        QVERIFY(ran);
        QCOMPARE(prompter.shown, QStringList{RowCheck::ChangedRefusal});
        QCOMPARE(prompter.kinds.last(), Prompter::Kind::Error);
        CashEntry stored = CashBook(a).entry(e2);
        QCOMPARE(stored.outpay, 500.0);
        QCOMPARE(stored.text, QStringLiteral("회비 내역"));
        QCOMPARE(frm.model->entry(frm.model->rowOfNum(e2)).outpay, 500.0);

        // The list now holds B's entry; B changes it again and A's Delete is refused.
        deskB(home, prompter, QStringLiteral("text"), e2, 0);
        prompter.clear();
        prompter.answers << true;
        frm.grid->selectRow(frm.model->rowOfNum(e2));
        QTest::keyClick(frm.grid, Qt::Key_Delete);
        QCOMPARE(prompter.shown, (QStringList{CashText::AskDeleteEntry, RowCheck::ChangedRefusal}));
        QCOMPARE(count(a), 2);
        QCOMPARE(frm.model->entry(frm.model->rowOfNum(e2)).text, QStringLiteral("B가 고친 내용"));

        // Read again, the same Delete goes through.
        prompter.answers << true;
        frm.grid->selectRow(frm.model->rowOfNum(e2));
        QTest::keyClick(frm.grid, Qt::Key_Delete);
        QCOMPARE(count(a), 1);
        QCOMPARE(lastBalance(a), 1000.0);
    }

    // The category screen: an edit typed while B deleted the category is refused and the list
    // drops it; nothing is made again.
    void categoryScreenRefusesADeletedCategory()
    {
        TestHome home;
        Database &a = home.db();
        account(a, "0001", "회비", "수입");
        account(a, "0002", "전기료", "지출");
        ScriptedPrompter prompter;
        TFrmGaejung frm(a);
        frm.show();
        QApplication::setActiveWindow(&frm);
        frm.grid->setFocus();
        frm.grid->setCurrentCell(1, 0);
        frm.runInput = [&](TFrmGaejungInput &dlg) {
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            dlg.edtName->selectAll();
            KeyInput::type(dlg.edtName, QStringLiteral("전기요금"));
            removeOnDeskB(home, prompter, dlg.account().no);
            QTest::keyClick(dlg.edtName, Qt::Key_Return); // to the kind
            QTest::keyClick(dlg.cbKind, Qt::Key_Return);  // confirms
            return dlg.result() == QDialog::Accepted;
        };
        QTest::keyClick(frm.grid, Qt::Key_Return);
        QCOMPARE(prompter.shown, QStringList{RowCheck::ChangedRefusal});
        QCOMPARE(frm.grid->rowCount(), 1);
        QCOMPARE(CashAccounts(a).list().size(), 1);
        QCOMPARE(CashAccounts(a).list().first().name, QStringLiteral("회비"));
    }
};

QTEST_MAIN(TstCashBookDesks)
#include "tst_cashbook_desks.moc"
