/*
 * Defines every table of the store and turns those definitions into SQLite statements and into
 * values ready to be written. The list is built once, on the first call of tables(), and lives for
 * the rest of the process, so the Table and Field pointers the lookups return stay valid. Table
 * and field lookups ignore letter case, and a table may be found by its base name or its file
 * name. fit cuts text to its byte width and turns text written to number and flag fields into
 * numbers.
 */
#include "Schema.h"

#include "textutil/Cp949.h"

namespace Schema {

namespace {

using T = FieldType;

// Each helper makes a Field of one type. Only A takes a size, since columnSql and fit read the
// size of Alpha fields alone and the rest keep 0. An omitted label stays empty.
Field A(const char *name, int size, const char *label = "") { return {QString::fromUtf8(name), T::Alpha, size, QString::fromUtf8(label)}; }
Field N(const char *name, const char *label = "") { return {QString::fromUtf8(name), T::Number, 0, QString::fromUtf8(label)}; }
Field L(const char *name, const char *label = "") { return {QString::fromUtf8(name), T::Long, 0, QString::fromUtf8(label)}; }
// Auto takes no label at all; columnSql makes its field the AUTOINCREMENT primary key.
Field Auto(const char *name) { return {QString::fromUtf8(name), T::AutoInc, 0, {}}; }
Field B(const char *name, const char *label = "") { return {QString::fromUtf8(name), T::Logical, 0, QString::fromUtf8(label)}; }
Field M(const char *name, const char *label = "") { return {QString::fromUtf8(name), T::Memo, 0, QString::fromUtf8(label)}; }

Index I(const char *name, std::initializer_list<IndexPart> parts) { return {QString::fromUtf8(name), parts}; }
IndexPart asc(const char *f) { return {QString::fromUtf8(f), false}; }
IndexPart desc(const char *f) { return {QString::fromUtf8(f), true}; }

// Lists the tables in creation order, each as file name, base name, fields, key field name and
// indexes. The key names the table's AutoInc field except in three tables: Temp, which has no
// AutoInc field, and Setup and User, which name no key.
QList<Table> build()
{
    QList<Table> t;
    // Account's index sorts by GDate and then by Num, so rows of one date follow the order Num
    // gives them.
    t << Table{"Account.DB", "Account",
               {Auto("Num"), A("GDate", 10, "일자"), A("GaejungCode", 4, "계정코드"), A("GaejungName", 30, "계정명"),
                A("InOutText", 30, "적요"), N("Inpay", "수입"), N("Outpay", "지출"), N("Janpay", "잔액")},
               "Num", {I("iGDate", {asc("GDate"), asc("Num")})}};
    t << Table{"GAEJUNG.DB", "GAEJUNG",
               {Auto("No"), A("GaejungCode", 4, "계정코드"), A("GaejungName", 30, "계정명"), A("InorOut", 10, "구분")},
               "No", {I("iGaejungCode", {asc("GaejungCode")})}};
    t << Table{"Daesang.DB", "Daesang", {Auto("No"), A("DaesangCode", 4, "코드"), A("Daesang", 20, "대  상")},
               "No", {I("IDaesangCode", {asc("DaesangCode")})}};
    t << Table{"DamDang.DB", "DamDang",
               {Auto("No"), A("DamdangNo", 4, "코드"), A("DamdangName", 20, "성명"), A("Tel1", 15, "전화"),
                A("Tel2", 15, "전화"), A("Tel3", 15, "전화"), A("Juno", 14, "주민등록번호"), A("BirthDay", 10, "생 일"),
                A("Em", 2, "양음"), A("yBirthDay", 10, "올해생일"), A("Post1", 7, "우편번호"), A("Juso1", 40, "주소1"),
                A("Juso2", 40, "주소2"), N("Pay", "급여")},
               "No", {I("IDamdangNo", {asc("DamdangNo")}), I("IDamdangName", {asc("DamdangName")})}};
    t << Table{"Email.DB", "Email", {Auto("No"), A("Name", 20), A("Email", 40)}, "No", {}};
    t << Table{"Gomast.DB", "Gomast",
               {Auto("No"), A("Gono", 20, "고객번호"), A("DamdangNo", 4, "담당번호"), A("DamdangName", 20, "담당자"),
                A("Name", 20, "성명"), A("NameEng", 20, "영문"), A("Gubun", 8, "회원구분"), A("Juno", 14, "주민등록번호"),
                A("BirthDay", 10, "생일"), A("bEm", 2, "양음(생)"), A("yBirthDay", 10, "올해생일"), A("Sex", 2, "성별"),
                N("Nai", "나이"), A("Post1", 7, "우편번호(자)"), A("Juso11", 40, "자택주소1"), A("Juso12", 40, "자택주소2"),
                A("Tel1", 15, "자택전화"), A("HandPhone", 14, "휴대폰"), A("Post2", 7, "우편번호(사)"),
                A("Juso21", 40, "직장주소1"), A("Juso22", 40, "직장주소2"), A("Jikup", 20, "직업"), A("Company", 30, "회사명"),
                A("Jikwi", 10, "직위"), A("Buseo", 20, "부서"), A("Tel2", 14, "직장전화"), A("Fax", 14, "직장팩스"),
                A("Chuimi", 40, "취미"), A("Email", 40, "이메일"), N("Incount", "방문수"), N("Outcount"),
                N("Jancount", "잔여횟수"), N("OutPay", "매출금액"), N("MiPay", "미수금액"), N("TotalPay", "매출합계"),
                N("BonusJanPay", "포인트"), A("FirstDate", 10, "등록일"), A("LastDate", 10, "방문일"),
                A("StartDate", 10, "시작일"), A("EndDate", 10, "만료일"), A("StartTime", 10), A("EndTime", 10),
                A("Dmyn", 8, "발송구분"), A("Dmto", 4, "발송처"), A("RacaNo", 4, "락커번호"), A("RacaStart", 14, "라커시작"),
                A("RacaEnd", 14, "라커마지막"), A("Cloth", 8, "대여"), A("Status", 10, "상태"), A("imgpath", 255),
                M("Memo", "메모")},
               "No", {I("IName", {asc("Name")}), I("IGono", {asc("Gono")})}};
    t << Table{"Gubun.DB", "Gubun", {Auto("No"), A("GubunCode", 4, "코드"), A("Gubun", 20, "구 분")},
               "No", {I("IGubunCode", {asc("GubunCode")})}};
    // Inout, Inout3 and Registry each declare an index named IGono_Gdate, and sqlIndexName keeps
    // them apart. GDate descending lists a customer's newest rows first.
    t << Table{"Inout.DB", "Inout",
               {Auto("No"), A("Gjong", 20, "구분"), A("GDate", 10, "월일"), A("GMonth", 10), A("GWeek", 2, "요일"),
                A("GTime", 10, "시간"), A("Gono", 20, "고객번호"), A("Name", 20, "성명"), A("SangCode", 20, "상품코드"),
                A("SangPumName", 20, "상품명"), N("Danga", "단가"), N("su", "수량"), N("OutPay", "금액"),
                N("InPay", "입금액"), N("MiPay", "미수금액"), N("Point", "포인트"), A("PayGubun", 10, "입금구분")},
               "No", {I("IGono_Gdate", {asc("Gono"), desc("GDate")})}};
    t << Table{"Inout2.DB", "Inout2",
               {Auto("No"), A("GDate", 10, "입장일"), A("GMonth", 10), A("GWeek", 2, "요일"), A("GTime", 10, "시간"),
                A("SangCode", 20, "코드"), A("SangPumName", 20, "프로그램명"), N("Danga", "금액"), N("su", "인원"),
                N("OutPay", "합계금액")},
               "No", {I("IGdate", {asc("GDate")})}};
    t << Table{"Inout3.DB", "Inout3",
               {Auto("No"), A("GDate", 10, "판매일"), A("GMonth", 10), A("GWeek", 2, "요일"), A("GTime", 10, "시간"),
                A("Gono", 20, "고객번호"), A("Name", 20, "성명"), A("SangPumName", 20, "상품명"), N("OutPay", "금액"),
                N("Point", "포인트"), L("Cnt", "이용횟수"), A("PayGubun", 10, "입금구분")},
               "No", {I("IGono_Gdate", {asc("Gono"), desc("GDate")})}};
    t << Table{"Program.DB", "Program",
               {Auto("No"), A("ProgramCode", 4, "코  드"), A("ProgramName", 20, "프로그램명"), A("GubunCode", 4),
                A("Gubun", 20, "구분명"), A("WeekCode", 4), A("Week", 20, "요일"), A("TimeCode", 4), L("ProgramTime", "기간"),
                A("DaesangCode", 4), A("Daesang", 20, "대상"), N("Pay", "금 액")},
               "No", {I("IProgramName", {asc("ProgramName")}), I("IProgramCode", {asc("ProgramCode")})}};
    t << Table{"Program2.DB", "Program2",
               {Auto("No"), A("ProgramCode", 4, "코드"), A("ProgramName", 20, "프로그램명"), N("Pay", "금액")},
               "No", {I("IProgramName", {asc("ProgramName")}), I("IProgramCode", {asc("ProgramCode")})}};
    t << Table{"ProramTime.DB", "ProramTime", {Auto("No"), A("TimeCode", 4, "코드"), L("ProgramTime", "기간")},
               "No", {I("ITimeCode", {asc("TimeCode")})}};
    t << Table{"Raca.DB", "Raca",
               {Auto("No"), L("RacaNo", "라카번호"), A("Gono", 20, "고객번호"), A("Name", 20, "성명"), A("sDate", 10, "시작일"),
                A("eDate", 10, "만료일"), N("Pay", "금액"), N("prePay", "보증금"), B("Status", "상태")},
               "No", {I("IGono", {asc("Gono")}), I("IRacaNo", {asc("RacaNo")})}};
    t << Table{"RacaUsed.DB", "RacaUsed",
               {Auto("No"), A("Gubun", 10, "구분"), A("GDate", 10, "판매일"), A("GMonth", 10), A("Gtime", 10),
                L("RacaNo", "라카번호"), A("Gono", 20, "고객번호"), A("Name", 20, "성명"), A("sDate", 10, "시작일"),
                A("eDate", 10, "만료일"), N("Pay", "판매금액"), N("prePay", "보증금")},
               "No", {I("IGono_GDate", {asc("Gono"), asc("GDate")})}};
    t << Table{"Registry.db", "Registry",
               {Auto("No"), A("ProgramCode", 10, "코 드"), A("ProgramName", 30, "프로그램명"), A("GDate", 10, "등록일"),
                A("GMonth", 10), A("Gono", 20, "고객번호"), A("Name", 20, "성명"), A("DamdangNo", 20, "담당번호"),
                A("DamdangName", 20, "담당명"), A("StartDate", 10, "시작일"), A("EndDate", 10, "종료일"),
                A("StartTime", 10, "시작"), A("EndTime", 10, "종료"), N("Outpay", "등록금액"), N("InPay", "입금액"),
                N("MiPay", "미수금액"), N("Point", "포인트"), A("GubunCode", 4), A("Gubun", 20, "구분"), A("WeekCode", 4),
                A("Week", 20, "요일"), A("TimeCode", 4), L("ProgramTime", "기간"), A("DaesangCode", 4),
                A("Daesang", 20, "대상"), N("Incentive"), A("PayGubun", 10, "입금구분")},
               "No", {I("IGono_Gdate", {asc("Gono"), desc("GDate")})}};
    t << Table{"SangMast.DB", "SangMast",
               {Auto("No"), A("SangCode", 20, "상품코드"), A("SangPumName", 20, "상품명"), N("Pay", "금액")},
               "No", {I("ISangPumName", {asc("SangPumName")}), I("ISangCode", {asc("SangCode")})}};
    // Setup names no key, yet its AutoInc No still becomes the primary key in columnSql.
    t << Table{"Setup.DB", "Setup",
               {Auto("No"), A("Reader", 10), A("Port", 4), N("ReadStart"), N("ReadEnd"), N("CashRate"), N("CreditRate"),
                N("IncentRate"), N("BirthChk"), N("MarryChk"), A("BackupDate", 10), N("BackupChk"), A("Printer", 20),
                A("Port2", 4), B("PrinterUse"), A("TitleStr", 40), A("EndStr", 40), A("BackupPath", 255)},
               {}, {}};
    // Temp has no AutoInc field, so its key Gdate becomes a plain text PRIMARY KEY, compared
    // without case, and each Gdate may appear only once.
    t << Table{"Temp.DB", "Temp",
               {A("Gdate", 10), N("ProPayCash"), N("ProPayCredit"), N("CupPayCash"), N("CupPayCredit"), N("SalePayCash"),
                N("SalePayCredit"), N("SalePayPoint"), N("IpjangPay"), N("RacaPay"), N("TotalCashPay"),
                N("TotalCreditPay"), N("ProMiPay")},
               "Gdate", {}};
    t << Table{"User.DB", "User",
               {Auto("No"), A("Sangho", 40, "상  호"), A("SaNo", 12, "등록번호"), A("Uptae", 30, "업  태"),
                A("Jongmok", 30, "종  목"), A("Name", 10, "대  표"), A("Post", 7), A("Juso1", 40, "주  소"), A("Juso2", 40),
                A("Juso", 26), A("Tel", 14, "전  화"), A("Fax", 14, "팩  스")},
               {}, {}};
    t << Table{"Emoticon.DB", "Emoticon", {Auto("Num"), L("Gubun"), A("aText", 90)}, "Num", {}};
    t << Table{"Visit.DB", "Visit",
               {Auto("No"), A("Gono", 20, "고객번호"), A("Name", 20, "성명"), N("Incount", "방문수"), A("InDate", 10, "방문일"),
                A("InMonth", 10), A("InTime", 10, "방문시간"), A("InWeek", 10, "요일")},
               "No", {I("IGono_InDate", {asc("Gono"), desc("InDate")})}};
    t << Table{"Week.DB", "Week", {Auto("No"), A("WeekCode", 4, "코드"), A("Week", 20, "요 일")},
               "No", {I("IWeekCode", {asc("WeekCode")})}};
    t << Table{"UserList.DB", "UserList",
               {Auto("Num"), A("dName", 20, "성명"), A("Passwd", 128), A("Level", 10, "권한")}, "Num", {}};
    t << Table{"Zipcode.db", "Zipcode",
               {Auto("Num"), A("Zipcode", 6, "우편번호"), A("Sido", 4, "시도"), A("Gugun", 15, "시군구"),
                A("Dong", 25, "읍면동"), A("Ri", 30, "리"), A("Bunji", 20, "번지"), A("iland", 30, "도서"),
                A("abulk", 30, "대량")},
               "Num", {I("Idong", {asc("Dong")})}};
    t << Table{"RoadZipcode.db", "RoadZipcode",
               {Auto("Num"), A("Zipcode", 7), A("Sido", 14), A("Gugun", 20), A("EUBMYUN", 20), A("RoadCode", 12),
                A("RoadName", 20), A("bdNo", 200), A("Dong", 20), A("abulk", 40)},
               "Num", {I("iRoadCode", {asc("RoadCode")})}};
    return t;
}

// Double quotes make SQL read each name as an identifier, so a table or field may share its name
// with a keyword.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace

// Linear search where the first match wins; the returned pointer points into this table's field
// list, and it is nullptr when no field matches.
const Field *Table::field(const QString &fieldName) const
{
    for (const Field &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Prefixes the table name, e.g. Inout's IGono_Gdate becomes Inout_IGono_Gdate and Inout3's becomes
// Inout3_IGono_Gdate, so equal index names in different tables do not clash.
QString Table::sqlIndexName(const Index &index) const { return name + QLatin1Char('_') + index.name; }

// Function-local static: build() runs once, on the first call, and C++ guarantees the
// initialisation happens once even when several threads make that first call together.
const QList<Table> &tables()
{
    static const QList<Table> all = build();
    return all;
}

// Tries the base name and the file name of each table in list order, e.g. "gomast.db" and "GOMAST"
// both find Gomast; returns nullptr when none matches.
const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0 || t.fileName.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Builds one column declaration, e.g. A("Name", 20) gives "Name" VARCHAR(20) COLLATE NOCASE and
// N("Pay") gives "Pay" REAL. SQLite does not enforce the VARCHAR width, so the width is kept by
// fit, which cuts text before it is written.
QString columnSql(const Field &f, bool primaryKey)
{
    QString sql = quoted(f.name) + QLatin1Char(' ');
    switch (f.type) {
    case T::Alpha: sql += QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(f.size); break;
    case T::Number: sql += QStringLiteral("REAL"); break;
    case T::Long: sql += QStringLiteral("INTEGER"); break;
    case T::AutoInc: sql += QStringLiteral("INTEGER"); break;
    case T::Logical: sql += QStringLiteral("BOOLEAN"); break;
    case T::Memo: sql += QStringLiteral("TEXT"); break;
    }
    if (f.type == T::AutoInc)
        sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT"); // the rowid; the tables without a key get it too
    else if (primaryKey)
        sql += QStringLiteral(" PRIMARY KEY");
    return sql;
}

// An empty sqlName creates the table under its base name; any other name gives the same columns
// under that name. The key column is matched to primaryKey by exact spelling, not
// case-insensitively as field() does.
QString createTableSql(const Table &table, const QString &sqlName)
{
    QStringList cols;
    for (const Field &f : table.fields)
        cols << columnSql(f, f.name == table.primaryKey);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(sqlName.isEmpty() ? table.name : sqlName), cols.join(QStringLiteral(", ")));
}

// Gives one statement per index, and none for a table without indexes. Alpha parts get COLLATE
// NOCASE to match their column, so the index orders text the same way the column compares it. IF
// NOT EXISTS lets the statements run again on a store that already has them. The statements always
// name the base table. E.g. Visit gives CREATE INDEX IF NOT EXISTS "Visit_IGono_InDate" ON "Visit"
// ("Gono" COLLATE NOCASE, "InDate" COLLATE NOCASE DESC).
QStringList createIndexSql(const Table &table)
{
    QStringList out;
    for (const Index &index : table.indexes) {
        QStringList parts;
        for (const IndexPart &p : index.parts) {
            const Field *f = table.field(p.field);
            QString part = quoted(p.field);
            if (f && f->type == T::Alpha)
                part += QStringLiteral(" COLLATE NOCASE");
            if (p.descending)
                part += QStringLiteral(" DESC");
            parts << part;
        }
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(quoted(table.sqlIndexName(index)), quoted(table.name), parts.join(QStringLiteral(", ")));
    }
    return out;
}

// Null and invalid values come back unchanged, so a missing value stays null on every field type.
QVariant fit(const Field &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return value;
    switch (field.type) {
    case T::Alpha: return Cp949::cutToBytes(value.toString(), field.size);
    case T::Number:
    case T::Long:
    case T::Logical: {
        // A number column holds numbers on either store (a server refuses text there): a blank
        // entry is no value, a number typed as text is that number, and a flag is 0 or 1.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        // A value that is neither text nor bool, such as an int or a double, passes through as it
        // is.
        if (value.typeId() != QMetaType::QString)
            return value;
        const QString text = value.toString().trimmed();
        // Blank text becomes a null of the column's numeric type: a double for Number, and a
        // 64-bit integer for Long and Logical.
        if (text.isEmpty())
            return QVariant(field.type == T::Number ? QMetaType(QMetaType::Double) : QMetaType(QMetaType::LongLong));
        bool ok = false;
        // Whole numbers are tried first: "12" gives 12.0 for Number and 12 for Long or Logical.
        // "3.5" fails as a whole number, so it comes back as the double 3.5 on any of the three
        // types. "true" fails both tests and is returned as text.
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return field.type == T::Number ? QVariant(double(whole)) : QVariant(whole);
        const double number = text.toDouble(&ok);
        return ok ? QVariant(number) : value; // not a number: left for the store to refuse
    }
    default: return value;
    }
}

// Only keys naming a field of the table, in any letter case, are changed; other keys are left as
// they are.
void fit(const Table &table, QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (const Field *f = table.field(it.key()))
            *it = fit(*f, *it);
}

// Only Number fields count, so Long fields such as Cnt or RacaNo are not treated as money.
bool isMoney(const Field &field) { return field.type == T::Number; }

} // namespace Schema
