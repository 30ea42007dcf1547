/*
 * Checks the benchmark's Floor layer. numberedParameters must rewrite ? and :name placeholders
 * into $n form. sameAnswers runs one fixed script on SQLite and, when a test server is available,
 * on PostgreSQL in a fresh schema that is dropped afterwards. The script creates a probe table,
 * inserts through insert and many inside a transaction, and reads back through rows and
 * countAndFirst. It also checks that failures counts only the statement the engine refuses.
 */
#include "Floor.h"
#include "TestStore.h"

#include <QTemporaryDir>
#include <QTest>

// The benchmark's floor must do the whole work on either engine: a floor that skips rows, binds
// a value to the wrong place or fails quietly would make the program look slow beside it.
class TstFloor : public QObject
{
    Q_OBJECT
private slots:
    void numberedParameters_data();
    void numberedParameters();
    void sameAnswers_data();
    void sameAnswers();
};

void TstFloor::numberedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QStringList>("names");
    // The names list holds one entry per parameter number, empty for a positional ?. A repeated
    // name keeps its first number, so :c0a is $1 both times.
    QTest::newRow("positional") << "SELECT * FROM t WHERE a = ? AND b = ?" << "SELECT * FROM t WHERE a = $1 AND b = $2"
                                << QStringList{QString(), QString()};
    QTest::newRow("a name twice is one parameter")
        << "SELECT * FROM t WHERE (a >= :c0a) AND (b <= :c0b OR c = :c0a)"
        << "SELECT * FROM t WHERE (a >= $1) AND (b <= $2 OR c = $1)" << QStringList{":c0a", ":c0b"};
    QTest::newRow("literals, quoted names and comments left alone")
        << "SELECT '?', ':x', \"a?b\" FROM t -- what?\nWHERE a = ? AND b = 'it''s :y'"
        << "SELECT '?', ':x', \"a?b\" FROM t -- what?\nWHERE a = $1 AND b = 'it''s :y'" << QStringList{QString()};
    // The :: of a cast is not read as a name, while :b after it is.
    QTest::newRow("a cast is no name") << "SELECT a::text FROM t WHERE b = :b" << "SELECT a::text FROM t WHERE b = $1"
                                       << QStringList{":b"};
}

void TstFloor::numberedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(QStringList, names);
    QStringList found;
    QCOMPARE(::numberedParameters(sql, &found), numbered);
    QCOMPARE(found, names);
}

void TstFloor::sameAnswers_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgres") << true;
}

// The same statements on either engine give the same rows, keys and counts, and a statement the
// engine refuses is counted.
void TstFloor::sameAnswers()
{
    QFETCH(bool, postgres);
    QTemporaryDir dir;
    StoreAddress address = StoreAddress::sqliteFile(dir.filePath(QStringLiteral("floor.sqlite")));
    if (postgres) {
        // The pg_ run names the test server; a plain run has none.
        if (!TestStore::isPostgres() && !QFile::exists(qEnvironmentVariable("CORVANE_PG_CONNINFO")))
            QSKIP("no test server (CORVANE_PG_CONNINFO)");
        address = TestStore::server();
        address.schema = TestStore::newSchema();
    } else {
        // Opening the file for writing creates the empty SQLite file before Floor::open.
        QFile(address.file).open(QIODevice::WriteOnly);
    }
    std::unique_ptr<Floor> f = Floor::open(address);
    QCOMPARE(f->isPostgres(), postgres);
    f->exec(postgres ? "CREATE TABLE probe (k bigserial PRIMARY KEY, label text, amount double precision)"
                     : "CREATE TABLE probe (k INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT, amount REAL)");

    f->begin();
    const qint64 first = f->insert("INSERT INTO probe (label, amount) VALUES (?, ?)", {QStringLiteral("가나"), 1.5}, "k");
    const qint64 second = f->insert("INSERT INTO probe (label, amount) VALUES (?, ?)", {QStringLiteral("다라"), 2.0}, "k");
    // The last amount is an integer bound into the floating column; the sum below counts it as 30.
    f->many("INSERT INTO probe (label, amount) VALUES (?, ?)",
            {{QStringLiteral("마"), 10.0}, {QStringLiteral("바"), 20.25}, {QStringLiteral("사"), qint64(30)}});
    f->commit();
    QVERIFY(first > 0);
    // Keys come back from column k in insert order.
    QCOMPARE(second, first + 1);

    QByteArrayList labels;
    // amount >= 2.0 leaves out the 1.5 row, and the quoted '?' is a literal, so one value is bound
    // and four rows remain.
    QCOMPARE(f->rows((QByteArray("SELECT label FROM probe WHERE amount >= ? AND label <> '?' ORDER BY k") + f->forUpdate()).constData(),
                     {2.0}, &labels),
             4);
    QCOMPARE(labels, (QByteArrayList{"다라", "마", "바", "사"}));
    QCOMPARE(f->rows("SELECT * FROM probe WHERE k = ?", {second}), 1);
    QByteArrayList sums;
    f->rows("SELECT SUM(amount) FROM probe", {}, &sums);
    // 1.5 + 2 + 10 + 20.25 + 30 = 63.75.
    QCOMPARE(sums.value(0).toDouble(), 63.75);

    const QString report = QStringLiteral("SELECT label, amount FROM probe WHERE (amount >= :lo OR amount = :lo) AND amount < :hi ORDER BY amount");
    // Named values may come in any order, and :lo is used twice. The rows with 2 <= amount < 25
    // are 2.0, 10 and 20.25, so the count is 3.
    QCOMPARE(f->countAndFirst(report, {{":hi", 25.0}, {":lo", 2.0}}, 2), 3);
    QCOMPARE(f->failures(), 0);

    f->rows("SELECT nothing FROM probe");
    QCOMPARE(f->failures(), 1);
    // The floor is closed before its schema is dropped.
    f.reset();
    if (postgres)
        TestStore::dropSchema(address.schema);
}

QTEST_GUILESS_MAIN(TstFloor)
#include "tst_floor.moc"
