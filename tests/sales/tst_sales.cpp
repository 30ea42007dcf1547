/*
 * Drives MemberSales directly against a throwaway TestHome database with the clock pinned. Each
 * test checks the Inout or Inout3 row a save writes, reads the member's totals back through
 * Totals::of, and verifies that removing the row restores those totals exactly. Data-driven cases
 * cover goods sales by pay kind and partial payment, payments against what is owed, and coupon
 * sales. Other cases check that refused input and an injected member-update failure write nothing
 * at all. Each test builds its own TestHome, so only the fixed clock is shared, set by init and
 * cleared by cleanup.
 */
#include "SalesFixture.h"

#include "sales/MemberSales.h"
#include "sales/SalesText.h"

#include <QSqlQuery>

// Goods sales, coupons and payments: the rows written, the member's totals and points, the
// exact reversal on delete, refusals, and atomicity.
class TestSales : public QObject
{
    Q_OBJECT

    static GoodsSaleForm goods(const QString &danga, const QString &su, const QString &paid, const QString &kind)
    {
        // Only price, quantity, paid amount and pay kind vary between cases; the date matches the
        // pinned clock's day, so GMonth and GWeek can be checked as fixed strings.
        GoodsSaleForm f;
        f.gdate = QStringLiteral("2015-05-15");
        f.sangCode = QStringLiteral("0001");
        f.sangPumName = QStringLiteral("단백질 음료");
        f.danga = danga;
        f.su = su;
        f.inPay = paid;
        f.payGubun = kind;
        return f;
    }
    // The date is the day after the pinned clock, which lets payment() tell the form's date from
    // the clock's: GWeek follows the form, while the member's lastDate stays on the clock's day.
    static PaymentForm payment(const QString &amount, const QString &kind)
    {
        PaymentForm f;
        f.gdate = QStringLiteral("2015-05-16");
        f.sangPumName = QStringLiteral("미수 정리");
        f.inPay = amount;
        f.payGubun = kind;
        return f;
    }
    // Coupon forms carry only an amount and a visit count; couponSaleAndDelete expects no
    // outstanding balance from them.
    static CouponSaleForm coupon(const QString &amount, const QString &visits)
    {
        CouponSaleForm f;
        f.gdate = QStringLiteral("2015-05-15");
        f.sangPumName = QStringLiteral("10회권");
        f.outPay = amount;
        f.cnt = visits;
        return f;
    }

private slots:
    // Pinned to a Friday afternoon; saved rows must carry 14:07, with the seconds dropped.
    void init() { pinClock("2015-05-15T14:07:30"); }
    // An empty value clears the fixed time so nothing after this test sees the pinned clock.
    void cleanup() { Clock::setFixed({}); }

    // With rates 5 and 2.5 set, the expected points are 5 percent of what is paid in cash and 2.5
    // percent of what is paid by card, reckoned on the paid amount, not the charge: partly paid
    // charges 30,000 but earns 1,000 on the 20,000 paid and owes 10,000. Paying with points spends
    // them one for one, and the balance may go below zero, so 3,000 less 5,000 gives -5,000 points
    // and a -2,000 bonus.
    void goodsSale_data()
    {
        QTest::addColumn<QString>("danga");
        QTest::addColumn<QString>("su");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("bonusBefore");
        QTest::addColumn<double>("point");
        QTest::addColumn<double>("owed");
        QTest::newRow("cash, two items") << "15,000" << "2" << "30,000" << "현금" << 0.0 << 1500.0 << 0.0;
        QTest::newRow("card") << "10000" << "1" << "10000" << "신용카드" << 0.0 << 250.0 << 0.0;
        QTest::newRow("partly paid") << "30,000" << "1" << "20,000" << "현금" << 0.0 << 1000.0 << 10000.0;
        QTest::newRow("points below balance") << "5,000" << "1" << "5,000" << "적립금" << 3000.0 << -5000.0 << 0.0;
        QTest::newRow("nothing paid") << "7,000" << "3" << "0" << "신용카드" << 0.0 << 0.0 << 21000.0;
    }
    void goodsSale()
    {
        QFETCH(QString, danga);
        QFETCH(QString, su);
        QFETCH(QString, paid);
        QFETCH(QString, kind);
        QFETCH(double, bonusBefore);
        QFETCH(double, point);
        QFETCH(double, owed);
        TestHome home;
        setRates(home.db(), 5, 2.5);
        // bonusBefore seeds the member's points so the points case starts from 3,000.
        const QString gono = addMember(home.db(), "100", SalesText::General, 1000, 100, bonusBefore);
        const Totals before = Totals::of(home.db(), gono);
        QString error;
        qint64 no = 0;
        // The new row's No comes back through the last argument and is used to read the row and
        // later delete it.
        QVERIFY2(MemberSales::saveGoods(home.db(), gono, goods(danga, su, paid, kind), error, &no), qPrintable(error));

        QSqlQuery q = home.db().select("SELECT Gjong, GDate, GMonth, GWeek, GTime, Name, OutPay, InPay, MiPay, Point, "
                                       "PayGubun, Danga, su FROM Inout WHERE No = ?", {no});
        QVERIFY(q.next());
        const double charged = q.value(6).toDouble();
        // OutPay is stored as the parsed numbers multiplied: 15,000 and 2 give 30,000, with the
        // thousands separators gone.
        QCOMPARE(charged, q.value(11).toDouble() * q.value(12).toDouble());
        // Gjong marks a sale, GMonth and GWeek come from the sale date, GTime comes from the clock
        // to the minute, and Name is copied from the member.
        QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString(), q.value(10).toString()}),
                 (QStringList{"매출", "2015-05-15", "2015-05", "금", "14:07", "홍길동", kind}));
        QCOMPARE(q.value(8).toDouble(), owed);
        QCOMPARE(q.value(9).toDouble(), point);

        const Totals after = Totals::of(home.db(), gono);
        // Totals move by exactly the row's amounts: the charge onto OutPay, the unpaid rest onto
        // MiPay, and the signed points onto the bonus.
        QCOMPARE(after.outPay, before.outPay + charged);
        QCOMPARE(after.miPay, before.miPay + owed);
        QCOMPARE(after.bonus, bonusBefore + point);

        // Deleting must reverse every change; comparing whole Totals catches a field that moved
        // but was not moved back.
        QVERIFY(MemberSales::removeInout(home.db(), no, error));
        QCOMPARE(Totals::of(home.db(), gono), before);
        QCOMPARE(rows(home.db(), "Inout"), 0);
    }

    // The member owes 30,000 and holds 8,000 points; a 10,000 payment earns no points whatever its
    // kind, and paying with points takes 10,000 off, leaving -2,000.
    void payment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("bonusAfter");
        QTest::newRow("card earns nothing") << "신용카드" << 8000.0;
        QTest::newRow("cash") << "현금" << 8000.0;
        QTest::newRow("points are spent") << "적립금" << -2000.0;
    }
    void payment()
    {
        QFETCH(QString, kind);
        QFETCH(double, bonusAfter);
        TestHome home;
        setRates(home.db(), 5, 2.5);
        const QString gono = addMember(home.db(), "100", SalesText::Period, 50000, 30000, 8000);
        const Totals before = Totals::of(home.db(), gono);
        QString error;
        qint64 no = 0;
        QVERIFY2(MemberSales::savePayment(home.db(), gono, payment("10,000", kind), error, &no), qPrintable(error));
        QSqlQuery q = home.db().select("SELECT Gjong, GMonth, GWeek, GTime, OutPay, MiPay, Danga, su, InPay, Point, "
                                       "SangPumName FROM Inout WHERE No = ?", {no});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("입금"));
        // Payment rows leave GMonth empty, while GWeek is the form's Saturday, not the clock's
        // Friday.
        QVERIFY(q.value(1).toString().isEmpty());
        QCOMPARE(q.value(2).toString(), QString("토"));
        QCOMPARE(q.value(3).toString(), QString("14:07"));
        // A payment charges nothing: the four charge columns must add to zero, as they do when
        // each is zero.
        QCOMPARE(q.value(4).toDouble() + q.value(5).toDouble() + q.value(6).toDouble() + q.value(7).toDouble(), 0.0);
        QCOMPARE(q.value(8).toDouble(), 10000.0);
        QCOMPARE(q.value(10).toString(), QString("미수 정리"));

        Totals after = Totals::of(home.db(), gono);
        // The payment lowers what is owed from 30,000 to 20,000 and leaves OutPay alone.
        QCOMPARE(after.miPay, 20000.0);
        QCOMPARE(after.outPay, 50000.0);
        QCOMPARE(after.bonus, bonusAfter);
        // lastDate is the pinned clock's day, not the payment's 2015-05-16.
        QCOMPARE(after.lastDate, QString("2015-05-15"));

        // Removing the payment puts back both the 10,000 owed and any points it spent.
        QVERIFY(MemberSales::removeInout(home.db(), no, error));
        after = Totals::of(home.db(), gono);
        QCOMPARE(after.miPay, 30000.0);
        QCOMPARE(after.bonus, 8000.0);
    }

    void couponSaleAndDelete()
    {
        TestHome home;
        // The member starts with no visits and status False, so the sale must be what sets it to
        // True.
        const QString gono = addMember(home.db(), "200", SalesText::Coupon, 0, 0, 0, 0, "False");
        QString error;
        qint64 no = 0;
        QVERIFY2(MemberSales::saveCoupon(home.db(), gono, coupon("100,000", "10"), error, &no), qPrintable(error));
        Totals t = Totals::of(home.db(), gono);
        // JanCount and OutCount both take the 10 visits sold, and OutPay takes the amount with its
        // separators parsed.
        QCOMPARE(t.janCount, 10.0);
        QCOMPARE(t.outCount, 10.0);
        QCOMPARE(t.outPay, 100000.0);
        QCOMPARE(t.miPay, 0.0);
        QCOMPARE(t.status, QString("True"));
        // Coupon rows in Inout3 leave Point null: a coupon sale earns no points.
        QVERIFY(home.db().scalar("SELECT Point FROM Inout3").isNull());
        // GWeek, GTime and Cnt are joined in one query: Friday, the clock's minute and ten visits.
        QCOMPARE(home.db().scalar("SELECT GWeek || ' ' || GTime || ' ' || Cnt FROM Inout3").toString(), QString("금 14:07 10"));

        QVERIFY(MemberSales::removeCoupon(home.db(), no, error));
        t = Totals::of(home.db(), gono);
        QCOMPARE(t.janCount, 0.0);
        QCOMPARE(t.outCount, 0.0);
        QCOMPARE(t.outPay, 0.0);
        QCOMPARE(t.status, QString("True")); // not recomputed
        // A second delete of the same row fails with no message, so a missing row is told apart
        // from a database error.
        QVERIFY(!MemberSales::removeCoupon(home.db(), no, error));
        QVERIFY(error.isEmpty());
    }

    // Only rows of the known kinds touch the member: an Inout row with another Gjong is deleted
    // without its OutPay, MiPay or Point being reversed.
    void otherInoutRowLeavesMemberAlone()
    {
        TestHome home;
        const QString gono = addMember(home.db(), "100", SalesText::General, 5000, 5000, 100);
        const qint64 no = home.db().insert("Inout", {{"Gjong", "기타"}, {"Gono", gono}, {"OutPay", 999}, {"MiPay", 999},
                                                     {"Point", 9}});
        const Totals before = Totals::of(home.db(), gono);
        QString error;
        QVERIFY(MemberSales::removeInout(home.db(), no, error));
        QCOMPARE(rows(home.db(), "Inout"), 0);
        QCOMPARE(Totals::of(home.db(), gono), before);
    }

    // Each row names one form field, the value put into it and the start of the expected message.
    // Numbers may carry thousands separators but no units, signs, words, exponent or blank, and
    // dates must be real calendar dates in plain digits.
    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("price in words") << "goods.danga" << "만원" << "단가에는 숫자만";
        QTest::newRow("quantity with unit") << "goods.su" << "2개" << "수량에는 숫자만";
        QTest::newRow("paid negative") << "goods.inPay" << "-100" << "입금액에는 숫자만";
        QTest::newRow("paid empty") << "goods.inPay" << " " << "입금액에는 숫자만";
        QTest::newRow("coupon amount") << "coupon.outPay" << "1e5" << "판매금액에는 숫자만";
        QTest::newRow("coupon visits") << "coupon.cnt" << "열" << "이용횟수에는 숫자만";
        QTest::newRow("payment amount") << "payment.inPay" << "10,000원" << "금액에는 숫자만";
        QTest::newRow("payment date") << "payment.gdate" << "2015-13-01" << "입금일을(를)";
        QTest::newRow("sale date with signs") << "goods.gdate" << "2015-+5-+1" << "매출일을(를)";
        // Beyond what a double holds to the won, totals would drift: bounded well below that.
        QTest::newRow("price beyond limit") << "goods.danga" << "999,999,999,999,999" << "단가이(가) 너무 큽니다";
        // The quantity passes on its own, but times the price of 1,000 it gives 99,999,999,000,
        // which the check on the total refuses.
        QTest::newRow("price x quantity beyond limit") << "goods.su" << "99,999,999" << "합계이(가) 너무 큽니다";
        // Ten billion is refused for the paid amount as well.
        QTest::newRow("paid beyond limit") << "goods.inPay" << "10,000,000,000" << "입금액이(가) 너무 큽니다";
        // Twenty digits are beyond what a double holds exactly; the size message is expected, not
        // the digits-only one.
        QTest::newRow("coupon amount 20 digits") << "coupon.outPay" << "12345678901234567890" << "판매금액이(가) 너무 큽니다";
        QTest::newRow("coupon visits 15 digits") << "coupon.cnt" << "123456789012345" << "이용횟수이(가) 너무 큽니다";
        QTest::newRow("payment beyond limit") << "payment.inPay" << "10,000,000,000" << "금액이(가) 너무 큽니다";
    }
    void badInputIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestHome home;
        const QString gono = addMember(home.db(), "100", SalesText::Coupon, 5000, 5000, 100, 2);
        const Totals before = Totals::of(home.db(), gono);
        GoodsSaleForm g = goods("1,000", "1", "1,000", "현금");
        CouponSaleForm c = coupon("1,000", "3");
        PaymentForm p = payment("1,000", "현금");
        // Maps each command name to the field it overwrites, so one test body serves every form.
        const QHash<QString, QString *> boxes{{"goods.gdate", &g.gdate}, {"goods.danga", &g.danga}, {"goods.su", &g.su},
                                             {"goods.inPay", &g.inPay},
                                             {"coupon.outPay", &c.outPay}, {"coupon.cnt", &c.cnt},
                                             {"payment.inPay", &p.inPay}, {"payment.gdate", &p.gdate}};
        *boxes.value(command) = value;
        QString error;
        // The command's prefix picks which save runs; anything that is neither goods nor coupon
        // goes to the payment.
        bool saved = command.startsWith("goods")    ? MemberSales::saveGoods(home.db(), gono, g, error)
                   : command.startsWith("coupon") ? MemberSales::saveCoupon(home.db(), gono, c, error)
                                                  : MemberSales::savePayment(home.db(), gono, p, error);
        QVERIFY(!saved);
        QVERIFY2(error.startsWith(message), qPrintable(error));
        // Neither table may hold a row and the totals must be unchanged, so each refusal happens
        // before any write.
        QCOMPARE(rows(home.db(), "Inout") + rows(home.db(), "Inout3"), 0);
        QCOMPARE(Totals::of(home.db(), gono), before);
    }

    // With one sale and one coupon already saved, breakMemberUpdates makes every later member
    // update fail; each save and delete must then leave its Inout or Inout3 change undone too.
    void failedMemberUpdateLeavesBothUnchanged()
    {
        TestHome home;
        const QString gono = addMember(home.db(), "100", SalesText::Coupon, 5000, 5000, 100, 2);
        QString error;
        qint64 sale = 0, coup = 0;
        QVERIFY(MemberSales::saveGoods(home.db(), gono, goods("1,000", "2", "1,000", "현금"), error, &sale));
        QVERIFY(MemberSales::saveCoupon(home.db(), gono, coupon("1,000", "3"), error, &coup));
        const Totals before = Totals::of(home.db(), gono);
        breakMemberUpdates(home.db());

        QVERIFY(!MemberSales::saveGoods(home.db(), gono, goods("1,000", "1", "1,000", "현금"), error));
        // The injected message is passed through to the caller's error.
        QVERIFY(error.contains("injected failure"));
        QVERIFY(!MemberSales::saveCoupon(home.db(), gono, coupon("1,000", "3"), error));
        QVERIFY(!MemberSales::savePayment(home.db(), gono, payment("1,000", "적립금"), error));
        QVERIFY(!MemberSales::removeInout(home.db(), sale, error));
        QVERIFY(!MemberSales::removeCoupon(home.db(), coup, error));
        // Still one row each: the failed saves added none and the failed deletes removed none.
        QCOMPARE(rows(home.db(), "Inout"), 1);
        QCOMPARE(rows(home.db(), "Inout3"), 1);
        QCOMPARE(Totals::of(home.db(), gono), before);
        // depth() must be back at 0 after all five failures.
        QCOMPARE(home.db().depth(), 0);
    }

    void unknownMemberIsRefused()
    {
        TestHome home;
        QString error;
        // No member with this number exists; the exact NoMember text is expected and no row may be
        // written.
        QVERIFY(!MemberSales::saveGoods(home.db(), "404", goods("1", "1", "1", "현금"), error));
        QCOMPARE(error, SalesText::NoMember);
        QCOMPARE(rows(home.db(), "Inout"), 0);
    }
};

// QTEST_MAIN supplies main() and runs each private slot with init before it and cleanup after it.
QTEST_MAIN(TestSales)
#include "tst_sales.moc"
