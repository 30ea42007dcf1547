#include "SalesFixture.h"

#include "KeyInput.h"
#include "RacingPrompter.h"
#include "ScriptedPrompter.h"

#include "maintenance/IntegrityCheck.h"
#include "members/MemberNumber.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"
#include "members/ui/TFrmGoInput.h"
#include "sales/BasicItems.h"
#include "sales/Catalogue.h"
#include "sales/MemberAccount.h"
#include "sales/MemberSales.h"
#include "visits/CheckIn.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Several desks on one club store: each desk is its own connection, the others run on their
// own threads. A command on a member another desk holds waits for it; what both did is there
// afterwards, with every member's totals equal to the sums of their rows.
namespace {

const QString Day = QStringLiteral("2015-05-15");

GoodsSaleForm goods(int amount, int paid)
{
    GoodsSaleForm f;
    f.gdate = Day;
    f.sangCode = QStringLiteral("0001");
    f.sangPumName = QStringLiteral("단백질 음료");
    f.danga = QString::number(amount);
    f.inPay = QString::number(paid);
    return f;
}

// Another desk: its own connection to the same store, on its own thread, running one body.
class OtherDesk
{
public:
    OtherDesk(const TestHome &home, std::function<void(Database &)> body)
    {
        m_thread.reset(QThread::create([this, &home, body = std::move(body)] {
            {
                const std::unique_ptr<Database> db = home.secondDesk();
                if (db->isOpen())
                    body(*db);
                else
                    m_openError = db->lastError();
            }
            m_done = true;
        }));
        m_thread->start();
    }
    ~OtherDesk() { m_thread->wait(); }
    bool done() const { return m_done; }
    bool finish() { return m_thread->wait(30000) && m_openError.isEmpty(); }
    QString openError() const { return m_openError; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_done{false};
    QString m_openError;
};

// Long enough for a desk that does not wait to be done; far below the 5 s busy wait.
void settle() { QThread::msleep(400); }

QStringList findings(Database &db)
{
    const IntegrityCheck::Result r = IntegrityCheck::run(db);
    return r.failure.isEmpty() ? r.findings : QStringList{r.failure};
}

// A coupon member whose uses come from a coupon row, as the member check expects them.
QString couponMember(Database &db, const QString &gono, double uses)
{
    addMember(db, gono, QStringLiteral("쿠폰회원"));
    CouponSaleForm f;
    f.gdate = Day;
    f.sangPumName = QStringLiteral("쿠폰");
    f.outPay = QStringLiteral("0");
    f.cnt = QString::number(uses);
    QString error;
    if (!MemberSales::saveCoupon(db, gono, f, error))
        qWarning("coupon not sold: %s", qPrintable(error));
    return gono;
}

int visitsOf(Database &db, const QString &gono)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Visit WHERE Gono = ?"), {gono}).toInt();
}


} // namespace

class TestDesks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        pinClock("2015-05-15T14:07:30");
    }
    void cleanup() { Clock::setFixed({}); }

    // Desk A has loaded the member for a sale and not written yet; desk B's sale to the same
    // member waits until A commits, then adds to A's totals instead of writing over them.
    void saleWaitsForTheDeskHoldingTheMember()
    {
        TestHome home;
        Database &a = home.db();
        const QString gono = addMember(a, QStringLiteral("0001"), QStringLiteral("일반회원"));
        QString bError;
        bool bOk = false;
        std::unique_ptr<OtherDesk> b;
        {
            Transaction tx(a);
            QVERIFY(tx.ok());
            std::optional<MemberAccount> m = MemberAccount::load(a, gono);
            QVERIFY(m);
            b = std::make_unique<OtherDesk>(home, [&](Database &db) {
                bOk = MemberSales::saveGoods(db, gono, goods(30000, 20000), bError);
            });
            settle();
            QVERIFY2(!b->done(), "desk B sold to a member desk A holds");
            // A's sale, written from what it loaded: 10,000 charged, nothing paid.
            m->outPay += 10000;
            m->miPay += 10000;
            QVERIFY(a.insert(QStringLiteral("Inout"),
                             {{QStringLiteral("Gjong"), QStringLiteral("매출")}, {QStringLiteral("Gono"), gono},
                              {QStringLiteral("GDate"), Day}, {QStringLiteral("OutPay"), 10000},
                              {QStringLiteral("InPay"), 0}, {QStringLiteral("MiPay"), 10000},
                              {QStringLiteral("Point"), 0}, {QStringLiteral("PayGubun"), QStringLiteral("현금")}})
                    > 0);
            QVERIFY(m->save(a));
            QVERIFY(tx.commit());
        }
        QVERIFY2(b->finish(), qPrintable(b->openError()));
        QVERIFY2(bOk, qPrintable(bError));
        const Totals t = Totals::of(a, gono);
        QCOMPARE(t.outPay, 40000.0);
        QCOMPARE(t.miPay, 20000.0);
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // Two desks take back the same row at once: the second waits for the first, then finds the
    // row gone, so the member's totals fall once.
    void twoReversalsOfOneRowTakeItBackOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("goods sale") << QStringLiteral("goods");
        QTest::newRow("coupon visit") << QStringLiteral("visit");
    }
    void twoReversalsOfOneRowTakeItBackOnce()
    {
        QFETCH(QString, kind);
        TestHome home;
        Database &a = home.db();
        const QString gono = couponMember(a, QStringLiteral("0001"), 10);
        qint64 no = 0;
        // 1: took the row back, 0: found it gone, -1: failed.
        std::function<int(Database &)> reverse;
        if (kind == QLatin1String("goods")) {
            QString error;
            QVERIFY2(MemberSales::saveGoods(a, gono, goods(30000, 20000), error, &no), qPrintable(error));
            reverse = [no](Database &db) {
                QString error;
                return MemberSales::removeInout(db, no, error) ? 1 : error.isEmpty() ? 0 : -1;
            };
        } else {
            QVERIFY(CheckIn::run(a, CheckIn::Kind::Coupon, gono).recorded);
            no = a.scalar(QStringLiteral("SELECT No FROM Visit WHERE Gono = ?"), {gono}).toLongLong();
            reverse = [no](Database &db) {
                const MemberStore::Result r = MemberStore::deleteVisit(db, no);
                return !r.ok ? -1 : r.no >= 0 ? 1 : 0;
            };
        }
        QVERIFY(no > 0);
        int bResult = -2;
        std::unique_ptr<OtherDesk> b;
        {
            Transaction tx(a);
            QVERIFY(tx.ok());
            QCOMPARE(reverse(a), 1);
            b = std::make_unique<OtherDesk>(home, [&](Database &db) { bResult = reverse(db); });
            settle();
            QVERIFY2(!b->done(), "desk B took back a row desk A was taking back");
            QVERIFY(tx.commit());
        }
        QVERIFY2(b->finish(), qPrintable(b->openError()));
        QCOMPARE(bResult, 0);
        const Totals t = Totals::of(a, gono);
        QCOMPARE(t.outPay, 0.0);
        QCOMPARE(t.miPay, 0.0);
        QCOMPARE(t.janCount, 10.0);
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // Both desks scan the same member's card at once: one visit, the other desk says "already".
    void twoCheckInsAtOnceRecordOneVisit()
    {
        TestHome home;
        Database &a = home.db();
        QVERIFY(a.exec(QStringLiteral("UPDATE Setup SET PrinterUse = 0")));
        const QString gono = couponMember(a, QStringLiteral("0001"), 10);
        CheckIn::Result second;
        std::unique_ptr<OtherDesk> b;
        {
            Transaction tx(a);
            const CheckIn::Result first = CheckIn::run(a, CheckIn::Kind::Coupon, gono);
            QVERIFY2(first.recorded, qPrintable(first.error));
            b = std::make_unique<OtherDesk>(home, [&](Database &db) {
                second = CheckIn::run(db, CheckIn::Kind::Coupon, gono);
            });
            settle();
            QVERIFY(tx.commit());
        }
        QVERIFY2(b->finish(), qPrintable(b->openError()));
        QVERIFY(second.found);
        QVERIFY(!second.recorded);
        QCOMPARE(second.outcome.sound, CheckIn::Sound::AlreadyToday);
        QCOMPARE(visitsOf(a, gono), 1);
        const Totals t = Totals::of(a, gono);
        QCOMPARE(t.janCount, 9.0);
        QCOMPARE(a.scalar(QStringLiteral("SELECT Incount FROM Gomast WHERE Gono = ?"), {gono}).toDouble(), 1.0);
    }

    // Two desks open "신규" at once and both are offered the same number: the one that saves
    // second is told the number is taken, never stored under it.
    void twoNewMembersNeverShareANumber()
    {
        TestHome home;
        Database &a = home.db();
        const QString offered = MemberNumber::next(a, 6).number;
        QCOMPARE(offered, QStringLiteral("000001"));
        MemberStore::Result second;
        std::unique_ptr<OtherDesk> b;
        {
            Transaction tx(a);
            QVERIFY(MemberStore::save(a, MemberStore::newRecord(offered, QStringLiteral("김하나"))).ok);
            b = std::make_unique<OtherDesk>(home, [&](Database &db) {
                second = MemberStore::save(db, MemberStore::newRecord(offered, QStringLiteral("이두리")));
            });
            settle();
            QVERIFY(tx.commit());
        }
        QVERIFY2(b->finish(), qPrintable(b->openError()));
        QVERIFY(!second.ok);
        QCOMPARE(second.error, MemberText::NumberInUse);
        QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Gono = ?"), {offered}).toInt(), 1);
        QCOMPARE(MemberNumber::next(a, 6).number, QStringLiteral("000002"));
    }

    // Two desks add goods at once: each new row gets its own code.
    void twoCatalogueAddsGetTwoCodes()
    {
        TestHome home;
        Database &a = home.db();
        const Catalogue::Info &goodsInfo = Catalogue::info(Catalogue::Kind::Goods);
        qint64 bRow = -1;
        QString aError, bError;
        std::unique_ptr<OtherDesk> b;
        qint64 aRow = -1;
        {
            Transaction tx(a);
            aRow = Catalogue::save(a, Catalogue::Kind::Goods, -1,
                                   {{goodsInfo.nameField, QStringLiteral("수건")}, {QStringLiteral("Pay"), QStringLiteral("1000")}},
                                   &aError);
            QVERIFY2(aRow > 0, qPrintable(aError));
            b = std::make_unique<OtherDesk>(home, [&](Database &db) {
                bRow = Catalogue::save(db, Catalogue::Kind::Goods, -1,
                                       {{goodsInfo.nameField, QStringLiteral("음료")}, {QStringLiteral("Pay"), QStringLiteral("2000")}},
                                       &bError);
            });
            settle();
            QVERIFY(tx.commit());
        }
        QVERIFY2(b->finish(), qPrintable(b->openError()));
        QVERIFY2(bRow > 0, qPrintable(bError));
        QSqlQuery q = a.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY No").arg(goodsInfo.codeField, goodsInfo.table));
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        QCOMPARE(codes, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    }

    // A basic list's new row takes its code when it is written, not before the name is asked:
    // another desk (or window) may add one while the prompt is open.
    void basicItemCodeIsTakenAfterThePrompt()
    {
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        Database &b = *deskB;
        RacingPrompter prompter;
        prompter.inputs = {QStringLiteral("요가"), QStringLiteral("필라테스")};
        prompter.whileAsking = [&] { QVERIFY(BasicItems::add(b, BasicItems::List::Gubun) > 0); };
        QVERIFY(BasicItems::add(a, BasicItems::List::Gubun) > 0);
        QSqlQuery q = a.select(QStringLiteral("SELECT GubunCode, Gubun FROM Gubun ORDER BY No"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        QCOMPARE(rows, (QStringList{QStringLiteral("0001 요가"), QStringLiteral("0002 필라테스")}));
    }

    // The member form was opened before another desk's sale and saved after it: the sale's
    // totals stay. A total typed over in the form moves by what was typed.
    void memberFormKeepsAnotherDesksSale_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("outPay");
        QTest::addColumn<double>("miPay");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rowsAddUp"); // a hand-typed total stands apart from the rows
        // Loaded: OutPay 50,000, MiPay 5,000; the other desk sells 30,000 with 10,000 unpaid.
        QTest::newRow("name changed") << "Name" << "홍길순" << 80000.0 << 15000.0 << "홍길순" << true;
        QTest::newRow("arrears typed down by 5,000") << "MiPay" << "0" << 80000.0 << 10000.0 << "홍길동" << false;
    }
    void memberFormKeepsAnotherDesksSale()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TestHome home;
        Database &a = home.db();
        const QString gono = addMember(a, QStringLiteral("0001"), QStringLiteral("일반회원"));
        // The opening totals come from a sale of its own, so the store starts sound.
        QString error;
        QVERIFY2(MemberSales::saveGoods(a, gono, goods(50000, 45000), error), qPrintable(error));
        const qint64 no = MemberStore::noOfGono(a, gono);
        TFrmGoInput form(MemberStore::load(a, no));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QString bError;
        bool bOk = false;
        OtherDesk b(home, [&](Database &db) { bOk = MemberSales::saveGoods(db, gono, goods(30000, 20000), bError); });
        QVERIFY2(b.finish(), qPrintable(b.openError()));
        QVERIFY2(bOk, qPrintable(bError));

        QLineEdit *edit = form.edit(field);
        QVERIFY(edit);
        edit->selectAll();
        edit->del();
        KeyInput::type(edit, typed);
        ScriptedPrompter prompter;
        form.btnOkClick();
        QVERIFY2(form.saved(), qPrintable(prompter.last()));

        const Totals t = Totals::of(a, gono);
        QTEST(t.outPay, "outPay");
        QTEST(t.miPay, "miPay");
        QTEST(MemberStore::load(a, no).value(QStringLiteral("Name")).toString(), "name");
        QFETCH(bool, rowsAddUp);
        if (rowsAddUp)
            QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // Four desks check in and sell to the same twenty members for a while: every visit is
    // recorded once, every member's totals equal the sums of their rows, no two members share
    // a number. A desk may be told to try again (busy); nothing is left half done.
    void fourDesksOnTwentyMembers()
    {
        TestHome home;
        Database &main = home.db();
        QVERIFY(main.exec(QStringLiteral("UPDATE Setup SET PrinterUse = 0, CashRate = 5")));
        QStringList members;
        for (int i = 1; i <= 20; ++i)
            members << couponMember(main, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), 100);

        struct Tally {
            int sales = 0, payments = 0, visits = 0, refusedVisits = 0, newMembers = 0, takenNumbers = 0, busy = 0;
            QStringList failures;
        };
        const int Desks = 4, OpsPerDesk = 120;
        std::vector<Tally> tallies(Desks);
        std::vector<std::unique_ptr<OtherDesk>> desks;
        for (int d = 0; d < Desks; ++d) {
            desks.push_back(std::make_unique<OtherDesk>(home, [&, d](Database &db) {
                QRandomGenerator rng(quint32(1000 + d));
                Tally &t = tallies[size_t(d)];
                auto note = [&](bool ok, const QString &error, int &counter) {
                    if (ok)
                        ++counter;
                    else if (db.lastErrorWasBusy() || error.contains(DataText::Busy.left(20)))
                        ++t.busy;
                    else
                        t.failures << error;
                };
                for (int op = 0; op < OpsPerDesk; ++op) {
                    const QString gono = members[int(rng.bounded(members.size()))];
                    const int pick = int(rng.bounded(100));
                    QString error;
                    if (pick < 40) {
                        const CheckIn::Result r = CheckIn::run(db, CheckIn::Kind::Coupon, gono);
                        if (r.recorded)
                            ++t.visits;
                        else if (r.found && r.error.isEmpty() && r.outcome.sound == CheckIn::Sound::AlreadyToday)
                            ++t.refusedVisits;
                        else
                            note(false, r.error, t.visits);
                    } else if (pick < 75) {
                        const int amount = 1000 * int(3 + rng.bounded(28));
                        const bool ok = MemberSales::saveGoods(db, gono, goods(amount, amount - 1000 * int(rng.bounded(3))), error);
                        note(ok, error, t.sales);
                    } else if (pick < 90) {
                        PaymentForm f;
                        f.gdate = Day;
                        f.sangPumName = QStringLiteral("미수 정리");
                        f.inPay = QStringLiteral("1000");
                        const bool ok = MemberSales::savePayment(db, gono, f, error);
                        note(ok, error, t.payments);
                    } else {
                        const QString number = MemberNumber::next(db, 6).number;
                        if (number.isEmpty()) { // the read gave up while others committed
                            ++t.busy;
                            continue;
                        }
                        const MemberStore::Result r = MemberStore::save(db, MemberStore::newRecord(number, QStringLiteral("새회원")));
                        if (!r.ok && r.error == MemberText::NumberInUse)
                            ++t.takenNumbers; // another desk saved the number it was offered first
                        else
                            note(r.ok, r.error, t.newMembers);
                    }
                }
            }));
        }
        Tally sum;
        for (int d = 0; d < Desks; ++d) {
            QVERIFY2(desks[size_t(d)]->finish(), qPrintable(desks[size_t(d)]->openError()));
            const Tally &t = tallies[size_t(d)];
            QVERIFY2(t.failures.isEmpty(), qPrintable(t.failures.join(QLatin1Char('\n'))));
            sum.sales += t.sales;
            sum.payments += t.payments;
            sum.visits += t.visits;
            sum.refusedVisits += t.refusedVisits;
            sum.newMembers += t.newMembers;
            sum.takenNumbers += t.takenNumbers;
            sum.busy += t.busy;
        }
        qInfo("%d desks x %d commands: %d sales, %d payments, %d visits (%d refused as already today), "
              "%d new members (%d offered a number just taken), %d busy",
              Desks, OpsPerDesk, sum.sales, sum.payments, sum.visits, sum.refusedVisits, sum.newMembers,
              sum.takenNumbers, sum.busy);

        QCOMPARE(rows(main, QStringLiteral("Inout")), sum.sales + sum.payments);
        QCOMPARE(rows(main, QStringLiteral("Visit")), sum.visits);
        QCOMPARE(rows(main, QStringLiteral("Gomast")), 20 + sum.newMembers);
        for (const QString &gono : std::as_const(members)) {
            const int visits = visitsOf(main, gono);
            QVERIFY2(visits <= 1, qPrintable(gono));
            QCOMPARE(main.scalar(QStringLiteral("SELECT Incount FROM Gomast WHERE Gono = ?"), {gono}).toDouble(), double(visits));
            QCOMPARE(Totals::of(main, gono).janCount, 100.0 - visits);
        }
        QCOMPARE(main.scalar(QStringLiteral("SELECT count(*) FROM (SELECT Gono FROM Gomast GROUP BY Gono "
                                            "HAVING count(*) > 1) AS d")).toInt(), 0);
        QCOMPARE(findings(main).join(QLatin1Char('\n')), QString());
    }
};

QTEST_MAIN(TestDesks)
#include "tst_desks.moc"
