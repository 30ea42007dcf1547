#include "CashReports.h"

#include "datastore/Database.h"

#include <QDateTime>
#include <QSqlQuery>

namespace CashReports {

namespace {

constexpr int L = BandedReport::Margin;
constexpr int W = BandedReport::PageWidth - 2 * BandedReport::Margin;
constexpr int Right = L + W;
const int Center = Qt::AlignCenter;
const int LeftV = Qt::AlignLeft | Qt::AlignVCenter;
const int RightV = Qt::AlignRight | Qt::AlignVCenter;

QString stamp(const QDateTime &at) { return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QVariantMap period(const QString &start, const QString &end, bool lower)
{
    return {{lower ? QStringLiteral(":sdate") : QStringLiteral(":sDate"), start},
            {lower ? QStringLiteral(":edate") : QStringLiteral(":eDate"), end}};
}

// Title band with a large underlined heading and the time of printing under it.
ReportBand heading(const QString &text, const QDateTime &at, int width = W)
{
    ReportBand b;
    b.height = 200;
    ReportBand::Text t;
    t.rect = QRect(L, 0, width, 110);
    t.text = text;
    t.flags = Center;
    t.size = 70;
    t.bold = true;
    t.underline = true;
    b.texts << t;
    b.text(QRect(L, 130, 800, 50), QStringLiteral("출력일시: ") + stamp(at), LeftV, 28);
    return b;
}

BandedReport journal(Database &db, const QString &start, const QString &end, const QDateTime &at)
{
    BandedReport r;
    // Title on the left, the approval box of four signatures on the right.
    const int box = 130, boxLeft = Right - 4 * box;
    r.title = heading(QStringLiteral("현 금   출 납 부"), at, boxLeft - L - 40);
    r.title.height = 260;
    const QStringList signers{QStringLiteral("담당"), QStringLiteral("과장"), QStringLiteral("부장"), QStringLiteral("사장")};
    for (int i = 0; i < 4; ++i) {
        ReportBand::Text label;
        label.rect = QRect(boxLeft + i * box, 0, box, 50);
        label.text = signers[i];
        label.flags = Center;
        label.size = 28;
        label.frame = true;
        r.title.texts << label;
        ReportBand::Text sign = label;
        sign.rect = QRect(boxLeft + i * box, 50, box, 130);
        sign.text.clear();
        r.title.texts << sign;
    }

    const ReportColumns cols({{QStringLiteral("년월일"), 230, false},
                              {QStringLiteral("계정코드"), 150, false},
                              {QStringLiteral("계정명"), 270, false},
                              {QStringLiteral("내용"), 450, false},
                              {QStringLiteral("수입"), 230, true},
                              {QStringLiteral("지출"), 230, true},
                              {QStringLiteral("잔금"), 240, true}},
                             L);
    r.columnHeader = cols.headings();

    QSqlQuery q = db.select(QStringLiteral("SELECT Num, Gdate, GaejungCode, GaejungName, InOutText, inpay, outPay, JanPay "
                                           "FROM Account WHERE (Gdate >= :sDate  AND Gdate <= :eDate) ORDER BY Gdate, Num "),
                            period(start, end, false));
    int count = 0;
    double in = 0, out = 0;
    while (q.next()) {
        ++count;
        in += q.value(5).toDouble();
        out += q.value(6).toDouble();
        r.add(cols.row({q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                        BandedReport::money(q.value(5).toDouble()), BandedReport::money(q.value(6).toDouble()),
                        BandedReport::money(q.value(7).toDouble())}));
    }
    ReportBand sum;
    sum.height = 80;
    sum.line(L, 5, Right, 5);
    sum.text(QRect(L, 15, 300, 60), QStringLiteral("총 %1 건").arg(count), LeftV, 30, true);
    sum.text(QRect(L + 350, 15, 450, 60), QStringLiteral("수입합계: ") + BandedReport::money(in), LeftV, 30, true);
    sum.text(QRect(L + 800, 15, 450, 60), QStringLiteral("지출합계: ") + BandedReport::money(out), LeftV, 30, true);
    sum.text(QRect(L + 1250, 15, 550, 60), QStringLiteral("잔금합계: ") + BandedReport::money(in - out), LeftV, 30, true);
    r.add(sum);
    return r;
}

BandedReport totals(Database &db, const QString &start, const QString &end, const QDateTime &at)
{
    BandedReport r;
    r.title = heading(QStringLiteral("계정별 합계"), at);
    const ReportColumns cols({{QStringLiteral("계정코드"), 220, false},
                              {QStringLiteral("계정명"), 520, false},
                              {QStringLiteral("수입금액"), 350, true},
                              {QStringLiteral("지출금액"), 350, true},
                              {QStringLiteral("잔여금액"), 360, true}},
                             L);
    r.columnHeader = cols.headings();
    QSqlQuery q = db.select(QStringLiteral("SELECT  GaejungCode, GaejungName, SUM(InPay) as InPay,SUM(OutPay) as OutPay "
                                           "FROM Account WHERE (Gdate >= :sdate  AND Gdate <= :eDate) "
                                           "GROUP BY GaejungCode, GaejungName"),
                            QVariantMap{{QStringLiteral(":sdate"), start}, {QStringLiteral(":eDate"), end}});
    int count = 0;
    double in = 0, out = 0;
    while (q.next()) {
        ++count;
        const double i = q.value(2).toDouble(), o = q.value(3).toDouble();
        in += i;
        out += o;
        r.add(cols.row({q.value(0).toString(), q.value(1).toString(), BandedReport::money(i), BandedReport::money(o),
                        BandedReport::money(i - o)}));
    }
    ReportBand sum;
    sum.height = 80;
    sum.line(L, 5, Right, 5);
    sum.text(QRect(L, 15, 700, 60), QStringLiteral("총 %1 건입니다.").arg(count), LeftV, 30, true);
    const int y = 15, h = 60;
    sum.text(QRect(cols.x(2), y, cols.width(2) - 8, h), BandedReport::money(in), RightV, 30, true);
    sum.text(QRect(cols.x(3), y, cols.width(3) - 8, h), BandedReport::money(out), RightV, 30, true);
    sum.text(QRect(cols.x(4), y, cols.width(4) - 8, h), BandedReport::money(in - out), RightV, 30, true);
    r.add(sum);
    return r;
}

BandedReport ledger(Database &db, const QString &start, const QString &end, const QDateTime &at)
{
    BandedReport r;
    r.pageHeader = heading(QStringLiteral("계정별 원장"), at);
    const ReportColumns cols({{QStringLiteral("순번"), 150, true},
                              {QStringLiteral("년월일"), 250, false},
                              {QStringLiteral("내용"), 700, false},
                              {QStringLiteral("수입"), 350, true},
                              {QStringLiteral("지출"), 350, true}},
                             L);
    r.columnHeader = cols.headings();

    QSqlQuery q = db.select(QStringLiteral("SELECT G.GaejungCode, G.GaejungName, A.Gdate, A.InoutText, A.Inpay, A.OutPay "
                                           "FROM Gaejung  G INNER JOIN Account A ON (G.GaejungCode = A.Gaejungcode) "
                                           "WHERE ( A.Gdate >= :sdate AND A.Gdate <= :edate) ORDER BY G.gaejungcode, A.Gdate"),
                            period(start, end, true));
    int total = 0, groupCount = 0;
    double in = 0, out = 0, groupIn = 0, groupOut = 0;
    QString group;
    bool open = false;
    // Group footer: count and income subtotal on the first line, expense subtotal under it.
    auto footer = [&]() {
        ReportBand f;
        f.height = 125;
        f.line(L, 3, Right, 3);
        f.text(QRect(L, 8, 150, 55), QStringLiteral("소계"), Center, 30, true);
        f.text(QRect(L + 160, 8, 500, 55), QStringLiteral(" 총 ") + QString::number(groupCount) + QStringLiteral(" 건 입니다."),
               LeftV, 30);
        f.text(QRect(L + 800, 8, 200, 55), QStringLiteral("수입소계"), LeftV, 28, true);
        f.text(QRect(cols.x(3), 8, cols.width(3) - 8, 55), BandedReport::moneyOrBlank(groupIn), RightV, 30, true);
        f.text(QRect(L + 800, 65, 200, 55), QStringLiteral("지출소계"), LeftV, 28, true);
        f.text(QRect(cols.x(4), 65, cols.width(4) - 8, 55), BandedReport::moneyOrBlank(groupOut), RightV, 30, true);
        r.add(f);
    };
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!open || code != group) {
            if (open)
                footer();
            group = code;
            open = true;
            groupCount = 0;
            groupIn = groupOut = 0;
            ReportBand h;
            h.height = 70;
            h.keepWithNext = true;
            h.text(QRect(L, 10, 600, 55), QStringLiteral("계정코드: ") + code, LeftV, 30, true);
            h.text(QRect(L + 600, 10, 900, 55), QStringLiteral("계정명: ") + q.value(1).toString(), LeftV, 30, true);
            r.add(h);
        }
        ++groupCount;
        ++total;
        const double i = q.value(4).toDouble(), o = q.value(5).toDouble();
        groupIn += i;
        groupOut += o;
        in += i;
        out += o;
        r.add(cols.row({QString::number(groupCount), q.value(2).toString(), q.value(3).toString(), BandedReport::money(i),
                        BandedReport::money(o)}));
    }
    if (open)
        footer();
    ReportBand sum;
    sum.height = 130;
    sum.line(L, 5, Right, 5).line(L, 10, Right, 10);
    sum.text(QRect(L, 15, 150, 55), QStringLiteral("총계"), Center, 30, true);
    sum.text(QRect(L + 160, 15, 500, 55), QStringLiteral("총 ") + QString::number(total) + QStringLiteral(" 건 입니다."), LeftV, 30);
    sum.text(QRect(L + 800, 15, 200, 55), QStringLiteral("수입합계"), LeftV, 28, true);
    sum.text(QRect(cols.x(3), 15, cols.width(3) - 8, 55), BandedReport::money(in), RightV, 30, true);
    sum.text(QRect(L + 800, 70, 200, 55), QStringLiteral("지출합계"), LeftV, 28, true);
    sum.text(QRect(cols.x(4), 70, cols.width(4) - 8, 55), BandedReport::money(out), RightV, 30, true);
    r.add(sum);
    return r;
}

} // namespace

QString caption(Kind kind)
{
    switch (kind) {
    case Kind::Journal: return QStringLiteral("현금 출납부");
    case Kind::Totals: return QStringLiteral("계정별 합계");
    case Kind::Ledger: return QStringLiteral("계정별 원장");
    }
    return {};
}

BandedReport build(Kind kind, Database &db, const QString &start, const QString &end, const QDateTime &printedAt)
{
    switch (kind) {
    case Kind::Journal: return journal(db, start, end, printedAt);
    case Kind::Totals: return totals(db, start, end, printedAt);
    case Kind::Ledger: return ledger(db, start, end, printedAt);
    }
    return {};
}

} // namespace CashReports
