/*
 * Holds every report the viewer can run as a constant list of ReportDef values, built once and
 * searched by report number. The column titles for a result come either from a named title set
 * shared by several reports, which may also list fields to hide, or from the titles carried in the
 * definition itself when its set is "own". titlesOf resolves which list applies, and title and
 * isHidden read through it by field name without regard to case. caption picks the window caption,
 * building it for the two reports whose caption depends on their input.
 */
#include "ReportCatalogue.h"

namespace {

using Titles = QList<QPair<QString, QString>>;

// Titles pair a result field with its column title; hidden lists the fields that set marks as
// hidden.
struct TitleSet {
    Titles titles;
    QStringList hidden;
};

// Built on first use as a function-local static. Keys are matched exactly, so ReportDef::titleSet
// must spell the set as it appears here.
const QMap<QString, TitleSet> &titleSets()
{
    static const QMap<QString, TitleSet> sets = {
        {QStringLiteral("Members"),
         {{{"Gono", "회원번호"}, {"Gubun", "회원구분"}, {"Name", "성명"}, {"NameEng", "영이름"},
           {"Juno", "주민등록번호"}, {"BirthDay", "생일"}, {"bEm", "양음(생)"}, {"YbirthDay", "올해생일"},
           {"Sex", "성별"}, {"Nai", "나이"}, {"Post1", "우편번호(자)"}, {"Juso11", "자택주소1"},
           {"Juso12", "자택주소2"}, {"Tel1", "자택전화"}, {"HandPhone", "휴대폰"}, {"Post2", "우편번호(사)"},
           {"Juso21", "직장주소1"}, {"Juso22", "직장주소2"}, {"Jikup", "직업"}, {"Company", "회사"},
           {"Jikwi", "직위"}, {"Buseo", "부서"}, {"Tel2", "직장전화"}, {"Fax", "직장팩스"}, {"Chuimi", "취미"},
           {"Incount", "방문"}, {"Outpay", "매출금액"}, {"MiPay", "미수금액"}, {"TotalPay", "총매출금액"},
           {"BonusJanPay", "적립금액"}, {"FirstDate", "등록일"}, {"LastDate", "최종방문일"},
           {"StartDate", "시작일"}, {"EndDate", "종료일"}, {"Dmyn", "발송여부"}, {"Dmto", "발송처"},
           {"RacaNo", "라커번호"}, {"Cloth", "의류대여"}, {"Email", "이메일"}, {"DamdangName", "담당자"}},
          {"No", "Outcount", "Jancount", "RacaStart", "RacaEnd", "StartTime", "EndTime", "Status", "Memo",
           "DamdangNo", "imgpath"}}},
        {QStringLiteral("Programs"),
         {{{"ProgramCode", "코드"}, {"ProgramName", "프로그램명"}, {"GubunCode", "구분코드"}, {"Gubun", "구분"},
           {"WeekCode", "요일코드"}, {"Week", "요일"}, {"TimeCode", "시간코드"}, {"ProgramTime", "시간"},
           {"DaesangCode", "대상코드"}, {"Daesang", "대상"}, {"Pay", "금액"}},
          {"No"}}},
        {QStringLiteral("Registrations"),
         {{{"ProgramCode", "코드"}, {"ProgramName", "프로그램명"}, {"GDate", "등록일"}, {"Gono", "회원번호"},
           {"Name", "성명"}, {"DamdangName", "담당명"}, {"StartDate", "시작일"}, {"EndDate", "종료일"},
           {"StartTime", "시작시간"}, {"EndTime", "종료시간"}, {"Outpay", "등록금액"}, {"InPay", "입금액"},
           {"MiPay", "미수금액"}, {"Point", "포인트"}, {"Gubun", "구분"}, {"Week", "요일"}, {"ProgramTime", "기간"},
           {"Daesang", "대상"}, {"Paygubun", "입금구분"}, {"Tel1", "자택전화"}, {"HandPhone", "휴대폰"}},
          {"No", "GMonth", "DamdangNo", "GubunCode", "WeekCode", "TimeCode", "DaesangCode", "Incentive"}}},
        {QStringLiteral("Coupons"),
         {{{"Gono", "회원번호"}, {"Name", "성명"}, {"GDate", "월일"}, {"GWeek", "요일"}, {"GTime", "시간"},
           {"SangPumName", "상품명"}, {"OutPay", "금액"}, {"cnt", "횟수"}, {"Paygubun", "입금구분"}},
          {"No", "GMonth", "Point"}}},
        {QStringLiteral("Goods sales"),
         {{{"Gjong", "구분"}, {"Gono", "회원번호"}, {"Name", "성명"}, {"GDate", "월일"}, {"GWeek", "요일"},
           {"GTime", "시간"}, {"SangPumName", "상품명"}, {"Danga", "단가"}, {"su", "수량"}, {"OutPay", "합계금액"},
           {"InPay", "입금액"}, {"MiPay", "외상금액"}, {"Paygubun", "입금구분"}},
          {"No", "GMonth", "SangCode", "Point"}}},
        {QStringLiteral("Tickets"),
         {{{"GDate", "입장일"}, {"GWeek", "요일"}, {"GTime", "시간"}, {"SangPumName", "프로그램명"}, {"Danga", "금액"},
           {"su", "인원수"}, {"OutPay", "합계금액"}},
          {"No", "GMonth", "SangCode"}}},
        {QStringLiteral("Visits"),
         {{{"Gono", "회원번호"}, {"Name", "회원성명"}, {"Incount", "방문횟수"}, {"InDate", "방문일"}, {"InTime", "시간"},
           {"InWeek", "요일"}, {"HandPhone", "휴대폰"}},
          {"No", "InMonth"}}},
        {QStringLiteral("Lockers"),
         {{{"RacaNo", "라카번호"}, {"Gono", "회원번호"}, {"Name", "성명"}, {"sDate", "대여시작"}, {"eDate", "대여만료"},
           {"Pay", "대여료"}, {"prePay", "보증금"}},
          {"No", "Status"}}},
        {QStringLiteral("Locker history"),
         {{{"Gubun", "구분"}, {"GDate", "월일"}, {"Gtime", "시간"}, {"RacaNo", "라카번호"}, {"Gono", "회원번호"},
           {"Name", "회원성명"}, {"sDate", "기간시작"}, {"eDate", "기간만료"}, {"Pay", "대여금액"}, {"prePay", "보증금"}},
          {"No", "GMonth"}}},
    };
    return sets;
}

// Shared titles for summary reports. The "sumpay" keys match the Sumpay alias of 106 and 107
// because title() compares without case.
const Titles sumByMember = {{"Gono", "회원번호"}, {"Name", "성명"}, {"sumpay", "합계금액"}};
const Titles sumByDay = {{"Gdate", "연월일"}, {"sumpay", "합계금액"}};
const Titles sumByMonth = {{"Gmonth", "연월"}, {"sumpay", "합계금액"}};

// Every mailing list reads the same member columns.
const QString memberMailColumns = QStringLiteral(
    "SELECT Gono, Name, Post1, Post2, Juso11, Juso12, Juso21, Juso22, Tel1, HandPhone, Email, yBirthDay, EndDate, Dmto "
    "FROM Gomast WHERE ");
// memberMailColumns ends in "WHERE ", so every mail query built from it appends a condition
// directly, and byPost is added after that condition.
const QString byPost = QStringLiteral(" ORDER BY Post1");
// Named placeholders :sDate and :eDate; they are filled when the statement is bound, not here.
const QString period = QStringLiteral("(GDate >= :sDate) AND (GDate <= :eDate)");

// Each entry fills ReportDef in declaration order: number, input, caption, titleSet, ownTitles,
// query, filter, whereless, mailQuery, mailEnding, mailSortFromReport, tables, then optionally
// columnAlias and otherColumns, which stay empty when left out. The list order is the order all()
// returns, and find takes the first entry with a number.
QList<ReportDef> buildCatalogue()
{
    const QString members = QStringLiteral("Members");
    const QString own = QStringLiteral("own");
    // Lower-case result names of the joined Registry reports mapped to the Gomast columns they are
    // read from.
    const QMap<QString, QString> regPhones = {{"tel1", "G.Tel1"}, {"handphone", "G.HandPhone"}};
    QList<ReportDef> c;
    auto add = [&c](ReportDef d) { c << d; };
    // Literals are single-quoted: SQLite reads a double-quoted word as a column name first.
    add({101, ReportInput::None, "회원 등록 현황", members, {}, "SELECT * FROM Gomast", true, true,
         memberMailColumns + "Dmyn = '발송함'", byPost, false, {"Gomast"}});
    // Has a WHERE of its own, so whereless is false; only 101, 201, 301 and 501 run without one.
    add({102, ReportInput::None, "미수 회원 현황", members, {}, "SELECT * FROM Gomast WHERE MiPay > 0", true, false,
         memberMailColumns + "Dmyn = '발송함' AND MiPay > 0", byPost, false, {"Gomast"}});
    // A member who never came has no LastDate at all; he has not come for the days either.
    add({103, ReportInput::Days, {}, members, {},
         "SELECT * FROM Gomast WHERE (StartDate <= :sDate) AND (EndDate >= :eDate) AND (COALESCE(LastDate, '') < :LastVisit)",
         true, false,
         memberMailColumns
             + "(StartDate <= :sDate) AND (EndDate >= :eDate) AND (COALESCE(LastDate, '') < :LastVisit) AND Dmyn = '발송함'",
         byPost, false, {"Gomast"}});
    add({104, ReportInput::Period, "기간 생일 회원 현황", members, {},
         "SELECT * FROM Gomast WHERE (yBirthDay >= :sDate) AND (yBirthDay <= :eDate)", true, false,
         memberMailColumns + "(yBirthDay >= :sDate) AND (yBirthDay <= :eDate) AND Dmyn = '발송함'", byPost, false,
         {"Gomast"}});
    add({105, ReportInput::Period, "기간 만료 회원 현황", members, {},
         "SELECT * FROM Gomast WHERE (EndDate >= :sDate) AND (EndDate <= :eDate)", true, false,
         memberMailColumns + "(EndDate >= :sDate) AND (EndDate <= :eDate) AND Dmyn = '발송함'", byPost, false,
         {"Gomast"}});
    add({108, ReportInput::None, "현재 유효 회원 현황", members, {},
         "SELECT * FROM Gomast WHERE (StartDate <= :sDate) AND (EndDate >= :eDate)", true, false,
         memberMailColumns + "(StartDate <= :sDate) AND (EndDate >= :eDate) AND Dmyn = '발송함'", byPost, false,
         {"Gomast"}});
    // Filtering is off and there is no mailing list; the totals come out in ascending order of
    // Sumpay.
    add({106, ReportInput::Period, "회원별 기간 판매 합계", own, sumByMember,
         "SELECT Gono, Name, SUM(OutPay) AS Sumpay FROM Inout WHERE " + period
             + " AND (Gjong = '매출') GROUP BY Gono, Name ORDER BY Sumpay",
         false, false, {}, {}, false, {"Inout"}});
    add({107, ReportInput::Period, "회원별 기간 등록 합계", own, sumByMember,
         "SELECT Gono, Name, SUM(OutPay) AS Sumpay FROM Registry WHERE " + period + " GROUP BY Gono, Name ORDER BY Sumpay",
         false, false, {}, {}, false, {"Registry"}});
    add({201, ReportInput::None, "프로그램 현황", "Programs", {}, "SELECT * FROM Program", true, true, {}, {}, false,
         {"Program"}});
    // The mailing list keeps the report's own sort (mailSortFromReport) instead of byPost, and
    // columns are read through alias R with the phones taken from Gomast.
    add({202, ReportInput::Period, "기간 프로그램 등록 현황", "Registrations", {},
         "SELECT R.*, G.Tel1, G.HandPhone FROM Registry R, Gomast G WHERE (R.GDate >= :sDate) AND (R.GDate <= :eDate) "
         "AND (R.Gono = G.Gono)",
         true, false,
         "SELECT R.*, G.Tel1, G.HandPhone, G.yBirthDay FROM Registry R, Gomast G WHERE (R.GDate >= :sDate) "
         "AND (R.GDate <= :eDate) AND (R.Gono = G.Gono) AND (G.Dmyn = '발송함')",
         {}, true, {"Registry", "Gomast"}, "R", regPhones});
    add({204, ReportInput::Period, "기간 쿠폰 등록 현황", "Coupons", {}, "SELECT * FROM Inout3 WHERE " + period, true,
         false, {}, {}, false, {"Inout3"}});
    // Its caption comes from the program's name, and its query adds :programcode beside the period
    // placeholders.
    add({205, ReportInput::Program, {}, own,
         {{"Gdate", "등록일"}, {"programcode", "코드"}, {"programname", "프로그램명"}, {"StartDate", "시작일"},
          {"EndDate", "만료일"}, {"Gono", "회원번호"}, {"Name", "회원성명"}, {"Tel1", "자택전화"}, {"Handphone", "이동전화"}},
         "SELECT R.GDate, R.StartDate, R.EndDate, R.ProgramCode, R.ProgramName, R.Gono, R.Name, G.Tel1, G.HandPhone "
         "FROM Registry R, Gomast G WHERE (R.StartDate <= :sDate) AND (R.EndDate >= :eDate) "
         "AND (R.ProgramCode = :programcode) AND (R.Gono = G.Gono) ORDER BY R.Gono",
         false, false,
         "SELECT R.GDate, R.StartDate, R.EndDate, R.ProgramCode, R.ProgramName, R.Gono, R.Name, G.Tel1, G.HandPhone, "
         "G.yBirthDay FROM Registry R, Gomast G WHERE (R.StartDate <= :sDate) AND (R.EndDate >= :eDate) "
         "AND (R.ProgramCode = :programcode) AND (R.Gono = G.Gono) AND (G.Dmyn = '발송함') ORDER BY R.Gono",
         {}, false, {"Registry", "Gomast"}, "R", regPhones});
    add({206, ReportInput::Period, "일별 프로그램 등록 합계", own, sumByDay,
         "SELECT GDate, SUM(OutPay) AS sumpay FROM Registry WHERE " + period + " GROUP BY GDate", false, false, {}, {},
         false, {"Registry"}});
    add({207, ReportInput::Period, "월별 프로그램 등록 합계", own, sumByMonth,
         "SELECT GMonth, SUM(OutPay) AS sumpay FROM Registry WHERE " + period + " GROUP BY GMonth", false, false, {}, {},
         false, {"Registry"}});
    // Lower-case keys here still match the ProgramCode and ProgramName result columns because
    // titles are compared without case.
    add({208, ReportInput::Period, "프로그램별 등록 합계", own,
         {{"programcode", "코드"}, {"programname", "프로그램명"}, {"sumpay", "합계금액"}},
         "SELECT ProgramCode, ProgramName, SUM(OutPay) AS sumpay FROM Registry WHERE " + period
             + " GROUP BY ProgramCode, ProgramName",
         false, false, {}, {}, false, {"Registry"}});
    add({301, ReportInput::None, "상품 등록 현황", own, {{"SangCode", "상품코드"}, {"SangpumName", "상품명"}, {"Pay", "판매금액"}},
         "SELECT SangCode, SangPumName, Pay FROM SangMast", true, true, {}, {}, false, {"SangMast"}});
    add({302, ReportInput::Period, "기간 상품 판매 현황", "Goods sales", {}, "SELECT * FROM Inout WHERE " + period, true,
         false, {}, {}, false, {"Inout"}});
    add({303, ReportInput::Period, "기간 입장권 판매 현황", "Tickets", {}, "SELECT * FROM Inout2 WHERE " + period, true,
         false, {}, {}, false, {"Inout2"}});
    add({304, ReportInput::Period, "일별 상품 판매 합계", own, sumByDay,
         "SELECT GDate, SUM(OutPay) AS sumpay FROM Inout WHERE " + period + " AND (Gjong = '매출') GROUP BY GDate", false,
         false, {}, {}, false, {"Inout"}});
    add({305, ReportInput::Period, "월별 상품 판매 합계", own, sumByMonth,
         "SELECT GMonth, SUM(OutPay) AS sumpay FROM Inout WHERE " + period + " AND (Gjong = '매출') GROUP BY GMonth", false,
         false, {}, {}, false, {"Inout"}});
    // The mailing list selects DISTINCT members, so someone who visited several times in the
    // period is listed once.
    add({401, ReportInput::Period, "기간 방문 현황", "Visits", {},
         "SELECT V.*, G.HandPhone FROM Visit V, Gomast G WHERE (V.InDate >= :sDate) AND (V.InDate <= :eDate) "
         "AND (V.Gono = G.Gono)",
         true, false,
         "SELECT DISTINCT V.Gono, V.Name, G.Post1, G.Post2, G.Juso11, G.Juso12, G.Juso21, G.Juso22, G.Tel1, "
         "G.HandPhone, G.Email, G.yBirthDay, G.EndDate, G.Dmto FROM Visit V, Gomast G WHERE (V.InDate >= :sDate) "
         "AND (V.InDate <= :eDate) AND (V.Gono = G.Gono)",
         {}, false, {"Visit", "Gomast"}, "V", {{"handphone", "G.HandPhone"}}});
    // Every column but Gono and Su is read from Gomast, so otherColumns maps each of them to its
    // G-qualified expression.
    add({402, ReportInput::Period, "기간 회원 방문 횟수", own,
         {{"Gono", "회원번호"}, {"Name", "성명"}, {"Tel1", "자택전화"}, {"Handphone", "이동전화"}, {"Jancount", "잔여횟수"},
          {"Su", "방문횟수"}},
         "SELECT V.Gono, G.Name, G.Tel1, G.HandPhone, G.Jancount, SUM(V.Incount) AS Su FROM Visit V, Gomast G "
         "WHERE (V.InDate >= :sDate) AND (V.InDate <= :eDate) AND (V.Gono = G.Gono) "
         "GROUP BY V.Gono, G.Name, G.Tel1, G.HandPhone, G.Jancount",
         false, false, {}, {}, false, {"Visit", "Gomast"}, "V",
         {{"name", "G.Name"}, {"tel1", "G.Tel1"}, {"handphone", "G.HandPhone"}, {"jancount", "G.Jancount"}}});
    add({501, ReportInput::None, "라카 사용 현황", "Lockers", {}, "SELECT * FROM Raca", true, true, {}, {}, false,
         {"Raca"}});
    add({502, ReportInput::Period, "기간 라카 판매 현황", "Locker history", {}, "SELECT * FROM RacaUsed WHERE " + period,
         true, false, {}, {}, false, {"RacaUsed"}});
    // Temp is keyed by Gdate; the explicit order keeps the days in order on every engine.
    add({601, ReportInput::Period, "일별 매출 합계", own,
         {{"Gdate", "월일"}, {"ProPayCash", "등록(현금"}, {"ProPayCredit", "등록(카드)"}, {"ProMiPay", "미수금액"},
          {"CupPayCredit", "쿠폰(카드)"}, {"CupPayCash", "쿠폰(현금)"}, {"SalePayCash", "판매(현금)"},
          {"SalePayCredit", "판매(카드)"}, {"SalePayPoint", "적립금사용"}, {"IpjangPay", "입장권"}, {"RacaPay", "라카금액"},
          {"TotalCreditPay", "카드합계"}, {"TotalCashPay", "현금합계"}},
         "SELECT * FROM Temp ORDER BY Gdate", false, false, {}, {}, false, {"Temp"}});
    return c;
}

// Returns the titles that apply to def and points *hidden at its hidden list. hidden must not be
// null. It is first aimed at a static empty list, so callers can read *hidden even when the result
// is nullptr. "own" is recognised in any case and never hides a field.
const Titles *titlesOf(const ReportDef &def, const QStringList **hidden)
{
    static const QStringList none;
    *hidden = &none;
    if (def.titleSet.compare(QLatin1String("own"), Qt::CaseInsensitive) == 0)
        return &def.ownTitles;
    const auto it = titleSets().find(def.titleSet);
    // An unknown set name gives no titles; title() then falls back to the field names.
    if (it == titleSets().end())
        return nullptr;
    *hidden = &it->hidden;
    return &it->titles;
}

} // namespace

namespace ReportCatalogue {

// Built once and never changed, so the pointers find returns, and any ReportDef reference kept by
// a model, stay valid for the rest of the program.
const QList<ReportDef> &all()
{
    static const QList<ReportDef> catalogue = buildCatalogue();
    return catalogue;
}

// Linear search over the catalogue; nullptr when no report has that number.
const ReportDef *find(int number)
{
    for (const ReportDef &d : all())
        if (d.number == number)
            return &d;
    return nullptr;
}

// The first pair whose field matches in any case wins. A field missing from the set comes back
// unchanged, for example imgpath in the Members set, which has no title for it.
QString title(const ReportDef &def, const QString &field)
{
    const QStringList *hidden = nullptr;
    if (const Titles *titles = titlesOf(def, &hidden))
        for (const auto &t : *titles)
            if (t.first.compare(field, Qt::CaseInsensitive) == 0)
                return t.second;
    return field;
}

// Returns false for every field of an "own" set or of an unknown set, since both leave *hidden on
// the empty list.
bool isHidden(const ReportDef &def, const QString &field)
{
    const QStringList *hidden = nullptr;
    titlesOf(def, &hidden);
    return hidden->contains(field, Qt::CaseInsensitive);
}

// An unknown number is false; 101 is true because it has a mail query, while 106 is false.
bool hasMessages(int number)
{
    const ReportDef *d = find(number);
    return d && !d->mailQuery.isEmpty();
}

// Only 103 and 205 ignore the stored caption: days 30 gives "30" followed by the fixed suffix, and
// the program's name is placed before its suffix.
QString caption(const ReportDef &def, int days, const QString &programName)
{
    if (def.number == 103)
        return QString::number(days) + QStringLiteral("일 이상 미방문 고객");
    if (def.number == 205)
        return programName + QStringLiteral(" 등록(유효) 회원 현황");
    return def.caption;
}

} // namespace ReportCatalogue
