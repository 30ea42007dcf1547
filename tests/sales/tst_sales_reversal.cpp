#include "SalesFixture.h"

#include "sales/MemberSales.h"
#include "sales/Registrations.h"
#include "sales/SalesText.h"

#include <QRandomGenerator>

// Deleting every row a member's registrations, edits, sales, coupons and payments wrote brings
// the member's totals back to where they started, whatever the mix and the order.
class TestSalesReversal : public QObject
{
    Q_OBJECT

    struct Row {
        enum Kind { Registration, Inout, Coupon } kind;
        qint64 no;
    };

private slots:
    void cleanup() { Clock::setFixed({}); }

    void randomMixIsUndoneByDeletingItsRows_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 42u, 2015u, 99991u})
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }
    void randomMixIsUndoneByDeletingItsRows()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rnd(seed);
        TestHome home;
        Database &db = home.db();
        pinClock("2015-05-15T09:30:00");
        setRates(db, 5, 2.5);
        const QString gono = addMember(db, "100", SalesText::Period, 123456, 7890, 321.5, 2);
        QVERIFY(db.exec("UPDATE Gomast SET Outcount = 4"));
        const Totals start = Totals::of(db, gono);

        auto money = [&](int most) { return QString::number(rnd.bounded(most + 1) * 10 + rnd.bounded(10)); };
        auto kindOf = [&](bool points) {
            const QStringList kinds{SalesText::Cash, SalesText::Card, SalesText::Points};
            return kinds.at(rnd.bounded(points ? 3 : 2));
        };
        QList<Row> written;
        QString error;
        for (int step = 0; step < 60; ++step) {
            qint64 no = 0;
            switch (rnd.bounded(7)) {
            case 0: {
                RegistrationForm f = Registrations::fresh();
                const QDate begin = QDate(2015, 1, 1).addDays(rnd.bounded(365));
                f.programTime = 1 + rnd.bounded(12); // a 0-month program ends before it starts: refused
                f.startDate = DateText::fromDate(begin);
                f.endDate = DateText::fromDate(Registrations::proposedEnd(begin, f.programTime));
                f.outPay = money(30000);
                f.inPay = money(30000);
                f.payGubun = kindOf(false);
                QVERIFY2(Registrations::save(db, gono, 0, f, error, &no), qPrintable(error));
                written << Row{Row::Registration, no};
                break;
            }
            case 1: { // edit a registration written earlier
                QList<qint64> regs;
                for (const Row &r : written)
                    if (r.kind == Row::Registration)
                        regs << r.no;
                if (regs.isEmpty())
                    break;
                const qint64 target = regs.at(rnd.bounded(regs.size()));
                RegistrationForm f = *Registrations::load(db, target);
                f.outPay = money(30000);
                f.inPay = money(30000);
                QVERIFY2(Registrations::save(db, gono, target, f, error), qPrintable(error));
                break;
            }
            case 2:
            case 3: {
                GoodsSaleForm f;
                f.gdate = "2015-05-15";
                f.danga = money(5000);
                f.su = QString::number(1 + rnd.bounded(5));
                f.inPay = money(20000);
                f.payGubun = kindOf(true);
                QVERIFY2(MemberSales::saveGoods(db, gono, f, error, &no), qPrintable(error));
                written << Row{Row::Inout, no};
                break;
            }
            case 4: {
                CouponSaleForm f;
                f.gdate = "2015-05-15";
                f.outPay = money(10000);
                f.cnt = QString::number(rnd.bounded(21));
                f.payGubun = kindOf(false);
                QVERIFY2(MemberSales::saveCoupon(db, gono, f, error, &no), qPrintable(error));
                written << Row{Row::Coupon, no};
                break;
            }
            case 5: {
                PaymentForm f;
                f.gdate = "2015-05-15";
                f.inPay = money(10000);
                f.payGubun = kindOf(true);
                QVERIFY2(MemberSales::savePayment(db, gono, f, error, &no), qPrintable(error));
                written << Row{Row::Inout, no};
                break;
            }
            case 6: { // a delete in the middle of the mix
                if (written.isEmpty())
                    break;
                const Row r = written.takeAt(rnd.bounded(written.size()));
                QVERIFY(remove(db, r, error));
                break;
            }
            }
        }
        while (!written.isEmpty()) {
            const Row r = written.takeAt(rnd.bounded(written.size()));
            QVERIFY2(remove(db, r, error), qPrintable(error));
        }
        QCOMPARE(rows(db, "Registry") + rows(db, "Inout") + rows(db, "Inout3"), 0);
        const Totals end = Totals::of(db, gono);
        const QList<QPair<double, double>> pairs{{end.outPay, start.outPay}, {end.miPay, start.miPay},
                                                 {end.bonus, start.bonus}, {end.outCount, start.outCount},
                                                 {end.janCount, start.janCount}};
        for (const auto &[now, before] : pairs)
            QVERIFY2(qAbs(now - before) < 0.001, qPrintable(QString("%1 != %2").arg(now, 0, 'f', 4).arg(before, 0, 'f', 4)));
    }

private:
    static bool remove(Database &db, const Row &r, QString &error)
    {
        switch (r.kind) {
        case Row::Registration: return Registrations::remove(db, r.no, error);
        case Row::Inout: return MemberSales::removeInout(db, r.no, error);
        case Row::Coupon: return MemberSales::removeCoupon(db, r.no, error);
        }
        return false;
    }
};

QTEST_MAIN(TestSalesReversal)
#include "tst_sales_reversal.moc"
