// Report catalogue: every report's rows over a small club, conditions and sorting, typed text that
// must never become SQL, the daily revenue table and the mailing lists.
#include "LockedFile.h"
#include "TestHome.h"

#include "core/Clock.h"
#include "handoff/Recipients.h"
#include "reports/DailyRevenue.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportMailing.h"
#include "reports/ReportQuery.h"

#include <QSqlError>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>

namespace {

// init fixes the clock at 10:00 on this day. Reports that count days back, such as 103, compute
// their cutoff from it.
const QDate today(2015, 3, 10);

// Five members, their visits, registrations, goods sales (with an arrears payment and points),
// coupons, tickets, lockers and locker history (with a deposit refund).
void insertClub(Database &db)
{
    // A few rows are edge cases on purpose. 00002 has a NULL LastDate and an impossible birthday,
    // 00004 has an empty LastDate, and 00003 declines mail. Locker 2 has no member. The '입금' row
    // carries a negative MiPay, and the return of locker 3 has a negative prePay.
    const QStringList sql = {
        "INSERT INTO Gomast (Gono, Name, StartDate, EndDate, LastDate, MiPay, yBirthDay, Dmyn, HandPhone, Tel1, Post1, Jancount) VALUES"
        " ('00001', '김철수', '2015-01-01', '2015-06-30', '2015-03-05', 30000, '2015-03-15', '발송함', '010-1111-1111', '02-111-1111', '300-100', 5),"
        " ('00002', '이영희', '2015-02-01', '2015-03-20', NULL, 0, '2015-13-45', '발송함', '010-2222-2222', '02-222-2222', '100-200', 0),"
        " ('00003', '박민수', '2014-01-01', '2015-03-09', '2015-03-01', 60000, '2015-04-02', '발송안함', '010-3333-3333', '', '200-300', 2),"
        " ('00004', '정하나', '2015-03-01', '2015-12-31', '', 10000, '2015-03-10', '발송함', '010-4444-4444', '', '400-400', 0),"
        " ('00005', '한지민', '2015-01-01', '2015-12-31', '2015-03-08', 0, '2014-03-20', '발송함', '010-5555-5555', '', '500-500', 0)",
        "INSERT INTO Visit (Gono, Name, Incount, InDate, InMonth) VALUES ('00001', '김철수', 1, '2015-03-02', '2015-03'),"
        " ('00001', '김철수', 1, '2015-03-05', '2015-03'), ('00003', '박민수', 1, '2015-03-01', '2015-03'),"
        " ('00005', '한지민', 1, '2015-03-08', '2015-03'), ('00005', '한지민', 1, '2015-02-08', '2015-02')",
        "INSERT INTO Program (ProgramCode, ProgramName, Pay) VALUES ('P001', '요가', 100000), ('P002', '헬스', 60000)",
        "INSERT INTO Registry (ProgramCode, ProgramName, GDate, GMonth, Gono, Name, StartDate, EndDate, Outpay, InPay, MiPay, PayGubun) VALUES"
        " ('P001', '요가', '2015-03-02', '2015-03', '00001', '김철수', '2015-03-02', '2015-06-01', 100000, 70000, 30000, '현금'),"
        " ('P002', '헬스', '2015-03-03', '2015-03', '00003', '박민수', '2015-03-03', '2015-04-02', 60000, 0, 60000, '신용카드'),"
        " ('P001', '요가', '2015-02-20', '2015-02', '00004', '정하나', '2015-03-01', '2015-05-31', 90000, 90000, 0, '신용카드'),"
        " ('P001', '요가', '2015-03-02', '2015-03', '00002', '이영희', '2015-01-01', '2015-03-05', 50000, 50000, 0, '현금')",
        "INSERT INTO SangMast (SangCode, SangPumName, Pay) VALUES ('S001', '음료', 1000), ('S002', '타월', 10000)",
        "INSERT INTO Inout (Gjong, GDate, GMonth, Gono, Name, SangPumName, OutPay, InPay, MiPay, PayGubun) VALUES"
        " ('매출', '2015-03-02', '2015-03', '00001', '김철수', '음료', 3000, 3000, 0, '현금'),"
        " ('매출', '2015-03-03', '2015-03', '00004', '정하나', '타월', 10000, 0, 10000, '신용카드'),"
        " ('입금', '2015-03-04', '2015-03', '00001', '김철수', '미수입금', 0, 20000, -20000, '현금'),"
        " ('매출', '2015-03-04', '2015-03', '00004', '정하나', '음료', 5000, 5000, 0, '적립금'),"
        " ('매출', '2015-04-01', '2015-04', '00004', '정하나', '음료', 7000, 7000, 0, '현금')",
        "INSERT INTO Inout3 (GDate, GMonth, Gono, Name, SangPumName, OutPay, Cnt, PayGubun) VALUES"
        " ('2015-03-02', '2015-03', '00002', '이영희', '10회권', 50000, 10, '신용카드'),"
        " ('2015-03-05', '2015-03', '00001', '김철수', '5회권', 30000, 5, '현금')",
        "INSERT INTO Inout2 (GDate, GMonth, SangPumName, Danga, su, OutPay) VALUES"
        " ('2015-03-02', '2015-03', '일일권', 5000, 2, 10000), ('2015-03-06', '2015-03', '일일권', 5000, 1, 5000)",
        "INSERT INTO Raca (RacaNo, Gono, Name, sDate, eDate, Pay, prePay, Status) VALUES"
        " (1, '00001', '김철수', '2015-03-01', '2015-05-31', 10000, 10000, 1), (2, '', '', '', '', 0, 0, 0)",
        "INSERT INTO RacaUsed (Gubun, GDate, GMonth, RacaNo, Gono, Name, Pay, prePay) VALUES"
        " ('대여', '2015-03-01', '2015-03', 1, '00001', '김철수', 10000, 10000),"
        " ('반납', '2015-03-07', '2015-03', 3, '00003', '박민수', 0, -10000)",
    };
    // A broken fixture would make every later comparison meaningless, so any failing statement
    // aborts the whole run.
    for (const QString &s : sql)
        if (!db.exec(s))
            qFatal("fixture: %s", qPrintable(db.lastError()));
}

// The March 2015 period is filled only for reports whose input is a period, so the other reports
// keep an empty period. days is read by 103 and program by 205.
ReportState stateFor(int number, int days = 0, const QString &program = {})
{
    ReportState s;
    s.reset(number);
    const ReportDef *def = ReportCatalogue::find(number);
    if (def && def->input == ReportInput::Period) {
        s.periodStart = QStringLiteral("2015-03-01");
        s.periodEnd = QStringLiteral("2015-03-31");
    }
    s.days = days;
    s.programCode = program;
    return s;
}

// Carries the outcome of one query: success, the first error, the fetched records, and the column
// names, which are read even when no row comes back.
struct Run {
    bool ok = false;
    QString error;
    QList<QSqlRecord> rows;
    QStringList columns;
};

Run run(Database &db, const BuiltQuery &built)
{
    Run r;
    QSqlQuery q;
    // If prepare fails, run is never called and the query stays unexecuted. The error then comes
    // from built.error, which records a refusal made before any SQL reached the database.
    r.ok = built.prepare(db, q) && db.run(q);
    r.error = built.error.isEmpty() ? db.lastError() : built.error;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.columns << rec.fieldName(i);
    while (q.next())
        r.rows << q.record();
    return r;
}

QString cell(const QSqlRecord &r, const QString &field)
{
    // NULL gives an empty string. Doubles print with no decimals, so a sum of 150000.0 compares as
    // "150000".
    const QVariant v = r.value(field);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
}

// Each row becomes its chosen fields joined by '|', for example "00001|30000" for Gono|MiPay.
QStringList keys(const QList<QSqlRecord> &rows, const QStringList &fields)
{
    QStringList out;
    for (const QSqlRecord &r : rows) {
        QStringList parts;
        for (const QString &f : fields)
            parts << cell(r, f);
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Takes the list by value and returns it sorted. It is used where the report's own row order is
// not under test.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Tests that feed hostile text check that the member table still holds its five rows.
int gomastRows(Database &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Gomast")).toInt(); }

} // namespace

class TstCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each starts on a fresh store with the
    // fixture and the fixed clock. cleanup undoes this in reverse.
    void init()
    {
        Clock::setFixed(QDateTime(today, QTime(10, 0)));
        m_home = std::make_unique<TestHome>();
        insertClub(m_home->db());
    }
    void cleanup()
    {
        // Clears any sender installed by handOffGoesToTheInstalledSender, so it cannot outlive
        // that test.
        HandOff::setListSender({});
        m_home.reset();
        Clock::setFixed({});
    }

    void catalogueHoldsEveryReportOnce()
    {
        QList<int> numbers;
        for (const ReportDef &d : ReportCatalogue::all())
            numbers << d.number;
        // The catalogue holds 25 reports, and each report number appears exactly once.
        QCOMPARE(numbers.size(), 25);
        for (int n : numbers)
            QCOMPARE(numbers.count(n), 1);
        const ReportDef *members = ReportCatalogue::find(101);
        // Title lookup ignores case ("mipay" finds MiPay). A field with no title falls back to its
        // own name.
        QCOMPARE(ReportCatalogue::title(*members, "mipay"), QString("미수금액"));
        QCOMPARE(ReportCatalogue::title(*members, "Unnamed"), QString("Unnamed"));
        QVERIFY(ReportCatalogue::isHidden(*members, "MEMO"));
        QVERIFY(!ReportCatalogue::isHidden(*members, "Name"));
        QCOMPARE(ReportCatalogue::title(*ReportCatalogue::find(304), "SUMPAY"), QString("합계금액"));
        QCOMPARE(ReportCatalogue::caption(*ReportCatalogue::find(103), 7, {}), QString("7일 이상 미방문 고객"));
        QCOMPARE(ReportCatalogue::caption(*ReportCatalogue::find(205), 0, "요가"), QString("요가 등록(유효) 회원 현황"));
        QCOMPARE(ReportCatalogue::caption(*ReportCatalogue::find(108), 0, {}), QString("현재 유효 회원 현황"));
        QList<int> messaging;
        for (int n : numbers)
            if (ReportCatalogue::hasMessages(n))
                messaging << n;
        std::sort(messaging.begin(), messaging.end());
        QCOMPARE(messaging, (QList<int>{101, 102, 103, 104, 105, 108, 202, 205, 401}));
    }

    // Each report's rows against what the fixture holds, worked out by hand.
    void everyReportListsItsRows_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("expected");
        // Each row is named by its report number and lists its fields separated by '|'. When
        // ordered is true, the report's own order is compared. Otherwise both lists are sorted
        // first.
        auto row = [](int n, const char *fields, bool ordered, const QStringList &expected, int days = 0,
                      const QString &program = {}) {
            QTest::addRow("%d", n) << n << days << program << QString(fields) << ordered << expected;
        };
        row(101, "Gono", false, {"00001", "00002", "00003", "00004", "00005"});
        // Only members who owe money: 00001, 00003 and 00004.
        row(102, "Gono|MiPay", false, {"00001|30000", "00003|60000", "00004|10000"});
        // With days = 3 the cutoff is 03-07. 00001 last came on 03-05, and 00002 and 00004 have
        // never come.
        row(103, "Gono", false, {"00001", "00002", "00004"}, 3);
        row(104, "Gono", false, {"00001", "00004"});
        row(105, "Gono", false, {"00002", "00003"});
        row(108, "Gono", false, {"00001", "00002", "00004", "00005"});
        row(106, "Gono|Name|sumpay", true, {"00001|김철수|3000", "00004|정하나|15000"});
        // Expected in ascending sumpay order: 50000, 60000, 100000.
        row(107, "Gono|sumpay", true, {"00002|50000", "00003|60000", "00001|100000"});
        row(201, "ProgramCode|Pay", false, {"P001|100000", "P002|60000"});
        row(202, "Gono|ProgramCode|GDate|HandPhone", false,
            {"00001|P001|2015-03-02|010-1111-1111", "00002|P001|2015-03-02|010-2222-2222",
             "00003|P002|2015-03-03|010-3333-3333"});
        row(204, "Gono|OutPay|Cnt", false, {"00001|30000|5", "00002|50000|10"});
        row(205, "Gono|Name|Tel1|StartDate", true, {"00001|김철수|02-111-1111|2015-03-02", "00004|정하나||2015-03-01"}, 0,
            "P001");
        // On 03-02 the two registrations add up to 100000 + 50000 = 150000. The February
        // registration lies outside the period.
        row(206, "Gdate|sumpay", false, {"2015-03-02|150000", "2015-03-03|60000"});
        row(207, "Gmonth|sumpay", false, {"2015-03|210000"});
        row(208, "programcode|programname|sumpay", false, {"P001|요가|150000", "P002|헬스|60000"});
        row(301, "SangCode|SangPumName|Pay", false, {"S001|음료|1000", "S002|타월|10000"});
        row(302, "Gjong|Gono|OutPay|PayGubun", false,
            {"매출|00001|3000|현금", "매출|00004|10000|신용카드", "매출|00004|5000|적립금", "입금|00001|0|현금"});
        row(303, "GDate|su|OutPay", false, {"2015-03-02|2|10000", "2015-03-06|1|5000"});
        // Only '매출' sales count: 3000, 10000 and 5000. The '입금' row adds no OutPay, and the April
        // sale lies outside the period. The monthly total for 305 is 18000.
        row(304, "Gdate|sumpay", false, {"2015-03-02|3000", "2015-03-03|10000", "2015-03-04|5000"});
        row(305, "Gmonth|sumpay", false, {"2015-03|18000"});
        row(401, "Gono|InDate|HandPhone", false,
            {"00001|2015-03-02|010-1111-1111", "00001|2015-03-05|010-1111-1111", "00003|2015-03-01|010-3333-3333",
             "00005|2015-03-08|010-5555-5555"});
        // 00005 counts 1 although it has two visit rows, because its other visit is in February.
        row(402, "Gono|Name|Jancount|Su", false, {"00001|김철수|5|2", "00003|박민수|2|1", "00005|한지민|0|1"});
        row(501, "RacaNo|Gono|Status", false, {"1|00001|1", "2||0"});
        row(502, "Gubun|GDate|prePay", false, {"대여|2015-03-01|10000", "반납|2015-03-07|-10000"});
        // Every day from 03-01 to 03-07 appears once, including 03-03 with nothing in cash. On
        // 03-02 the cash is 70000 + 50000 from registrations, 3000 from a sale and 10000 from day
        // tickets, which makes 133000. The credit is the 50000 coupon paid by card.
        row(601, "Gdate|TotalCashPay|TotalCreditPay", true,
            {"2015-03-01|20000|0", "2015-03-02|133000|50000", "2015-03-03|0|0", "2015-03-04|20000|0",
             "2015-03-05|30000|0", "2015-03-06|5000|0", "2015-03-07|-10000|0"});
    }
    void everyReportListsItsRows()
    {
        QFETCH(int, number);
        QFETCH(int, days);
        QFETCH(QString, program);
        QFETCH(QString, fields);
        QFETCH(bool, ordered);
        QFETCH(QStringList, expected);
        Database &db = m_home->db();
        const ReportState state = stateFor(number, days, program);
        // Report 601 reads the Temp table, which DailyRevenue::build fills. An empty returned
        // string means the build succeeded.
        if (number == 601)
            QCOMPARE(DailyRevenue::build(db, state.periodStart, state.periodEnd), QString());
        const Run r = run(db, ReportQuery::report(state, today));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList got = keys(r.rows, fields.split('|'));
        if (ordered)
            QCOMPARE(got, expected);
        else
            QCOMPARE(sorted(got), sorted(expected));
    }

    // Members who never came (no LastDate at all, or an empty one) have not come for the days.
    void unvisitedMembersIncludeThoseWhoNeverCame()
    {
        // With days = 3 and today at 03-10, the cutoff is 03-07.
        const Run r = run(m_home->db(), ReportQuery::report(stateFor(103, 3), today));
        QVERIFY2(r.ok, qPrintable(r.error));
        QMap<QString, QString> last;
        for (const QSqlRecord &rec : r.rows)
            last[rec.value("Gono").toString()] = rec.value("LastDate").toString();
        QCOMPARE(last.value("00002"), QString());
        QCOMPARE(last.value("00004"), QString());
        QVERIFY(!last.contains("00005")); // came on 03-08, after 03-07
    }

    // Conditions on any column of every report that takes them run, and keep the row they
    // were taken from: the column is read through the report's own (qualified) expression.
    void conditionOnEveryColumnRuns_data()
    {
        QTest::addColumn<int>("number");
        // Only reports whose definition sets filter get a data row.
        for (const ReportDef &d : ReportCatalogue::all())
            if (d.filter)
                QTest::addRow("%d", d.number) << d.number;
    }
    void conditionOnEveryColumnRuns()
    {
        QFETCH(int, number);
        Database &db = m_home->db();
        const ReportDef &def = *ReportCatalogue::find(number);
        // days = 3 is there for report 103. Every other report ignores it.
        const Run plain = run(db, ReportQuery::report(stateFor(number, 3), today));
        QVERIFY2(plain.ok && !plain.rows.isEmpty(), qPrintable(plain.error));
        const QSqlRecord first = plain.rows.first();
        for (const QString &column : plain.columns) {
            const QString value = cell(first, column);
            // Columns whose first-row value is NULL, empty or starts with '-' are not tried.
            if (first.value(column).isNull() || value.startsWith('-') || value.isEmpty())
                continue;
            QString error;
            // Both bounds equal the row's own value, so that row must survive the filter. The sort
            // on the same column exercises ORDER BY through the report's expression.
            const auto c = ReportQuery::condition(def, plain.columns, column, column, value, value, &error);
            QVERIFY2(c, qPrintable(column + ": " + error));
            ReportState state = stateFor(number, 3);
            state.conditions.addParameter(*c);
            QVERIFY(ReportQuery::setSort(state, plain.columns, column, column, false));
            const Run narrowed = run(db, ReportQuery::report(state, today));
            QVERIFY2(narrowed.ok, qPrintable(column + ": " + narrowed.error));
            // The first row's full key must appear among the narrowed rows.
            QVERIFY2(keys(narrowed.rows, plain.columns).contains(keys({first}, plain.columns).first()), qPrintable(column));
        }
    }

    void conditionsNarrowAndSortOrders()
    {
        Database &db = m_home->db();
        const ReportDef &def = *ReportCatalogue::find(101);
        const QStringList columns = run(db, ReportQuery::report(stateFor(101), today)).columns;
        ReportState state = stateFor(101);
        QString error;

        // Typed with thousands separators: compared as the numbers 10000 and 50000.
        const auto money = ReportQuery::condition(def, columns, "MiPay", "미수금액", " 10,000 ", "50,000", &error);
        QVERIFY(money);
        QCOMPARE(money->from, QVariant(qlonglong(10000)));
        QCOMPARE(money->to, QVariant(qlonglong(50000)));
        QCOMPARE(money->label, QString("(\"10000 <= 조건 <= 50000\")"));
        state.conditions.addParameter(*money);
        QCOMPARE(sorted(keys(run(db, ReportQuery::report(state, today)).rows, {"Gono"})), (QStringList{"00001", "00004"}));

        // The same column again replaces the first condition.
        state.conditions.addParameter(*ReportQuery::condition(def, columns, "mipay", "미수금액", "0", "0", &error));
        QCOMPARE(state.conditions.items().size(), 1);
        QCOMPARE(sorted(keys(run(db, ReportQuery::report(state, today)).rows, {"Gono"})), (QStringList{"00002", "00005"}));

        // Text compares as text, and a second column combines with AND.
        const auto name = ReportQuery::condition(def, columns, "Name", "성명", "이영희", "이영희", &error);
        QVERIFY(name);
        QCOMPARE(name->from, QVariant(QString("이영희")));
        state.conditions.addParameter(*name);
        // The lines keep the order in which the conditions were added, each as title, two spaces,
        // a colon, two spaces, then the label.
        QCOMPARE(state.conditions.lines(),
                 (QStringList{"미수금액  :  (\"0 <= 조건 <= 0\")", "성명  :  (\"이영희 <= 조건 <= 이영희\")"}));
        QCOMPARE(keys(run(db, ReportQuery::report(state, today)).rows, {"Gono"}), QStringList{"00002"});

        ReportState byName = stateFor(101);
        // Text ranges use string order. 이영희, 정하나 and 한지민 sort after 박민수, so only 김철수 and 박민수 fall
        // in the range.
        byName.conditions.addParameter(*ReportQuery::condition(def, columns, "Name", "성명", "김철수", "박민수", &error));
        QCOMPARE(sorted(keys(run(db, ReportQuery::report(byName, today)).rows, {"Name"})), (QStringList{"김철수", "박민수"}));

        // Two sorts: only the last one orders the list.
        ReportState sortedState = stateFor(101);
        QVERIFY(ReportQuery::setSort(sortedState, columns, "Name", "성명", true));
        QVERIFY(ReportQuery::setSort(sortedState, columns, "MiPay", "미수금액", false));
        QCOMPARE(sortedState.sortLine(), QString("내림차순 정렬 : 미수금액"));
        const BuiltQuery built = ReportQuery::report(sortedState, today);
        QCOMPARE(built.sql.count("ORDER BY"), 1);
        // Sorted by MiPay descending, the rows run 60000 (00003), 30000 (00001) and 10000 (00004).
        // The last two members both owe 0, so their order is left unchecked.
        QCOMPARE(keys(run(db, built).rows, {"Gono"}).mid(0, 3), (QStringList{"00003", "00001", "00004"}));
    }

    // Report 106 has no filter. Whether condition() builds anything, and whatever setSort returns,
    // the SQL and the rows stay the same.
    void reportWithoutFilterIgnoresConditionsAndSort()
    {
        Database &db = m_home->db();
        const ReportState plain = stateFor(106);
        const Run before = run(db, ReportQuery::report(plain, today));
        ReportState state = plain;
        const ReportDef &def = *ReportCatalogue::find(106);
        QString error;
        if (const auto c = ReportQuery::condition(def, before.columns, "Gono", "회원번호", "00004", "00004", &error))
            state.conditions.addParameter(*c);
        ReportQuery::setSort(state, before.columns, "Name", "성명", false);
        QCOMPARE(ReportQuery::report(state, today).sql, ReportQuery::report(plain, today).sql);
        QCOMPARE(keys(run(db, ReportQuery::report(state, today)).rows, {"Gono", "sumpay"}),
                 keys(before.rows, {"Gono", "sumpay"}));
    }

    // An edited row keeps its place: listings in entry order, sums in the order of their groups,
    // whatever order the engine keeps its rows in.
    void rowsKeepTheirOrderAfterAnEdit_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("members") << 101 << "Gono" << QStringList{"00001", "00002", "00003", "00004", "00005"};
        QTest::newRow("registrations") << 202 << "Gono" << QStringList{"00001", "00003", "00002"};
        QTest::newRow("visits") << 401 << "InDate" << QStringList{"2015-03-02", "2015-03-05", "2015-03-01", "2015-03-08"};
        QTest::newRow("sum by day") << 206 << "GDate" << QStringList{"2015-03-02", "2015-03-03"};
        QTest::newRow("visits by member") << 402 << "Gono" << QStringList{"00001", "00003", "00005"};
    }

    void rowsKeepTheirOrderAfterAnEdit()
    {
        QFETCH(int, number);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        Database &db = m_home->db();
        // These updates set columns to their own values, so nothing changes but the rows are
        // rewritten. The expected lists keep the fixture's insert order, which shows the order
        // comes from the query and not from storage.
        for (const char *sql : {"UPDATE Gomast SET Jancount = Jancount WHERE Gono IN ('00001', '00002')",
                                "UPDATE Registry SET InPay = InPay WHERE Gono IN ('00001', '00003')",
                                "UPDATE Visit SET Incount = Incount WHERE Gono = '00001'"})
            QVERIFY2(db.exec(sql), qPrintable(db.lastError()));
        const Run r = run(db, ReportQuery::report(stateFor(number), today));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(keys(r.rows, {field}), expected);
    }

    // Whatever is typed gives a result or an error, never an SQL error, and the tables stay.
    void typedTextNeverBecomesSql_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        // Quotes, percent signs and statement text in a text column are accepted as plain values.
        QTest::newRow("quotes") << "Name" << "김'철\"수" << "힣'\"" << true;
        QTest::newRow("percent") << "Name" << "%" << "%" << true;
        QTest::newRow("semicolon") << "Name" << "'; DROP TABLE Gomast; --" << "\"); DELETE FROM Gomast; --" << true;
        QTest::newRow("hangul") << "HandPhone" << "공일공" << "구구구" << true;
        QTest::newRow("empty text bounds") << "Name" << "" << "" << true;
        // A number column refuses empty bounds and bounds without digits. A field that is not a
        // column name, including one with SQL or quotes around it, is refused. A different case of
        // a real column is accepted.
        QTest::newRow("empty number bounds") << "MiPay" << "" << "" << false;
        QTest::newRow("letters in a number") << "MiPay" << "abc" << "def" << false;
        QTest::newRow("digits among letters") << "MiPay" << "1a0'0;0" << "9x9) OR (1=1" << true;
        QTest::newRow("not a column") << "Nothing" << "1" << "2" << false;
        QTest::newRow("statement as field") << "Name; DROP TABLE Gomast" << "x'y" << "q;r" << false;
        QTest::newRow("quoted field") << "\"Name\"" << "x'y" << "q;r" << false;
        QTest::newRow("other case") << "name" << "가" << "힣" << true;
    }
    void typedTextNeverBecomesSql()
    {
        QFETCH(QString, field);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        Database &db = m_home->db();
        const ReportDef &def = *ReportCatalogue::find(101);
        const QStringList columns = run(db, ReportQuery::report(stateFor(101), today)).columns;
        ReportState state = stateFor(101);
        QString error;
        const auto c = ReportQuery::condition(def, columns, field, field, from, to, &error);
        // A condition is returned exactly when no error is set.
        QCOMPARE(bool(c), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        // Sorting is allowed only on a real column name, compared without regard to case.
        QCOMPARE(ReportQuery::setSort(state, columns, field, field, true), columns.contains(field, Qt::CaseInsensitive));
        if (c)
            state.conditions.addParameter(*c);
        // Even a condition made up by hand never pastes its field.
        state.conditions.addParameter({"손", field, from, to, {}});
        const BuiltQuery built = ReportQuery::report(state, today);
        // Every string contains the empty string, so an empty bound is checked against a control
        // character that never appears in SQL instead.
        QVERIFY(!built.sql.contains(from.isEmpty() ? QString("\x01") : from));
        QVERIFY(!built.sql.contains("DROP"));
        // A number column never gets text: a hand-made bound without a digit is refused, unsent.
        const bool refused = field == "MiPay" && !from.contains(QRegularExpression("[0-9]"));
        const Run r = run(db, built);
        QCOMPARE(r.ok, !refused);
        if (refused)
            QCOMPARE(r.error, ReportText::NeedDigits);
        else
            QVERIFY2(r.ok, qPrintable(r.error));
        // The mailing query takes the same conditions, so it fails or succeeds together with the
        // report.
        QCOMPARE(run(db, ReportQuery::mailing(state, today)).ok, !refused);
        QCOMPARE(gomastRows(db), 5);
    }

    // A boolean column (the locker's Status) compares 1/0, also typed as true/false.
    void booleanBoundsAreOneOrZero_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("lockers");
        // "True" and "true" both mean 1, and "false".."1" spans both lockers. A Korean word or a
        // blank bound is refused with NeedTrueFalse.
        QTest::newRow("1") << "1" << "1" << QStringList{"1"};
        QTest::newRow("0") << "0" << "0" << QStringList{"2"};
        QTest::newRow("true") << "True" << "true" << QStringList{"1"};
        QTest::newRow("both") << "false" << "1" << QStringList{"1", "2"};
        QTest::newRow("word") << "예" << "예" << QStringList{};
        QTest::newRow("blank") << "" << "1" << QStringList{};
    }
    void booleanBoundsAreOneOrZero()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, lockers);
        Database &db = m_home->db();
        const ReportDef &def = *ReportCatalogue::find(501);
        const QStringList columns = run(db, ReportQuery::report(stateFor(501), today)).columns;
        QString error;
        const auto c = ReportQuery::condition(def, columns, "Status", "상태", from, to, &error);
        // An empty expected list marks a row whose bounds must be refused.
        if (lockers.isEmpty()) {
            QVERIFY(!c);
            QCOMPARE(error, ReportText::NeedTrueFalse);
            return;
        }
        QVERIFY2(c, qPrintable(error));
        ReportState state = stateFor(501);
        state.conditions.addParameter(*c);
        const Run r = run(db, ReportQuery::report(state, today));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(sorted(keys(r.rows, {"RacaNo"})), lockers);
    }

    void dailyRevenueCountsArrearsNotPointsAndRefunds()
    {
        Database &db = m_home->db();
        // This stale row proves that build empties Temp before it fills it.
        db.exec("INSERT INTO Temp (Gdate, TotalCashPay) VALUES ('2014-01-01', 1)");
        QCOMPARE(DailyRevenue::build(db, "2015-03-01", "2015-03-31"), QString());
        const Run r = run(db, ReportQuery::report(stateFor(601), today));
        QMap<QString, QSqlRecord> day;
        for (const QSqlRecord &rec : r.rows)
            day[rec.value("Gdate").toString()] = rec;
        QVERIFY(!day.contains("2014-01-01")); // emptied first
        const QStringList columns = {"ProPayCash", "ProPayCredit", "ProMiPay", "CupPayCredit", "CupPayCash", "SalePayCash",
                                     "SalePayCredit", "SalePayPoint", "IpjangPay", "RacaPay", "TotalCreditPay", "TotalCashPay"};
        QCOMPARE(keys({day["2015-03-02"]}, columns).first(), QString("120000|0|30000|50000|0|3000|0|0|10000|0|50000|133000"));
        // ProMiPay gathers the arrears from registrations and sales: 60000 from 00003's
        // registration plus 10000 from the towel sale on 03-03.
        QCOMPARE(keys({day["2015-03-03"]}, columns).first(), QString("0|0|70000|0|0|0|0|0|0|0|0|0"));
        // The arrears payment is cash taken that day; the points are not money.
        QCOMPARE(keys({day["2015-03-04"]}, columns).first(), QString("0|0|-20000|0|0|20000|0|5000|0|0|0|20000"));
        // A day holding only a deposit refund.
        QCOMPARE(keys({day["2015-03-07"]}, columns).first(), QString("0|0|0|0|0|0|0|0|0|-10000|0|-10000"));
    }

    // More days than one insert takes: every day once, with its own amounts.
    void dailyRevenueOverManyDays()
    {
        Database &db = m_home->db();
        Transaction tx(db);
        for (int i = 0; i < 250; ++i)
            QVERIFY(db.insert("Inout2", {{"GDate", QDate(2016, 1, 1).addDays(i).toString(Qt::ISODate)}, {"OutPay", 1000 + i}}) > 0);
        QVERIFY(tx.commit());
        QCOMPARE(DailyRevenue::build(db, "2016-01-01", "2016-12-31"), QString());
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT Gdate) + COUNT(*) FROM Temp").toInt(), 500);
        // 250 × 1000 plus 0 + 1 + … + 249 = 31125.
        QCOMPARE(db.scalar("SELECT SUM(IpjangPay) FROM Temp").toDouble(), 250 * 1000.0 + 249 * 250 / 2);
        // 2016 is a leap year, so 04-10 is day index 100, and its amount is 1000 + 100.
        QCOMPARE(db.scalar("SELECT TotalCashPay FROM Temp WHERE Gdate = '2016-04-10'").toDouble(), 1100.0);
        // Day index 249 falls on 2016-09-06.
        QCOMPARE(db.scalar("SELECT MAX(Gdate) FROM Temp").toString(), QString("2016-09-06"));
    }

    void dailyRevenueStopsWhenTheStoreIsLocked()
    {
        Database &db = m_home->db();
        db.exec("INSERT INTO Temp (Gdate, TotalCashPay) VALUES ('2014-01-01', 1)");
        {
            // The block closes before the count, so the lock is released first. While it is held,
            // build returns an error and leaves Temp as it was, still holding the stale row.
            LockedFile other(db, true);
            QVERIFY(other.held());
            QVERIFY(!DailyRevenue::build(db, "2015-03-01", "2015-03-31").isEmpty());
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Temp").toInt(), 1);
    }

    void mailingListGivesRecipients()
    {
        Database &db = m_home->db();
        QList<QPair<int, int>> steps;
        // The callback records each (done, total) step, and the last step must be (4, 4).
        const QList<Recipient> all = ReportMailing::recipients(ReportMailing::rows(db, stateFor(101), today),
                                                               [&](int done, int total) { steps << qMakePair(done, total); });
        // Those who take mail, by post code.
        QStringList names;
        for (const Recipient &p : all)
            names << p.name;
        // 00003 declines mail, so it is absent. The others appear in post-code order: 100-200,
        // 300-100, 400-400, 500-500.
        QCOMPARE(names, (QStringList{"이영희", "김철수", "정하나", "한지민"}));
        QCOMPARE(steps.last(), qMakePair(4, 4));
        QCOMPARE(all[0].mobile, QString("010-2222-2222"));
        QVERIFY(all[0].birthday.isNull()); // "2015-13-45" is no date
        QCOMPARE(all[0].endDay, QDate(2015, 3, 20));
        QCOMPARE(all[1].birthday, QDate(2015, 3, 15));
        QVERIFY(all[1].reservation.isNull() && all[1].anniversary.isNull());

        // The report's conditions narrow the mailing list too.
        ReportState state = stateFor(101);
        const QStringList columns = run(db, ReportQuery::report(state, today)).columns;
        QString error;
        state.conditions.addParameter(
            *ReportQuery::condition(*ReportCatalogue::find(101), columns, "MiPay", "미수금액", "10,000", "50,000", &error));
        QCOMPARE(keys(ReportMailing::rows(db, state, today), {"Gono"}), (QStringList{"00001", "00004"}));

        // The programs list has no mailing list.
        QVERIFY(ReportQuery::mailing(stateFor(201), today).isEmpty());
        QVERIFY(ReportMailing::rows(db, stateFor(201), today).isEmpty());
    }

    // Joined lists: conditions and the report's sort on columns both tables hold.
    void joinedMailingListsTakeConditionsAndSort()
    {
        Database &db = m_home->db();
        ReportState reg = stateFor(202);
        const QStringList regColumns = run(db, ReportQuery::report(reg, today)).columns;
        QString error;
        reg.conditions.addParameter(
            *ReportQuery::condition(*ReportCatalogue::find(202), regColumns, "StartDate", "시작일", "2015-01-01", "2015-03-02", &error));
        QVERIFY(ReportQuery::setSort(reg, regColumns, "Name", "성명", false));
        QCOMPARE(keys(ReportMailing::rows(db, reg, today), {"Name"}), (QStringList{"이영희", "김철수"}));

        ReportState visits = stateFor(401);
        const QStringList visitColumns = run(db, ReportQuery::report(visits, today)).columns;
        visits.conditions.addParameter(
            *ReportQuery::condition(*ReportCatalogue::find(401), visitColumns, "Incount", "방문횟수", "1", "1", &error));
        // 00001 has two visits but appears once.
        QCOMPARE(sorted(keys(ReportMailing::rows(db, visits, today), {"Gono"})), (QStringList{"00001", "00003", "00005"}));
    }

    void handOffGoesToTheInstalledSender()
    {
        const QList<Recipient> list = {{"김철수", "010-1111-1111", {}, {}, {}, {}}};
        // No sender is installed yet, so the call returns with no effect.
        HandOff::sendList(list); // nothing installed: nothing happens
        QList<Recipient> got;
        HandOff::setListSender([&](const QList<Recipient> &l) { got = l; });
        HandOff::sendList(list);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().mobile, QString("010-1111-1111"));
    }

    void stateTexts()
    {
        ReportState s = stateFor(302);
        // The period prints as start~end. With no sort field set, the sort line is empty.
        QCOMPARE(s.periodText(), QString("2015-03-01~2015-03-31"));
        QCOMPARE(s.sortLine(), QString());
        s.sortField = "Name";
        s.sortDirection = "ASC";
        s.sortTitle = "성명";
        QCOMPARE(s.sortLine(), QString("오름차순 정렬 : 성명"));
        // reset clears the period, the sort and the conditions.
        s.reset(101);
        QVERIFY(s.periodText().isEmpty() && s.sortField.isEmpty() && s.conditions.isEmpty());
    }

private:
    // Created in init and destroyed in cleanup, so each test owns a fresh store.
    std::unique_ptr<TestHome> m_home;
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
