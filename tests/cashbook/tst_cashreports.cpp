// The three printed cash book reports rendered to PDF and read back as text.
#include "CashFixture.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "cashbook/CashReports.h"
#include "cashbook/CashText.h"
#include "core/ui/DateBox.h"
#include "cashbook/ui/TFrmAccountPrint.h"
#include "core/Clock.h"

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace CashFixture;
using CashReports::Kind;

namespace {

// The page text as pdftotext lays it out.
QString pdfText(const BandedReport &report)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setFullPage(true);
    if (!report.render(&printer))
        return {};
    // KEEP_PDF=/some/prefix keeps the pages for a look.
    static int n = 0;
    if (qEnvironmentVariableIsSet("KEEP_PDF"))
        QFile::copy(file, qEnvironmentVariable("KEEP_PDF") + QString::number(++n) + QStringLiteral(".pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString squeezed(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Categories 0001 (income) and 0002 (expense); entries of a deleted category 0009 and a
// carry-over entry 0000 that only the journal and the totals show.
void fill(Database &db)
{
    account(db, "0001", "회비", "수입");
    account(db, "0002", "전기료", "지출");
    entry(db, "2015-03-01", "0001", "회비", 100000, 0, "3월 회비 김철수");
    entry(db, "2015-03-02", "0002", "전기료", 0, 30000, "2월분 전기요금");
    entry(db, "2015-03-03", "0001", "회비", 50000, 0, "3월 회비 이영희");
    entry(db, "2015-03-03", "0002", "전기료", 0, 4000, "누진 요금");
    entry(db, "2015-03-04", "0009", "없는계정", 7000, 0, "지운 계정의 수입");
    entry(db, "2015-03-05", "0000", "자료삭제", 500000, 200000, "2015-01-01~2015-01-31");
    entry(db, "2015-04-01", "0001", "회비", 99000, 0, "기간 밖");
    QVERIFY(CashBook(db).recompute());
}

} // namespace

class TstCashReports : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 31), QTime(9, 30, 15))); }
    void cleanup() { Clock::setFixed({}); }
    void journal();
    void totals();
    void ledger();
    void emptyPeriod_data();
    void emptyPeriod();
    void printDialogRefusesBadDates_data();
    void printDialogRefusesBadDates();
};

void TstCashReports::journal()
{
    TestHome home;
    fill(home.db());
    const QString text = pdfText(CashReports::build(Kind::Journal, home.db(), "2015-03-01", "2015-03-31", Clock::now()));
    const QString flat = squeezed(text);
    QVERIFY2(flat.contains(QStringLiteral("현금출납부")), qPrintable(text));
    for (const char *s : {"담당", "과장", "부장", "사장", "년월일", "계정코드", "계정명", "내용", "수입", "지출", "잔금",
                          "2015-03-3109:30:15"})
        QVERIFY2(flat.contains(QString::fromUtf8(s)), s);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("2015-03-02 +0002 +전기료 +2월분 전기요금 +0 +30,000 +70,000"))));
    QVERIFY(text.contains(QStringLiteral("자료삭제")));
    QVERIFY(text.contains(QStringLiteral("지운 계정의 수입")));
    QVERIFY(!text.contains(QStringLiteral("기간 밖")));
    QVERIFY(flat.contains(QStringLiteral("총6건")));
    QVERIFY(flat.contains(QStringLiteral("수입합계:657,000")));
    QVERIFY(flat.contains(QStringLiteral("지출합계:234,000")));
    QVERIFY(flat.contains(QStringLiteral("잔금합계:423,000")));
}

void TstCashReports::totals()
{
    TestHome home;
    fill(home.db());
    // A copied name that differs makes a row of its own.
    entry(home.db(), "2015-03-06", "0001", "회비(구)", 1000, 0);
    const QString text = pdfText(CashReports::build(Kind::Totals, home.db(), "2015-03-01", "2015-03-31", Clock::now()));
    const QString flat = squeezed(text);
    for (const char *s : {"계정별합계", "수입금액", "지출금액", "잔여금액", "총5건입니다."})
        QVERIFY2(flat.contains(QString::fromUtf8(s)), s);
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("0001 +회비 +150,000 +0 +150,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("0001 +회비\\(구\\) +1,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("0002 +전기료 +0 +34,000 +-34,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("0000 +자료삭제 +500,000 +200,000 +300,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("0009 +없는계정 +7,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("658,000 +234,000 +424,000"))));
}

void TstCashReports::ledger()
{
    TestHome home;
    fill(home.db());
    const QString text = pdfText(CashReports::build(Kind::Ledger, home.db(), "2015-03-01", "2015-03-31", Clock::now()));
    const QString flat = squeezed(text);
    QVERIFY2(flat.contains(QStringLiteral("계정별원장")), qPrintable(text));
    QVERIFY(flat.contains(QStringLiteral("계정코드:0001")));
    QVERIFY(flat.contains(QStringLiteral("계정명:전기료")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("2 +2015-03-03 +3월 회비 이영희 +50,000 +0"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("1 +2015-03-02 +2월분 전기요금 +0 +30,000"))));
    QVERIFY(!text.contains(QStringLiteral("자료삭제")));
    QVERIFY(!text.contains(QStringLiteral("2015-01-01~2015-01-31")));
    QVERIFY(!text.contains(QStringLiteral("지운 계정")));
    QVERIFY(!text.contains(QStringLiteral("기간 밖")));
    QCOMPARE(flat.count(QStringLiteral("총2건입니다.")), 2);
    QVERIFY(flat.contains(QStringLiteral("총4건입니다.")));
    // Group 0001: income 150,000, no expense; group 0002 the other way round. "###,###"
    // prints nothing for a zero subtotal.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList incomeSub, expenseSub;
    for (const QString &l : lines) {
        if (l.contains(QStringLiteral("수입소계")))
            incomeSub << l.mid(l.indexOf(QStringLiteral("수입소계")) + 4).trimmed();
        if (l.contains(QStringLiteral("지출소계")))
            expenseSub << l.mid(l.indexOf(QStringLiteral("지출소계")) + 4).trimmed();
    }
    QCOMPARE(incomeSub, (QStringList{QStringLiteral("150,000"), QString()}));
    QCOMPARE(expenseSub, (QStringList{QString(), QStringLiteral("34,000")}));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("수입합계 +150,000"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("지출합계 +34,000"))));
}

void TstCashReports::emptyPeriod_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("summary");
    QTest::newRow("journal") << int(Kind::Journal) << "년월일" << "총0건";
    QTest::newRow("totals") << int(Kind::Totals) << "잔여금액" << "총0건입니다.";
    QTest::newRow("ledger") << int(Kind::Ledger) << "계정별원장" << "총0건입니다.";
}

void TstCashReports::emptyPeriod()
{
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QFETCH(QString, summary);
    TestHome home;
    fill(home.db());
    const BandedReport report = CashReports::build(Kind(kind), home.db(), "2016-01-01", "2016-01-31", Clock::now());
    QCOMPARE(report.pageCount(), 1);
    const QString flat = squeezed(pdfText(report));
    QVERIFY2(flat.contains(heading), qPrintable(flat));
    QVERIFY(flat.contains(summary));
}

void TstCashReports::printDialogRefusesBadDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("ok");
    QTest::newRow("valid") << "2015-03-01" << "2015-03-31" << true;
    QTest::newRow("empty-end") << "2015-03-01" << "" << false;
    QTest::newRow("no-such-day") << "2015-02-29" << "2015-03-31" << false;
}

void TstCashReports::printDialogRefusesBadDates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, ok);
    TestHome home;
    fill(home.db());
    ScriptedPrompter prompter;
    TFrmAccountPrint dlg(home.db(), start, end);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("인쇄"));
    QVERIFY(dlg.rbJournal->isChecked());
    dlg.rbLedger->setChecked(true);
    BandedReport report;
    QCOMPARE(dlg.prepare(&report), ok);
    QCOMPARE(prompter.shown, ok ? QStringList() : QStringList{CashText::PrintBadPeriod});
    QCOMPARE(report.body().isEmpty(), !ok);
}

QTEST_MAIN(TstCashReports)
#include "tst_cashreports.moc"
