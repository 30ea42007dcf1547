// The viewer's grid model over a report run, and the printed form of a grid.
#include "TestHome.h"

#include "core/Clock.h"
#include "reports/GridPrint.h"
#include "tableexport/GridTable.h"
#include "reports/ReportModel.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// Each test function runs between init and cleanup, so every report period and every printed date
// below is worked out against the same pinned moment.
class TstReportModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function; pinning the clock makes Clock::today(), which
    // run() passes to ReportQuery::report, give the same answer on every run.
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 10), QTime(10, 0))); }
    // Qt Test calls this after every test function; it hands Clock an empty QDateTime in place of
    // the pinned moment.
    void cleanup() { Clock::setFixed({}); }
    void largeReportOpensWithoutReadingEveryRow();
    void numbersShowSeparatorsWithoutDecimals_data();
    void numbersShowSeparatorsWithoutDecimals();
    void titlesAndHiddenColumnsComeFromTheTitleSet();
    void printedGridFitsThePageAndCarriesTitleDateAndPage();
    void manyColumnsShrinkTheTextAndKeepNarrowColumnsWhole();
    void emptyGridStillPrints();
};

namespace {

// reset(number) sets the state up for that report first, and only then are the period bounds
// overwritten. The empty defaults are for reports run without a period.
ReportState stateFor(int number, const QString &from = {}, const QString &to = {})
{
    ReportState s;
    s.reset(number);
    s.periodStart = from;
    s.periodEnd = to;
    return s;
}

// The catalogue entry is dereferenced without a check, so the number must be one that
// ReportCatalogue::find knows. The tests compare the returned text with an empty QString, so empty
// means the run went through.
QString run(TestHome &home, ReportModel &model, const ReportState &state)
{
    return model.run(home.db(), *ReportCatalogue::find(state.number), ReportQuery::report(state, Clock::today()));
}

// Runs the external pdftotext tool with layout kept and "-" as the output, so the text arrives on
// standard output. It waits at most 30 seconds. If the tool cannot start, the result is empty and
// every contains() check on it fails.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// 5000 visits of one member: InDate cycles through 60 days (i % 60) and InTime holds i itself, so
// every row can still be told apart after sorting.
void TstReportModel::largeReportOpensWithoutReadingEveryRow()
{
    TestHome home;
    home.db().insert(QStringLiteral("Gomast"), {{"Gono", "00001"}, {"Name", QStringLiteral("김방문")}});
    // One transaction around the 5000 inserts; the loop's QVERIFYs return early on a failed
    // insert, leaving it open.
    QVERIFY(home.db().begin());
    for (int i = 0; i < 5000; ++i)
        QVERIFY(home.db().exec(QStringLiteral("INSERT INTO Visit (Gono, Name, InDate, InTime) VALUES ('00001', '김방문', ?, ?)"),
                               {QDate(2015, 1, 1).addDays(i % 60).toString(Qt::ISODate), QString::number(i)}));
    QVERIFY(home.db().commit());

    ReportModel model;
    // The year-long period covers all 60 visit days, so every inserted row belongs to the report.
    QCOMPARE(run(home, model, stateFor(401, "2015-01-01", "2015-12-31")), QString());
    // totalRows counts the whole result, while rowCount counts only the rows loaded so far; the
    // next line checks that far fewer than all of them are loaded at first.
    QCOMPARE(model.totalRows(), 5000);
    QVERIFY2(model.rowCount() < 1000, qPrintable(QString::number(model.rowCount())));
    QVERIFY(model.canFetchMore());
    // The joined column arrives with the row.
    QVERIFY(model.column(QStringLiteral("HandPhone")) >= 0);
    // Scrolled to the end: every row once, in the report's order.
    const QString firstShown = model.data(model.index(0, model.column(QStringLiteral("InTime")))).toString();
    // Each fetchMore loads one more batch; the loop ends once canFetchMore reports that the last
    // row is in.
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 5000);
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.data(model.index(r, model.column(QStringLiteral("InTime")))).toString();
    QCOMPARE(shown.first(), firstShown);
    // The same report query is run directly, without the model, as the reference for both content
    // and order.
    QSqlQuery whole;
    QVERIFY(ReportQuery::report(stateFor(401, "2015-01-01", "2015-12-31"), Clock::today()).prepare(home.db(), whole));
    QVERIFY(home.db().run(whole));
    QStringList expected;
    while (whole.next())
        expected << whole.value(whole.record().indexOf(QStringLiteral("InTime"))).toString();
    QCOMPARE(shown, expected);
}

// 1234567.6 must show as 1,234,568, so the fraction is rounded, not cut off; the negative row
// checks that the sign stays in front of the separators.
void TstReportModel::numbersShowSeparatorsWithoutDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("thousands") << 1234.0 << "1,234";
    QTest::newRow("negative") << -1234.0 << "-1,234";
    QTest::newRow("millions, rounded") << 1234567.6 << "1,234,568";
    QTest::newRow("small") << 12.0 << "12";
}

// Through the model: the stored amount of a member as the grid shows it.
void TstReportModel::numbersShowSeparatorsWithoutDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    TestHome home;
    // Report 101 is run over a single member whose MiPay holds the test value, so row 0 of the
    // grid is that member.
    home.db().insert(QStringLiteral("Gomast"), {{"Gono", "00001"}, {"Name", QStringLiteral("회원")}, {"MiPay", value}});
    ReportModel model;
    QCOMPARE(run(home, model, stateFor(101)), QString());
    const int col = model.column(QStringLiteral("MiPay"));
    QVERIFY(col >= 0);
    QCOMPARE(model.kind(col), ColumnKind::Number);
    QCOMPARE(model.data(model.index(0, col)).toString(), shown);
    // The alignment role carries a combination of flags, so only the AlignRight bit is tested; the
    // Name check below shows that text columns lack it.
    QVERIFY(model.data(model.index(0, col), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    const int name = model.column(QStringLiteral("Name"));
    QVERIFY(!(model.data(model.index(0, name), Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
}

// With no members the report still runs: zero rows, but the columns, their titles and their hidden
// flags are all in place.
void TstReportModel::titlesAndHiddenColumnsComeFromTheTitleSet()
{
    TestHome home;
    ReportModel model;
    QCOMPARE(run(home, model, stateFor(101)), QString());
    QCOMPARE(model.totalRows(), 0);
    const int gono = model.column(QStringLiteral("Gono"));
    QCOMPARE(model.headerData(gono, Qt::Horizontal).toString(), QStringLiteral("회원번호"));
    QCOMPARE(model.field(gono), QStringLiteral("Gono"));
    QVERIFY(model.isHidden(model.column(QStringLiteral("No"))));
    QVERIFY(model.isHidden(model.column(QStringLiteral("Memo"))));
    QVERIFY(!model.isHidden(gono));
    // The name is matched without regard to letter case.
    QVERIFY(model.columnNames().contains(QStringLiteral("MiPay"), Qt::CaseInsensitive));
}

void TstReportModel::printedGridFitsThePageAndCarriesTitleDateAndPage()
{
    // titles and rightAligned are parallel lists, one entry per column; only the amount column is
    // right-aligned.
    GridTable table;
    table.titles = {QStringLiteral("회원번호"), QStringLiteral("성명"), QStringLiteral("자택주소1"), QStringLiteral("미수금액")};
    table.rightAligned = {false, false, false, true};
    // The first cell is i padded to five digits with zeros (7 gives "00007"). The address ends in
    // the row's own number, so the last row's text can be found in the PDF.
    for (int i = 0; i < 80; ++i)
        table.rows << QList<GridCell>{GridCell::of(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))),
                                      GridCell::of(QStringLiteral("홍길동")),
                                      GridCell::of(QStringLiteral("서울특별시 강남구 테헤란로 123 가나다빌딩 4층 회원%1").arg(i)),
                                      GridCell::money(1234567)};
    // The printable width is the page width less one margin on each side.
    const int width = BandedReport::PageWidth - 2 * BandedReport::Margin;
    // Widths are fitted for a font size of 28; the next line requires them to add up exactly to
    // the printable width.
    const QList<int> widths = GridPrint::fittedWidths(table, width, 28);
    QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0), width);
    QVERIFY(widths.at(2) > widths.at(0) && widths.at(2) > widths.at(1)); // the long address gets the room

    // The title and the printed-date text are passed in ready-made; the checks below look for them
    // word for word in the extracted PDF text.
    const BandedReport report = GridPrint::build(table, QStringLiteral("회원 등록 현황[2015-03-01~2015-03-31]"), QStringLiteral("2015-03-10"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    QVERIFY(report.writePdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("회원 등록 현황[2015-03-01~2015-03-31]")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("출력일 : 2015-03-10")));
    QVERIFY(text.contains(QStringLiteral("Page. 1")));
    // 80 rows need more than one page, so the last page number must also appear in the footer
    // text.
    QVERIFY(report.pageCount() > 1);
    QVERIFY(text.contains(QStringLiteral("Page. %1").arg(report.pageCount())));
    // Every column made it onto the page, the last one whole.
    QVERIFY(text.contains(QStringLiteral("미수금액")));
    QVERIFY(text.contains(QStringLiteral("1,234,567")));
    QVERIFY(text.contains(QStringLiteral("회원79")));
}

// The whole member list on a portrait page: the text gets smaller, short columns keep their
// width and the long ones wrap rather than run off the page.
void TstReportModel::manyColumnsShrinkTheTextAndKeepNarrowColumnsWhole()
{
    // 40 left-aligned columns; the first gets a one-character title and one-character cells, and
    // every other cell holds a long address.
    GridTable table;
    for (int c = 0; c < 40; ++c) {
        table.titles << QStringLiteral("항목%1").arg(c);
        table.rightAligned << false;
    }
    table.titles[0] = QStringLiteral("성");
    for (int r = 0; r < 3; ++r) {
        QList<GridCell> row;
        row << GridCell::of(QStringLiteral("김"));
        for (int c = 1; c < 40; ++c)
            row << GridCell::of(QStringLiteral("서울특별시 강남구 테헤란로 %1").arg(c));
        table.rows << row;
    }
    const int width = BandedReport::PageWidth - 2 * BandedReport::Margin;
    // With this many columns the fitted size must come out below the 28 that the four-column test
    // uses.
    const int size = GridPrint::fittedFontSize(table, width);
    QVERIFY(size < 28);
    const QList<int> widths = GridPrint::fittedWidths(table, width, size);
    QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0), width);
    // The one-character column must still be at least two font sizes wide and must not be squeezed
    // by the long columns.
    QVERIFY2(widths.at(0) >= size * 2, qPrintable(QString::number(widths.at(0)))); // "성" stays readable
    for (int w : widths)
        QVERIFY(w > 0);
    // Rows grow to hold the wrapped text.
    const BandedReport report = GridPrint::build(table, QStringLiteral("회원 등록 현황"), QStringLiteral("2015-03-10"));
    // The first body band is taller than two font sizes, which only wrapped text makes it.
    QVERIFY(report.body().first().height > size * 2);
}

// A grid with titles but no rows still makes a one-page PDF with its title and header row.
void TstReportModel::emptyGridStillPrints()
{
    GridTable table;
    table.titles = {QStringLiteral("회원번호"), QStringLiteral("성명")};
    table.rightAligned = {false, false};
    const BandedReport report = GridPrint::build(table, QStringLiteral("미수 회원 현황"), QStringLiteral("2015-03-10"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(report.writePdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("미수 회원 현황")));
    QVERIFY(text.contains(QStringLiteral("회원번호")));
    QVERIFY(text.contains(QStringLiteral("Page. 1")));
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstReportModel)
#include "tst_reportmodel.moc"
