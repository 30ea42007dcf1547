/*
 * Checks that SqlText::toPostgres rewrites SQLite-style statement text into the text PostgreSQL
 * must receive. Most slots are data-driven pairs: the _data slot registers rows of input and
 * expected output through addCases, and the slot of the same name fetches one row and compares the
 * whole rewritten string exactly. The rows pin down several behaviours: schema names quoted in the
 * schema's spelling, literals and comments passed through, alias handling, added NULLS FIRST/LAST
 * words, and removal or replacement of SQLite-only words. Two further slots take no rows. One
 * checks the schema's mixed spellings and how each is written. The other calls toPostgres from
 * several threads at once.
 */
#include "datastore/SqlText.h"
#include "datastore/schema/Schema.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <QThread>

// The rules' statements as PostgreSQL must read them: schema names quoted in the schema's
// spelling, SQLite-only words replaced, and SQLite's order of NULLs kept.
class TestSqlText : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls a slot ending in _data first, then calls the slot with the matching name once
    // for each row it added, so each pair here must keep identical base names.
    void rulesStatements_data();
    void rulesStatements();
    void leavesLiteralsCommentsAndParameters_data();
    void leavesLiteralsCommentsAndParameters();
    void aliases_data();
    void aliases();
    void nullOrder_data();
    void nullOrder();
    void keywordsThatAreSchemaNames_data();
    void keywordsThatAreSchemaNames();
    void sqliteOnlyWords_data();
    void sqliteOnlyWords();
    // Takes no _data slot, so QtTest runs it once; it reads Schema::tables() directly rather than
    // rows.
    void differentlySpelledFieldsTakeOneSpelling();
    // Runs once and starts its own threads; it checks that concurrent calls return the same text
    // as a single call would.
    void sameAnswerFromManyThreads();
};

namespace {
// Row names are the input with line breaks turned into spaces, so a multi-line statement still
// names its row on one line of the test log, while the value stored in the sql column keeps its
// line breaks.
void addCases(std::initializer_list<std::pair<const char *, const char *>> cases)
{
    // Each pair is (input, expected); the two values are streamed in that order, so callers must
    // have added the sql column before the expected column.
    for (const auto &[in, out] : cases)
        QTest::newRow(QString::fromUtf8(in).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData())
            << QString::fromUtf8(in) << QString::fromUtf8(out);
}
} // namespace

void TestSqlText::rulesStatements_data()
{
    // Columns must exist before any QTest::newRow call, which is why addCases is called only after
    // both addColumn lines.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Real statements grouped by the area that issues them. Together they show bare names taking
    // the schema's spelling (Gdate becomes "GDate", Gaejung becomes "GAEJUNG") and table aliases
    // written without AS, such as G and A, left bare. They also show named and positional
    // parameters kept, COLLATE NOCASE and INDEXED BY dropped, LIKE turned into ILIKE, and IFNULL
    // turned into COALESCE. Not every ascending term gains NULLS FIRST; for example, Account's
    // Gdate and Num do not.
    addCases({
        // cashbook
        {R"q(SELECT Num, Gdate,GaejungCode,GaejungName,Inpay, OutPay, JanPay, InOutText From Account WHERE (Gdate >= :sDate) AND (Gdate <= :eDate) ORDER BY Gdate, Num)q",
         R"q(SELECT "Num", "GDate","GaejungCode","GaejungName","InPay", "OutPay", "Janpay", "InOutText" From "Account" WHERE ("GDate" >= :sDate) AND ("GDate" <= :eDate) ORDER BY "GDate", "Num")q"},
        {R"q(SELECT SUM(InPay) as Inpay, SUM(OutPay) as OutPay FROM Account WHERE gDate >= :sDate AND gDate <= :eDate)q",
         R"q(SELECT SUM("InPay") as "InPay", SUM("OutPay") as "OutPay" FROM "Account" WHERE "GDate" >= :sDate AND "GDate" <= :eDate)q"},
        {R"q(UPDATE Account SET Janpay = ? WHERE Num = ?)q", R"q(UPDATE "Account" SET "Janpay" = ? WHERE "Num" = ?)q"},
        {R"q(SELECT No, GaejungCode, GaejungName, InorOut FROM GAEJUNG ORDER BY GaejungCode, No)q",
         R"q(SELECT "No", "GaejungCode", "GaejungName", "InorOut" FROM "GAEJUNG" ORDER BY "GaejungCode" NULLS FIRST, "No")q"},
        {R"q(SELECT  GaejungCode, GaejungName, SUM(InPay) as InPay,SUM(OutPay) as OutPay FROM Account WHERE (Gdate >= :sdate  AND Gdate <= :eDate) GROUP BY GaejungCode, GaejungName)q",
         R"q(SELECT  "GaejungCode", "GaejungName", SUM("InPay") as "InPay",SUM("OutPay") as "OutPay" FROM "Account" WHERE ("GDate" >= :sdate  AND "GDate" <= :eDate) GROUP BY "GaejungCode", "GaejungName")q"},
        {R"q(SELECT G.GaejungCode, G.GaejungName, A.Gdate, A.InoutText, A.Inpay, A.OutPay FROM Gaejung  G INNER JOIN Account A ON (G.GaejungCode = A.Gaejungcode) WHERE ( A.Gdate >= :sdate AND A.Gdate <= :edate) ORDER BY G.gaejungcode, A.Gdate)q",
         R"q(SELECT G."GaejungCode", G."GaejungName", A."GDate", A."InOutText", A."InPay", A."OutPay" FROM "GAEJUNG"  G INNER JOIN "Account" A ON (G."GaejungCode" = A."GaejungCode") WHERE ( A."GDate" >= :sdate AND A."GDate" <= :edate) ORDER BY G."GaejungCode" NULLS FIRST, A."GDate")q"},
        // zipcode
        {R"q(SELECT Num FROM Zipcode WHERE Dong >= ? COLLATE NOCASE ORDER BY Dong COLLATE NOCASE, Num LIMIT 1)q",
         R"q(SELECT "Num" FROM "Zipcode" WHERE "Dong" >= ? ORDER BY "Dong" NULLS FIRST, "Num" LIMIT 1)q"},
        {R"q(SELECT Num FROM Zipcode ORDER BY Dong COLLATE NOCASE DESC, Num DESC LIMIT 1)q",
         R"q(SELECT "Num" FROM "Zipcode" ORDER BY "Dong" DESC NULLS LAST, "Num" DESC LIMIT 1)q"},
        {R"q(SELECT Zipcode, Sido, Gugun, EUBMYUN, RoadName, bdNo, Dong, abulk FROM RoadZipcode WHERE (RoadName LIKE ? ESCAPE '\' OR Dong LIKE ? ESCAPE '\' OR EUBMYUN LIKE ? ESCAPE '\') ORDER BY Sido, Gugun, RoadName, Num)q",
         R"q(SELECT "Zipcode", "Sido", "Gugun", "EUBMYUN", "RoadName", "bdNo", "Dong", "abulk" FROM "RoadZipcode" WHERE ("RoadName" ILIKE ? ESCAPE '\' OR "Dong" ILIKE ? ESCAPE '\' OR "EUBMYUN" ILIKE ? ESCAPE '\') ORDER BY "Sido" NULLS FIRST, "Gugun" NULLS FIRST, "RoadName" NULLS FIRST, "Num")q"},
        {R"q(DELETE FROM RoadZipcode)q", R"q(DELETE FROM "RoadZipcode")q"},
        // sales
        {R"q(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) INSERT INTO Raca (RacaNo, Gono, Name, sDate, eDate, Pay, prePay, Status) SELECT x, '', '', '', '', 0, 0, 0 FROM n)q",
         R"q(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) INSERT INTO "Raca" ("RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay", "Status") SELECT x, '', '', '', '', 0, 0, 0 FROM n)q"},
        {R"q(SELECT No, RacaNo, Gono, Name, sDate, eDate, Pay, prePay, Status FROM Raca ORDER BY RacaNo, No LIMIT ? OFFSET ?)q",
         R"q(SELECT "No", "RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay", "Status" FROM "Raca" ORDER BY "RacaNo" NULLS FIRST, "No" LIMIT ? OFFSET ?)q"},
        {R"q(SELECT Count(*) as CNT FROM Raca WHERE gono = ?)q", R"q(SELECT Count(*) as "Cnt" FROM "Raca" WHERE "Gono" = ?)q"},
        {R"q(SELECT No FROM SangMast WHERE SangPumName >= ? ORDER BY SangPumName, No LIMIT 1)q",
         R"q(SELECT "No" FROM "SangMast" WHERE "SangPumName" >= ? ORDER BY "SangPumName" NULLS FIRST, "No" LIMIT 1)q"},
        {R"q(SELECT No FROM SangMast ORDER BY SangPumName DESC, No DESC LIMIT 1)q",
         R"q(SELECT "No" FROM "SangMast" ORDER BY "SangPumName" DESC NULLS LAST, "No" DESC LIMIT 1)q"},
        {R"q(SELECT Sangho FROM User ORDER BY No LIMIT 1)q", R"q(SELECT "Sangho" FROM "User" ORDER BY "No" LIMIT 1)q"},
        {R"q(SELECT No, Sangho, SaNo FROM "User" ORDER BY No LIMIT 1)q",
         R"q(SELECT "No", "Sangho", "SaNo" FROM "User" ORDER BY "No" LIMIT 1)q"},
        {R"q(SELECT count(*) FROM "Program" WHERE "ProgramCode"=?)q", R"q(SELECT count(*) FROM "Program" WHERE "ProgramCode"=?)q"},
        {R"q(SELECT "GubunCode" FROM "Gubun" ORDER BY No DESC LIMIT 1)q", R"q(SELECT "GubunCode" FROM "Gubun" ORDER BY "No" DESC LIMIT 1)q"},
        {R"q(SELECT GDate, ProgramCode, ProgramName, GubunCode, Gubun, WeekCode, Week, TimeCode, DaesangCode, Daesang, ProgramTime, DamdangNo, DamdangName, StartDate, EndDate, StartTime, EndTime, COALESCE(Outpay,0), COALESCE(InPay,0), PayGubun FROM Registry WHERE No = ?)q",
         R"q(SELECT "GDate", "ProgramCode", "ProgramName", "GubunCode", "Gubun", "WeekCode", "Week", "TimeCode", "DaesangCode", "Daesang", "ProgramTime", "DamdangNo", "DamdangName", "StartDate", "EndDate", "StartTime", "EndTime", COALESCE("OutPay",0), COALESCE("InPay",0), "PayGubun" FROM "Registry" WHERE "No" = ?)q"},
        {R"q(SELECT Gjong, Gono, COALESCE(OutPay,0), COALESCE(MiPay,0), COALESCE(InPay,0), COALESCE(Point,0) FROM Inout WHERE No = ?)q",
         R"q(SELECT "Gjong", "Gono", COALESCE("OutPay",0), COALESCE("MiPay",0), COALESCE("InPay",0), COALESCE("Point",0) FROM "Inout" WHERE "No" = ?)q"},
        // app
        {R"q(SELECT Num, dName, Passwd, Level FROM UserList ORDER BY Num)q",
         R"q(SELECT "Num", "dName", "Passwd", "Level" FROM "UserList" ORDER BY "Num")q"},
        {R"q(SELECT MIN(Num) FROM UserList)q", R"q(SELECT MIN("Num") FROM "UserList")q"},
        // maintenance
        {R"q(SELECT g.Gono, g.Name, COALESCE(g.OutPay, 0), COALESCE(g.MiPay, 0),  COALESCE((SELECT SUM(Outpay) FROM Registry r WHERE r.Gono = g.Gono), 0) + COALESCE((SELECT SUM(OutPay) FROM Inout i WHERE i.Gono = g.Gono AND i.Gjong = '매출'), 0) AS charged FROM Gomast g ORDER BY g.Gono)q",
         R"q(SELECT g."Gono", g."Name", COALESCE(g."OutPay", 0), COALESCE(g."MiPay", 0),  COALESCE((SELECT SUM("OutPay") FROM "Registry" r WHERE r."Gono" = g."Gono"), 0) + COALESCE((SELECT SUM("OutPay") FROM "Inout" i WHERE i."Gono" = g."Gono" AND i."Gjong" = '매출'), 0) AS "charged" FROM "Gomast" g ORDER BY g."Gono" NULLS FIRST)q"},
        {R"q(SELECT RacaNo, Gono FROM Raca WHERE TRIM(COALESCE(Gono, '')) <> '' AND NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = Raca.Gono) ORDER BY RacaNo)q",
         R"q(SELECT "RacaNo", "Gono" FROM "Raca" WHERE TRIM(COALESCE("Gono", '')) <> '' AND NOT EXISTS (SELECT 1 FROM "Gomast" g WHERE g."Gono" = "Raca"."Gono") ORDER BY "RacaNo" NULLS FIRST)q"},
        {R"q(SELECT Gono, count(*) FROM Visit v WHERE NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = v.Gono) GROUP BY Gono ORDER BY Gono)q",
         R"q(SELECT "Gono", count(*) FROM "Visit" v WHERE NOT EXISTS (SELECT 1 FROM "Gomast" g WHERE g."Gono" = v."Gono") GROUP BY "Gono" ORDER BY "Gono" NULLS FIRST)q"},
        {R"q(DELETE FROM visit WHERE ( Indate >= :sDate) AND( Indate <= :eDate))q",
         R"q(DELETE FROM "Visit" WHERE ( "InDate" >= :sDate) AND( "InDate" <= :eDate))q"},
        {R"q(UPDATE Registry set OutPay = 0, Inpay= 0, Mipay=0, Point=0 WHERE (gdate >= :sDate) AND(gdate <= :eDate))q",
         R"q(UPDATE "Registry" set "OutPay" = 0, "InPay"= 0, "MiPay"=0, "Point"=0 WHERE ("GDate" >= :sDate) AND("GDate" <= :eDate))q"},
        {R"q(UPDATE Gomast SET juno = '')q", R"q(UPDATE "Gomast" SET "Juno" = '')q"},
        {R"q(SELECT BackupPath FROM Setup LIMIT 1)q", R"q(SELECT "BackupPath" FROM "Setup" LIMIT 1)q"},
        // members
        {R"q(DELETE FROM inout3 WHERE gono = :Gono)q", R"q(DELETE FROM "Inout3" WHERE "Gono" = :Gono)q"},
        {R"q(Select Gono, Name, Tel1, HandPhone, NameEng, StartDate, EndDate, gubun, jancount from Gomast where REPLACE(REPLACE(HandPhone,'-',''),' ','') Like ? ESCAPE '\' ORDER BY Gono)q",
         R"q(Select "Gono", "Name", "Tel1", "HandPhone", "NameEng", "StartDate", "EndDate", "Gubun", "Jancount" from "Gomast" where REPLACE(REPLACE("HandPhone",'-',''),' ','') ILIKE ? ESCAPE '\' ORDER BY "Gono" NULLS FIRST)q"},
        {R"q(SELECT Gono FROM Gomast WHERE Gono <> '' AND ltrim(Gono, '0123456789') = '' ORDER BY length(ltrim(Gono, '0')) DESC, ltrim(Gono, '0') DESC LIMIT 1)q",
         R"q(SELECT "Gono" FROM "Gomast" WHERE "Gono" <> '' AND ltrim("Gono", '0123456789') = '' ORDER BY length(ltrim("Gono", '0')) DESC NULLS LAST, ltrim("Gono", '0') DESC NULLS LAST LIMIT 1)q"},
        {R"q(UPDATE Gomast SET yBirthDay = ?, Nai = ? WHERE No = ?)q", R"q(UPDATE "Gomast" SET "yBirthDay" = ?, "Nai" = ? WHERE "No" = ?)q"},
        {R"q(SELECT Count(*) as CNT FROM GOMAST WHERE (Jancount> 0) and (gubun = '쿠폰회원'))q",
         R"q(SELECT Count(*) as "Cnt" FROM "Gomast" WHERE ("Jancount"> 0) and ("Gubun" = '쿠폰회원'))q"},
        {R"q(SELECT DamdangName FROM Damdang ORDER BY DamdangNo)q", R"q(SELECT "DamdangName" FROM "DamDang" ORDER BY "DamdangNo" NULLS FIRST)q"},
        // reports
        {R"q(SELECT * FROM Gomast WHERE (StartDate <= :sDate) AND (EndDate >= :eDate) AND (IFNULL(LastDate, '') < :LastVisit))q",
         R"q(SELECT * FROM "Gomast" WHERE ("StartDate" <= :sDate) AND ("EndDate" >= :eDate) AND (COALESCE("LastDate", '') < :LastVisit))q"},
        {R"q(SELECT Gono, Name, SUM(OutPay) AS Sumpay FROM Inout WHERE (GDate >= :sDate) AND (GDate <= :eDate) AND (Gjong = '매출') GROUP BY Gono, Name ORDER BY Sumpay)q",
         R"q(SELECT "Gono", "Name", SUM("OutPay") AS "Sumpay" FROM "Inout" WHERE ("GDate" >= :sDate) AND ("GDate" <= :eDate) AND ("Gjong" = '매출') GROUP BY "Gono", "Name" ORDER BY "Sumpay" NULLS FIRST)q"},
        {R"q(SELECT R.*, G.Tel1, G.HandPhone FROM Registry R, Gomast G WHERE (R.GDate >= :sDate) AND (R.GDate <= :eDate) AND (R.Gono = G.Gono))q",
         R"q(SELECT R.*, G."Tel1", G."HandPhone" FROM "Registry" R, "Gomast" G WHERE (R."GDate" >= :sDate) AND (R."GDate" <= :eDate) AND (R."Gono" = G."Gono"))q"},
        {R"q(SELECT DISTINCT V.Gono, V.Name, G.Post1, G.Dmto FROM Visit V, Gomast G WHERE (V.InDate >= :sDate) AND (V.Gono = G.Gono))q",
         R"q(SELECT DISTINCT V."Gono", V."Name", G."Post1", G."Dmto" FROM "Visit" V, "Gomast" G WHERE (V."InDate" >= :sDate) AND (V."Gono" = G."Gono"))q"},
        {R"q(SELECT V.Gono, G.Name, G.Jancount, SUM(V.Incount) AS Su FROM Visit V, Gomast G WHERE (V.Gono = G.Gono) GROUP BY V.Gono, G.Name, G.Jancount)q",
         R"q(SELECT V."Gono", G."Name", G."Jancount", SUM(V."Incount") AS "su" FROM "Visit" V, "Gomast" G WHERE (V."Gono" = G."Gono") GROUP BY V."Gono", G."Name", G."Jancount")q"},
        {R"q(SELECT * FROM Temp ORDER BY Gdate)q", R"q(SELECT * FROM "Temp" ORDER BY "GDate")q"},
        {R"q(SELECT GDate, SUM(IFNULL(Pay, 0)) + SUM(IFNULL(prePay, 0)) AS Inpay FROM RacaUsed WHERE (GDate >= :sDate) AND (GDate <= :eDate) GROUP BY GDate)q",
         R"q(SELECT "GDate", SUM(COALESCE("Pay", 0)) + SUM(COALESCE("prePay", 0)) AS "InPay" FROM "RacaUsed" WHERE ("GDate" >= :sDate) AND ("GDate" <= :eDate) GROUP BY "GDate")q"},
        {R"q(SELECT GDate, SUM(InPay) AS Inpay, SUM(MiPay) AS Mipay FROM Registry WHERE (GDate >= :sDate) AND (PayGubun = '현금') GROUP BY GDate)q",
         R"q(SELECT "GDate", SUM("InPay") AS "InPay", SUM("MiPay") AS "MiPay" FROM "Registry" WHERE ("GDate" >= :sDate) AND ("PayGubun" = '현금') GROUP BY "GDate")q"},
        {"SELECT count(*) FROM (\nSELECT * FROM Gomast WHERE MiPay > 0\n AND (Nai >= :c0a) AND (Nai <= :c0b)\nORDER BY Name DESC\n) AS r",
         "SELECT count(*) FROM (\nSELECT * FROM \"Gomast\" WHERE \"MiPay\" > 0\n AND (\"Nai\" >= :c0a) AND (\"Nai\" <= :c0b)\nORDER BY \"Name\" DESC NULLS LAST\n) AS \"r\""},
        // visits
        {R"q(SELECT Status, eDate FROM Raca WHERE Gono = ? COLLATE NOCASE ORDER BY RacaNo LIMIT 1)q",
         R"q(SELECT "Status", "eDate" FROM "Raca" WHERE "Gono" = ? ORDER BY "RacaNo" NULLS FIRST LIMIT 1)q"},
        {R"q(SELECT Gono FROM Gomast WHERE Tel1 = :TEL UNION SELECT Gono FROM Gomast WHERE Tel2 = :TEL)q",
         R"q(SELECT "Gono" FROM "Gomast" WHERE "Tel1" = :TEL UNION SELECT "Gono" FROM "Gomast" WHERE "Tel2" = :TEL)q"},
        {R"q(SELECT 1 FROM Visit WHERE Gono = ? AND InDate = ? LIMIT 1)q", R"q(SELECT 1 FROM "Visit" WHERE "Gono" = ? AND "InDate" = ? LIMIT 1)q"},
        // the store's own
        {R"q(SELECT No FROM Gomast INDEXED BY Gomast_IGono)q", R"q(SELECT "No" FROM "Gomast")q"},
        {R"q(SELECT No FROM Gomast ORDER BY "Name", No)q", R"q(SELECT "No" FROM "Gomast" ORDER BY "Name" NULLS FIRST, "No")q"},
        {R"q(SELECT * FROM "RacaUsed" WHERE Gono = ? ORDER BY GDate DESC, No DESC)q",
         R"q(SELECT * FROM "RacaUsed" WHERE "Gono" = ? ORDER BY "GDate" DESC, "No" DESC)q"},
        {R"q(SELECT * FROM "Visit" WHERE Gono = ? ORDER BY InDate DESC, No DESC)q",
         R"q(SELECT * FROM "Visit" WHERE "Gono" = ? ORDER BY "InDate" DESC NULLS LAST, "No" DESC)q"},
        {R"q(SELECT * FROM Gomast WHERE No IN (?,?,?))q", R"q(SELECT * FROM "Gomast" WHERE "No" IN (?,?,?))q"},
        {R"q(INSERT INTO "Inout" ("GDate","Gono","OutPay") VALUES (?,?,?))q", R"q(INSERT INTO "Inout" ("GDate","Gono","OutPay") VALUES (?,?,?))q"},
        {R"q(INSERT INTO "RacaUsed" ("Gtime","GDate") VALUES (?,?))q", R"q(INSERT INTO "RacaUsed" ("GTime","GDate") VALUES (?,?))q"},
        {R"q(UPDATE "Account" SET "Inpay"=?, "Outpay"=? WHERE "Num"=?)q", R"q(UPDATE "Account" SET "InPay"=?, "OutPay"=? WHERE "Num"=?)q"},
    });
}

// Shared by the rule rows: one call per row, with the rewrite compared character for character.
void TestSqlText::rulesStatements()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // The comparison is exact, so doubled spaces such as "SELECT  GaejungCode" must survive; the
    // rows therefore expect the translator to change only the words it rewrites and leave the
    // spacing around them alone.
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// Rows where text that looks like SQL must not be touched: single-quoted strings with doubled
// quotes, line and block comments, named and positional parameters, casts, numbers such as .5 and
// 1.5e3, E'' strings and dollar-quoted bodies. In the unterminated-string row, everything after
// the opening quote counts as string, so even Gomast stays unquoted.
void TestSqlText::leavesLiteralsCommentsAndParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // A quoted name that is not in the schema, such as "nothing", keeps its spelling, while a bare
    // Korean alias after AS is quoted as written; a ::text cast leaves the type name bare.
    addCases({
        {R"q(SELECT 'Gono LIKE ''Name''' FROM Gomast)q", R"q(SELECT 'Gono LIKE ''Name''' FROM "Gomast")q"},
        {R"q(SELECT 'it''s' || Name FROM Gomast WHERE Gono = '-- no comment')q",
         R"q(SELECT 'it''s' || "Name" FROM "Gomast" WHERE "Gono" = '-- no comment')q"},
        {"SELECT Name -- Gono ORDER BY like\nFROM Gomast", "SELECT \"Name\" -- Gono ORDER BY like\nFROM \"Gomast\""},
        {R"q(SELECT /* Name, 'x' ORDER BY Gono */ Gono FROM Gomast)q", R"q(SELECT /* Name, 'x' ORDER BY Gono */ "Gono" FROM "Gomast")q"},
        {R"q(SELECT * FROM Gomast WHERE Gono = :Gono AND Name = :name AND Tel1 = ?)q",
         R"q(SELECT * FROM "Gomast" WHERE "Gono" = :Gono AND "Name" = :name AND "Tel1" = ?)q"},
        {R"q(SELECT Gono::text, 1.5e3, .5 FROM Gomast)q", R"q(SELECT "Gono"::text, 1.5e3, .5 FROM "Gomast")q"},
        {R"q(SELECT "Gono""x", "nothing" FROM Gomast)q", R"q(SELECT "Gono""x", "nothing" FROM "Gomast")q"},
        {R"q(SELECT '성명' AS 이름, Name FROM Gomast WHERE Name = '홍길동')q", R"q(SELECT '성명' AS "이름", "Name" FROM "Gomast" WHERE "Name" = '홍길동')q"},
        {R"q(SELECT 'unterminated FROM Gomast)q", R"q(SELECT 'unterminated FROM Gomast)q"},
        {R"q(SELECT E'it\'s Name', $$ Gono 'x $$, $f$ Name $f$, Name FROM Gomast WHERE No = $1)q",
         R"q(SELECT E'it\'s Name', $$ Gono 'x $$, $f$ Name $f$, "Name" FROM "Gomast" WHERE "No" = $1)q"},
    });
}

// Same exact comparison as the rule rows; a single changed character inside a literal or comment
// fails the row.
void TestSqlText::leavesLiteralsCommentsAndParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// Rows for names introduced with AS. Such a name is quoted, and later bare uses of it in any case
// take its first spelling. For example, AS SumPay makes a later sumpay come out as "SumPay", and
// t.Gono after FROM Gomast AS T becomes "T"."Gono".
void TestSqlText::aliases_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // The remaining rows mark the limits. An alias spelled like a schema field takes the field's
    // spelling (outpay becomes "OutPay"). A function call named like an alias is left alone. The
    // alias is forgotten after a semicolon, so cnt2 in the second statement stays bare. A CTE name
    // and the type after CAST ... AS are not aliases.
    addCases({
        // later bare uses, in any case, take the first spelling
        {R"q(SELECT SUM(Pay) AS SumPay FROM Raca ORDER BY sumpay DESC)q",
         R"q(SELECT SUM("Pay") AS "SumPay" FROM "Raca" ORDER BY "SumPay" DESC NULLS LAST)q"},
        {R"q(SELECT SUM(Pay) AS "Total" FROM Raca ORDER BY TOTAL)q", R"q(SELECT SUM("Pay") AS "Total" FROM "Raca" ORDER BY "Total" NULLS FIRST)q"},
        {R"q(SELECT t.Gono FROM Gomast AS T WHERE t.Name = ?)q", R"q(SELECT "T"."Gono" FROM "Gomast" AS "T" WHERE "T"."Name" = ?)q"},
        // an alias named like a field takes the field's spelling
        {R"q(SELECT SUM(OutPay) AS outpay, count(*) AS gdate FROM Inout)q", R"q(SELECT SUM("OutPay") AS "OutPay", count(*) AS "GDate" FROM "Inout")q"},
        // an alias named like a function leaves the function alone
        {R"q(SELECT Gono AS Total, Total(Pay) FROM Raca)q", R"q(SELECT "Gono" AS "Total", Total("Pay") FROM "Raca")q"},
        // aliases belong to their statement
        {R"q(SELECT 1 AS Cnt2; SELECT cnt2 FROM x)q", R"q(SELECT 1 AS "Cnt2"; SELECT cnt2 FROM x)q"},
        // not aliases: a CTE's body, a type
        {R"q(WITH t AS (SELECT 1) SELECT CAST(Pay AS INTEGER), CAST(Gono AS text) FROM Raca)q",
         R"q(WITH t AS (SELECT 1) SELECT CAST("Pay" AS INTEGER), CAST("Gono" AS text) FROM "Raca")q"},
    });
}

// Each alias row is checked against the whole expected statement, so both the alias definition and
// every later use must match.
void TestSqlText::aliases()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// SQLite sorts NULLs first in ascending order and last in descending order, while PostgreSQL does
// the opposite by default; these rows expect ascending terms to gain NULLS FIRST and descending
// terms to gain NULLS LAST. A term that already states NULLS is left as it is.
void TestSqlText::nullOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // For example, "ORDER BY Name asc, Gono desc" keeps each direction word in its own case and
    // appends the matching NULLS clause after it. A column number such as 2 DESC is treated like
    // any other term. z.Num DESC, a key field, gets nothing, whereas No + 0 is an expression and
    // does get NULLS FIRST.
    addCases({
        {R"q(SELECT * FROM Gomast ORDER BY Name)q", R"q(SELECT * FROM "Gomast" ORDER BY "Name" NULLS FIRST)q"},
        {R"q(SELECT * FROM Gomast ORDER BY Name asc, Gono desc)q", R"q(SELECT * FROM "Gomast" ORDER BY "Name" asc NULLS FIRST, "Gono" desc NULLS LAST)q"},
        {R"q(SELECT * FROM Gomast ORDER BY Name NULLS LAST)q", R"q(SELECT * FROM "Gomast" ORDER BY "Name" NULLS LAST)q"},
        {R"q(SELECT * FROM Gomast ORDER BY 2 DESC, No)q", R"q(SELECT * FROM "Gomast" ORDER BY 2 DESC NULLS LAST, "No")q"},
        // key fields keep the key index
        {R"q(SELECT * FROM Zipcode z ORDER BY z.Num DESC)q", R"q(SELECT * FROM "Zipcode" z ORDER BY z."Num" DESC)q"},
        {R"q(SELECT * FROM Gomast ORDER BY No + 0)q", R"q(SELECT * FROM "Gomast" ORDER BY "No" + 0 NULLS FIRST)q"},
        // a comma inside a call does not split the term
        {R"q(SELECT * FROM Gomast ORDER BY COALESCE(Name, Gono) DESC, ltrim(Gono, '0'))q",
         R"q(SELECT * FROM "Gomast" ORDER BY COALESCE("Name", "Gono") DESC NULLS LAST, ltrim("Gono", '0') NULLS FIRST)q"},
        // subquery: the term ends at its parenthesis
        {R"q(SELECT * FROM (SELECT Gono FROM Gomast ORDER BY Gono DESC LIMIT 5) AS x ORDER BY Gono)q",
         R"q(SELECT * FROM (SELECT "Gono" FROM "Gomast" ORDER BY "Gono" DESC NULLS LAST LIMIT 5) AS "x" ORDER BY "Gono" NULLS FIRST)q"},
        {R"q(SELECT Gono FROM Gomast WHERE No = (SELECT No FROM Visit ORDER BY InDate) UNION SELECT Gono FROM Visit)q",
         R"q(SELECT "Gono" FROM "Gomast" WHERE "No" = (SELECT "No" FROM "Visit" ORDER BY "InDate" NULLS FIRST) UNION SELECT "Gono" FROM "Visit")q"},
        // comments and line breaks after a term stay after the added words
        {"SELECT * FROM Gomast ORDER BY Name /* why */\n", "SELECT * FROM \"Gomast\" ORDER BY \"Name\" NULLS FIRST /* why */\n"},
        {"SELECT * FROM Gomast ORDER\nBY Name;SELECT 1", "SELECT * FROM \"Gomast\" ORDER\nBY \"Name\" NULLS FIRST;SELECT 1"},
    });
}

// A term ends at a comma outside parentheses, at a closing parenthesis, at LIMIT or UNION, or at a
// semicolon. A trailing comment or line break stays after the added words, as the last two rows
// show.
void TestSqlText::nullOrder()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // Compares the whole statement, so an added clause in the wrong place, such as after a
    // trailing comment, fails the row.
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// The schema names that PostgreSQL also reads as keywords: User (reserved), Name, Level, No,
// Temp. A table or field in those places is quoted; the keyword, where its place says so, is not.
void TestSqlText::keywordsThatAreSchemaNames_data()
{
    // The rows contrast keyword uses with name uses. TEMP in CREATE TEMP TABLE, LEVEL in SET
    // TRANSACTION, NO in NO ACTION and name after a :: cast stay bare, while the same words used
    // as tables or fields are quoted.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Function names such as max, min, length, upper and lower stay unquoted while their
    // schema-name arguments are quoted, and a lone BEGIN passes through unchanged.
    addCases({
        {R"q(SELECT Name, Level FROM User, UserList WHERE No = Num)q", R"q(SELECT "Name", "Level" FROM "User", "UserList" WHERE "No" = "Num")q"},
        {R"q(SELECT * FROM Temp WHERE Gdate = ?)q", R"q(SELECT * FROM "Temp" WHERE "GDate" = ?)q"},
        {R"q(CREATE TEMP TABLE x (a integer))q", R"q(CREATE TEMP TABLE x (a integer))q"},
        {R"q(CREATE TABLE x (a integer REFERENCES Gomast (No) ON DELETE NO ACTION))q",
         R"q(CREATE TABLE x (a integer REFERENCES "Gomast" ("No") ON DELETE NO ACTION))q"},
        {R"q(SET TRANSACTION ISOLATION LEVEL READ COMMITTED)q", R"q(SET TRANSACTION ISOLATION LEVEL READ COMMITTED)q"},
        {R"q(SELECT relname::name, 'x'::name FROM pg_class)q", R"q(SELECT relname::name, 'x'::name FROM pg_class)q"},
        {R"q(select count(*), max(No), min(Num), sum(Pay), length(Name), upper(Gono), lower(Gono) from Raca)q",
         R"q(select count(*), max("No"), min("Num"), sum("Pay"), length("Name"), upper("Gono"), lower("Gono") from "Raca")q"},
        {R"q(SELECT CASE WHEN Status IS NOT NULL THEN 1 ELSE 0 END FROM Raca WHERE RacaNo BETWEEN ? AND ? AND Gono IN (SELECT Gono FROM Gomast) GROUP BY Status HAVING COUNT(*) > 1)q",
         R"q(SELECT CASE WHEN "Status" IS NOT NULL THEN 1 ELSE 0 END FROM "Raca" WHERE "RacaNo" BETWEEN ? AND ? AND "Gono" IN (SELECT "Gono" FROM "Gomast") GROUP BY "Status" HAVING COUNT(*) > 1)q"},
        {R"q(BEGIN)q", R"q(BEGIN)q"},
    });
}

// Runs each keyword row through the same exact comparison used by the other data-driven slots.
void TestSqlText::keywordsThatAreSchemaNames()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// IfNull written with a space before its parenthesis still becomes COALESCE, and the space is
// kept. A trailing collate nocase is dropped together with the space before it. INDEXED BY is
// removed even when the index name is quoted, and so is NOT INDEXED.
void TestSqlText::sqliteOnlyWords_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    addCases({
        {R"q(SELECT * FROM Gomast WHERE Name NOT LIKE ? AND Gono like ?)q", R"q(SELECT * FROM "Gomast" WHERE "Name" NOT ILIKE ? AND "Gono" ILIKE ?)q"},
        {R"q(SELECT ifnull(Pay,0), IfNull (prePay, 0) FROM Raca)q", R"q(SELECT COALESCE("Pay",0), COALESCE ("prePay", 0) FROM "Raca")q"},
        {R"q(SELECT * FROM Gomast WHERE Name = ? collate nocase)q", R"q(SELECT * FROM "Gomast" WHERE "Name" = ?)q"},
        {R"q(SELECT * FROM Gomast INDEXED BY "Gomast_IName" WHERE Name = ?)q", R"q(SELECT * FROM "Gomast" WHERE "Name" = ?)q"},
        {R"q(SELECT * FROM Gomast NOT INDEXED)q", R"q(SELECT * FROM "Gomast")q"},
        {R"q(REINDEX Gomast_igono)q", R"q(REINDEX "Gomast_IGono")q"},
        // left to the rules: they are written without these
        {R"q(SELECT rowid FROM Setup WHERE Gono GLOB ?)q", R"q(SELECT rowid FROM "Setup" WHERE "Gono" GLOB ?)q"},
        {R"q(PRAGMA user_version)q", R"q(PRAGMA user_version)q"},
        {R"q(pragma table_info(Gomast))q", R"q(pragma table_info(Gomast))q"},
    });
}

// Checks each SQLite-only-word row against its expected PostgreSQL text.
void TestSqlText::sqliteOnlyWords()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::toPostgres(sql), expected);
}

// Any field spelled differently in two tables must be one of the four whose spelling the server's
// tables take; a fifth would make a column the translator cannot name.
void TestSqlText::differentlySpelledFieldsTakeOneSpelling()
{
    // Tables and fields share one map keyed by lowercase name, so a table and a field that differ
    // only in case would also count as one name with two spellings.
    QHash<QString, QSet<QString>> spellings;
    for (const Schema::Table &t : Schema::tables()) {
        // Inserting into a QSet keeps each distinct spelling once, so a field repeated with the
        // same spelling in many tables adds nothing.
        spellings[t.name.toLower()].insert(t.name);
        for (const Schema::Field &f : t.fields)
            spellings[f.name.toLower()].insert(f.name);
    }
    // Collects the lowercase names whose set holds more than one spelling.
    QStringList mixed;
    for (auto it = spellings.cbegin(); it != spellings.cend(); ++it)
        if (it->size() > 1)
            mixed << it.key();
    // QHash iteration order is unspecified and QStringList comparison is order-sensitive, so
    // sorting makes the comparison below stable.
    mixed.sort();
    // Exactly these four names may be spelled in more than one way; adding a new mixed spelling to
    // the schema makes this fail until the translator and this list both account for it.
    QCOMPARE(mixed, (QStringList{"gdate", "gtime", "inpay", "outpay"}));
    // Tries every written form against every target name but compares only the matching pairs,
    // four in all: gdate→"GDate", GTIME→"GTime", inpay→"InPay", Outpay→"OutPay". A lone bare word
    // is expected to be quoted as a field.
    for (const char *name : {"GDate", "GTime", "InPay", "OutPay"})
        for (const char *written : {"gdate", "GTIME", "inpay", "Outpay"})
            if (QString::fromLatin1(written).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                QCOMPARE(SqlText::toPostgres(QString::fromLatin1(written)), QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'));
}

// Each thread builds a statement that differs only in its trailing number and expects the same
// text back with Name, Gomast and No quoted and the number untouched.
void TestSqlText::sameAnswerFromManyThreads()
{
    // More texts than the cache holds, from several threads, so lookups race with clearing.
    QList<QThread *> threads;
    // Four threads may count mismatches at once, so the counter is atomic; a relaxed add is enough
    // because the total is read only after every thread has been joined.
    QAtomicInt wrong = 0;
    // wrong is captured by reference, which works because the threads finish before this function
    // returns; t is captured by value so each thread keeps its own index.
    for (int t = 0; t < 4; ++t)
        threads << QThread::create([&wrong, t] {
            for (int i = 0; i < 3000; ++i) {
                // Numbers run over 0..2499, so each thread repeats texts. For example, thread 0
                // gets "0" at i = 0 and again at i = 2500 (17500 % 2500 = 0), and the offset t
                // means the threads reach the same text at different times.
                const QString n = QString::number((i * 7 + t) % 2500);
                if (SqlText::toPostgres(QStringLiteral("SELECT Name FROM Gomast WHERE No = ") + n)
                    != QStringLiteral("SELECT \"Name\" FROM \"Gomast\" WHERE \"No\" = ") + n)
                    wrong.fetchAndAddRelaxed(1);
            }
        });
    // All threads are started before any is waited on, so their calls overlap.
    for (QThread *t : threads)
        t->start();
    // A QThread must not be deleted while it runs, so each one is joined with wait() before
    // delete.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    // Any thread that got a different answer even once makes the count non-zero.
    QCOMPARE(wrong.loadRelaxed(), 0);
}

// Builds main() with a QCoreApplication and no GUI. The moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
