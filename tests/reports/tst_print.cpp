// The banded-report painter: pagination, repeated headings, page numbers, PDF text.
#include "reports/BandedReport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TstPrint : public QObject
{
    Q_OBJECT
private slots:
    void pagesKeepGroupsAndRepeatHeadings();
};

void TstPrint::pagesKeepGroupsAndRepeatHeadings()
{
    BandedReport r;
    r.title.height = 200;
    r.title.text(QRect(150, 0, 1800, 150), QStringLiteral("시험 보고서"), Qt::AlignCenter, 70, true);
    r.pageHeader.height = 60;
    r.pageHeader.text(QRect(150, 0, 1800, 60), QStringLiteral("머리글"));
    const ReportColumns cols({{QStringLiteral("번호"), 300, true}, {QStringLiteral("이름"), 1500, false}}, 150);
    r.columnHeader = cols.headings();
    // Six groups, each a keepWithNext header followed by 25 rows, add 156 bands and need at least
    // three pages.
    for (int g = 0; g < 6; ++g) {
        ReportBand head;
        head.height = 70;
        head.keepWithNext = true;
        head.text(QRect(150, 0, 1800, 70), QStringLiteral("그룹 %1").arg(g));
        r.add(head);
        for (int i = 0; i < 25; ++i)
            r.add(cols.row({QString::number(g * 100 + i), QStringLiteral("회원 %1-%2").arg(g).arg(i)}));
    }
    // pages() lists body band indexes per page. They must run 0, 1, 2 and so on with none skipped
    // or repeated, and no page may end on a keepWithNext band.
    const QList<QList<int>> pages = r.pages();
    QVERIFY(pages.size() >= 3);
    int seen = 0;
    for (const QList<int> &page : pages) {
        QVERIFY(!page.isEmpty());
        QVERIFY2(!r.body()[page.last()].keepWithNext, "a group header left alone at the foot of a page");
        for (int i : page)
            QCOMPARE(i, seen++);
    }
    QCOMPARE(seen, int(r.body().size()));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QVERIFY(r.writePdf(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext separates pages with form feeds, and their count must equal the size of pages().
    // Each page must carry the page header, the column headings and a footer like - 2 / 3 -.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages.size());
    QCOMPARE(text.count(QStringLiteral("시험 보고서")), 1); // the title on the first page only
    for (int n = 0; n < pageTexts.size(); ++n) {
        QVERIFY(pageTexts[n].contains(QStringLiteral("머리글")));
        QVERIFY(pageTexts[n].contains(QRegularExpression(QStringLiteral("번호 +이름"))));
        QVERIFY(pageTexts[n].contains(
            QRegularExpression(QStringLiteral("-\\s*%1\\s*/\\s*%2\\s*-").arg(n + 1).arg(pages.size()))));
    }
    // The last row of the last group ends up on the last page.
    QVERIFY(pageTexts.last().contains(QStringLiteral("회원 5-24")));
    // moneyOrBlank shows zero as blank and negatives with separators, while money writes zero as a
    // literal 0.
    QCOMPARE(BandedReport::moneyOrBlank(0), QString());
    QCOMPARE(BandedReport::moneyOrBlank(-1500), QStringLiteral("-1,500"));
    QCOMPARE(BandedReport::money(0), QStringLiteral("0"));
}

QTEST_MAIN(TstPrint)
#include "tst_print.moc"
