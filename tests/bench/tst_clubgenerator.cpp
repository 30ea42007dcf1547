/*
 * Builds a scaled-down benchmark club once in a temporary directory, then checks it by size and by
 * consistency. initTestCase generates the data and opens the database file that
 * Paths::databaseFile() names, keeping it in m_db for every test; cleanupTestCase releases it.
 * clubHasItsSize compares table counts with the ClubSize fields. consistent runs one SQL query per
 * data row, each counting the rows that break one rule, so a valid club gives 0 on every row.
 */
#include "ClubGenerator.h"

#include "core/Paths.h"
#include "datastore/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The benchmark's club must be one the program itself could have written: every member total
// agrees with the member's rows, as the sale, coupon, payment, registration and visit rules keep it.
class TstClubGenerator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clubHasItsSize();
    void consistent_data();
    void consistent();

private:
    QTemporaryDir m_dir;
    // Every count in clubHasItsSize is compared with the fields of this one size, so changing the
    // factor moves all expectations together.
    ClubSize m_size = ClubSize::scaled(0.004);
    std::unique_ptr<Database> m_db;
};

void TstClubGenerator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(ClubGenerator::generate(m_dir.path(), m_size, &error), qPrintable(error));
    m_db = std::make_unique<Database>(QStringLiteral("check"));
    QVERIFY(m_db->open(Paths::databaseFile()));
}

void TstClubGenerator::cleanupTestCase() { m_db.reset(); }

void TstClubGenerator::clubHasItsSize()
{
    Database &db = *m_db;
    auto count = [&](const char *table) { return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); };
    QCOMPARE(count("Gomast"), m_size.members);
    QCOMPARE(count("Registry"), m_size.registrations);
    // Ledger rows are split across Inout and Inout3; only their sum is fixed.
    QCOMPARE(count("Inout") + count("Inout3"), m_size.ledgerRows);
    QCOMPARE(count("Raca"), m_size.lockers);
    QCOMPARE(count("Account"), m_size.cashEntries);
    // Visits are bounded by what the members may use; nearly all the asked ones fit.
    QVERIFY2(count("Visit") >= m_size.visits * 9 / 10, qPrintable(QString::number(count("Visit"))));
    QVERIFY(count("Visit") <= m_size.visits);
    // Every kind of row the totals add up is there.
    for (const char *sql : {"SELECT count(*) FROM Registry WHERE MiPay > 0", "SELECT count(*) FROM Inout WHERE Gjong = '입금'",
                            "SELECT count(*) FROM Inout WHERE Gjong = '매출' AND MiPay > 0",
                            "SELECT count(*) FROM Gomast WHERE Gubun = '쿠폰회원' AND Jancount > 0",
                            "SELECT count(*) FROM Gomast WHERE Gubun = '기간회원' AND Status = 'True'"})
        QVERIFY2(db.scalar(QString::fromUtf8(sql)).toInt() > 0, sql);
}

void TstClubGenerator::consistent_data()
{
    QTest::addColumn<QString>("offenders"); // counts what breaks the rule; 0 for a valid club
    // This is the template for a member's total: %1 is the summed column, %2 the table and %3 an
    // extra condition. It is correlated on Gono to the outer alias g, and COALESCE turns a member
    // without rows into 0.
    const QString total = QStringLiteral("(SELECT COALESCE(SUM(%1), 0) FROM %2 t WHERE t.Gono = g.Gono %3)");
    // A member's OutPay must equal its Registry Outpay, plus the OutPay of its '매출' rows in Inout,
    // plus all its Inout3 OutPay. The 0.001 margin absorbs error in floating sums.
    QTest::newRow("charged")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE abs(OutPay - %1 - %2 - %3) > 0.001")
               .arg(total.arg("Outpay", "Registry", ""), total.arg("OutPay", "Inout", "AND Gjong = '매출'"),
                    total.arg("OutPay", "Inout3", ""));
    // MiPay adds what registrations and '매출' rows leave unpaid and subtracts '입금' InPay. For
    // example, 30000 from a registration plus 10000 from a sale, less 25000 paid, must leave MiPay
    // at 15000.
    QTest::newRow("outstanding")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE abs(MiPay - %1 - %2 + %3) > 0.001")
               .arg(total.arg("MiPay", "Registry", ""), total.arg("MiPay", "Inout", "AND Gjong = '매출'"),
                    total.arg("InPay", "Inout", "AND Gjong = '입금'"));
    QTest::newRow("points")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE abs(BonusJanPay - %1) > 0.001").arg(total.arg("Point", "Inout", ""));
    // Every Inout row is paired with each Setup row. A '매출' row's Point must be InPay times
    // CashRate or CreditRate over 100, chosen by PayGubun, and otherwise minus InPay; with InPay
    // 10000 and a rate of 5, the Point is 500.
    QTest::newRow("points-by-rate")
        << QStringLiteral("SELECT count(*) FROM Inout, Setup WHERE abs(Point - CASE PayGubun WHEN '현금' THEN InPay * CashRate / 100 "
                          "WHEN '신용카드' THEN InPay * CreditRate / 100 ELSE -InPay END) > 0.001 AND Gjong = '매출'");
    QTest::newRow("coupon-visits-bought")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE Outcount != %1").arg(total.arg("Cnt", "Inout3", ""));
    QTest::newRow("visit-count")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE Incount != (SELECT count(*) FROM Visit v WHERE v.Gono = g.Gono)");
    // A '쿠폰회원' member's Jancount is Outcount less its visits. Other kinds keep Jancount equal to
    // Outcount, and no member may go below zero.
    QTest::newRow("remaining-uses")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE Jancount < 0 OR Jancount != Outcount - CASE Gubun WHEN '쿠폰회원' "
                          "THEN (SELECT count(*) FROM Visit v WHERE v.Gono = g.Gono) ELSE 0 END");
    QTest::newRow("coupon-status")
        << QStringLiteral("SELECT count(*) FROM Gomast WHERE Gubun = '쿠폰회원' AND Outcount > 0 AND Status != 'True'");
    // LastDate is the latest of the member's visit dates and '입금' dates; a member with neither
    // must have LastDate empty or null.
    QTest::newRow("last-date")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE COALESCE(LastDate, '') != COALESCE((SELECT MAX(d) FROM "
                          "(SELECT InDate AS d FROM Visit v WHERE v.Gono = g.Gono UNION ALL "
                          "SELECT GDate FROM Inout i WHERE i.Gono = g.Gono AND Gjong = '입금')), '')");
    // Takes MIN or MAX of a column over the member's registrations still running on the fixed day
    // the queries treat as today, or '' when there are none.
    const QString running = QStringLiteral("COALESCE((SELECT %1(%2) FROM Registry r WHERE r.Gono = g.Gono AND r.EndDate >= "
                                           "'2026-12-13'), '')");
    // Each '기간회원' member carries the earliest start and the latest end of those registrations. Its
    // Status is 'True' exactly when that day falls between its StartDate and EndDate.
    QTest::newRow("period")
        << QStringLiteral("SELECT count(*) FROM Gomast g WHERE Gubun = '기간회원' AND (COALESCE(StartDate, '') != %1 OR "
                          "COALESCE(EndDate, '') != %2 OR COALESCE(StartTime, '') != %3 OR COALESCE(EndTime, '') != %4 OR "
                          "Status != CASE WHEN StartDate <= '2026-12-13' AND EndDate >= '2026-12-13' THEN 'True' ELSE 'False' END)")
               .arg(running.arg("MIN", "StartDate"), running.arg("MAX", "EndDate"), running.arg("MIN", "StartTime"),
                    running.arg("MAX", "EndTime"));
    // Rows only the member's kind can have, and visits the check-in would have let in.
    QTest::newRow("registrations-of-period-members")
        << QStringLiteral("SELECT count(*) FROM Registry r JOIN Gomast g ON g.Gono = r.Gono WHERE g.Gubun != '기간회원'");
    QTest::newRow("coupons-of-coupon-members")
        << QStringLiteral("SELECT count(*) FROM Inout3 c JOIN Gomast g ON g.Gono = c.Gono WHERE g.Gubun != '쿠폰회원'");
    QTest::newRow("general-members-never-check-in")
        << QStringLiteral("SELECT count(*) FROM Visit v JOIN Gomast g ON g.Gono = v.Gono WHERE g.Gubun = '일반회원'");
    // A '기간회원' visit must fall inside one of the member's registrations, on a weekday that the
    // registration's Week text contains.
    QTest::newRow("period-visits-in-a-registration")
        << QStringLiteral("SELECT count(*) FROM Visit v JOIN Gomast g ON g.Gono = v.Gono WHERE g.Gubun = '기간회원' AND NOT EXISTS "
                          "(SELECT 1 FROM Registry r WHERE r.Gono = v.Gono AND r.StartDate <= v.InDate AND v.InDate <= r.EndDate "
                          "AND instr(r.Week, v.InWeek) > 0)");
    // Coupons bought up to a visit's date must cover every visit up to that date. With one Cnt 2
    // coupon, for example, the third visit is an offender.
    QTest::newRow("coupon-visits-after-a-coupon")
        << QStringLiteral("SELECT count(*) FROM Visit v JOIN Gomast g ON g.Gono = v.Gono WHERE g.Gubun = '쿠폰회원' AND "
                          "(SELECT COALESCE(SUM(Cnt), 0) FROM Inout3 c WHERE c.Gono = v.Gono AND c.GDate <= v.InDate) < "
                          "(SELECT count(*) FROM Visit w WHERE w.Gono = v.Gono AND w.InDate <= v.InDate)");
    QTest::newRow("one-visit-a-day")
        << QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Visit GROUP BY Gono, InDate HAVING count(*) > 1)");
    QTest::newRow("nothing-after-today")
        << QStringLiteral("SELECT (SELECT count(*) FROM Visit WHERE InDate > '2026-12-13') + "
                          "(SELECT count(*) FROM Inout WHERE GDate > '2026-12-13') + (SELECT count(*) FROM Registry WHERE GDate > '2026-12-13')");
}

void TstClubGenerator::consistent()
{
    QFETCH(QString, offenders);
    const QVariant n = m_db->scalar(offenders);
    // scalar gives an invalid or null value when the query fails, so a broken query fails here
    // with the database error instead of passing as 0.
    QVERIFY2(n.isValid() && !n.isNull(), qPrintable(m_db->lastError()));
    QCOMPARE(n.toInt(), 0);
}

QTEST_GUILESS_MAIN(TstClubGenerator)
#include "tst_clubgenerator.moc"
