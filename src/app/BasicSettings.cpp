#include "BasicSettings.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Environment.h"
#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/Dialect.h"
#include "datastore/RowCheck.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace BasicSettings {

namespace {
const QString Table = QStringLiteral("Setup");
const QString None = QStringLiteral("NONE");

QVariantMap defaults()
{
    return {{QStringLiteral("Reader"), QStringLiteral("KBTYPE")}, {QStringLiteral("Port"), None},
            {QStringLiteral("ReadStart"), 1},   {QStringLiteral("ReadEnd"), 5},
            {QStringLiteral("CashRate"), 10},   {QStringLiteral("CreditRate"), 5},
            {QStringLiteral("IncentRate"), 0},  {QStringLiteral("BirthChk"), 1},
            {QStringLiteral("MarryChk"), 1},    {QStringLiteral("BackupDate"), QString()},
            {QStringLiteral("BackupChk"), 0},   {QStringLiteral("Printer"), None},
            {QStringLiteral("Port2"), None},    {QStringLiteral("PrinterUse"), 0},
            {QStringLiteral("TitleStr"), QString()}, {QStringLiteral("EndStr"), QString()},
            {QStringLiteral("BackupPath"), QString()}};
}
struct Range {
    const char *field;
    double low, high;
    bool whole;
    const char *message;
};

// The card number is cut from a card read of at most a track's 40 characters and must fit the
// member number field (20 characters); rates are percents; the day counts cover a year.
const Range Ranges[] = {
    {"ReadStart", 1, 40, true, "유효자리의 시작 위치(부터)를 1에서 40 사이로 입력하세요."},
    {"ReadEnd", 1, 20, true, "유효자리의 자리수(자리)를 1에서 20 사이로 입력하세요."},
    {"CashRate", 0, 100, false, "현금 적립율을 0에서 100 사이로 입력하세요."},
    {"CreditRate", 0, 100, false, "카드적립율을 0에서 100 사이로 입력하세요."},
    {"BirthChk", 0, 365, true, "생일 체크 기간을 0에서 365 사이로 입력하세요."},
    {"BackupChk", 0, 365, true, "자료 백업 주기를 0에서 365 사이로 입력하세요."},
};
} // namespace

Refusal checkNumbers(const QVariantMap &row)
{
    for (const Range &r : Ranges) {
        const QVariant v = row.value(QString::fromLatin1(r.field));
        bool ok = !v.isNull() && !v.toString().trimmed().isEmpty();
        const double d = ok ? v.toString().trimmed().toDouble(&ok) : 0;
        if (!ok || d < r.low || d > r.high || (r.whole && d != qRound(d)))
            return {QString::fromLatin1(r.field), QString::fromUtf8(r.message)};
    }
    return {};
}

QStringList readerModels()
{
    return {QStringLiteral("KBTYPE"), QStringLiteral("KT2220"), QStringLiteral("JST1320"), QStringLiteral("WMR-100"),
            QStringLiteral("MST1222"), QStringLiteral("ZEBRA"), None};
}

QStringList ports()
{
    QStringList out;
    for (int i = 1; i <= 8; ++i)
        out << QStringLiteral("COM%1").arg(i);
    return out << None;
}

QStringList printerModels() { return {QStringLiteral("SRP-350"), QStringLiteral("SEEID"), None}; }

QVariantMap open(QVariantMap *asStored)
{
    QVariantMap row;
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT * FROM Setup ORDER BY No LIMIT 1"));
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i), q.value(i));
    } else {
        row = defaults();
    }
    if (asStored)
        *asStored = row;
    if (row.value(QStringLiteral("BackupPath")).toString().isEmpty())
        row.insert(QStringLiteral("BackupPath"), Paths::defaultBackupDir());
    return row;
}

QString apply(QVariantMap &row, const QVariantMap &loaded)
{
    if (row.value(QStringLiteral("BackupDate")).toString().trimmed().isEmpty())
        row.insert(QStringLiteral("BackupDate"), DateText::fromDate(Clock::today()));
    const QString port = row.value(QStringLiteral("Port")).toString();
    if (port == row.value(QStringLiteral("Port2")).toString() && port != None)
        return PortClash;
    const Refusal refusal = checkNumbers(row);
    if (!refusal.field.isEmpty())
        return refusal.message;

    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    QVariantMap values = row;
    QVariant no = values.take(QStringLiteral("No"));
    const QVariantMap whole = values;
    for (auto it = values.begin(); it != values.end();) {
        if (loaded.contains(it.key()) && RowCheck::sameValue(loaded.value(it.key()), it.value()))
            it = values.erase(it);
        else
            ++it;
    }
    if (no.isValid() && !no.isNull()) {
        const RowCheck::State state = RowCheck::lockAsShown(db, Table, no, {});
        if (state != RowCheck::State::Same)
            return RowCheck::refusal(db, state);
    } else {
        // The table was empty when the dialog opened; another desk may have made the row since,
        // and then it takes what was changed here.
        if (!db.lockKey(QStringLiteral("row:Setup")))
            return db.lastError();
        QSqlQuery q = db.select(QStringLiteral("SELECT No FROM Setup ORDER BY No LIMIT 1") + db.dialect().forUpdate());
        if (!q.isActive())
            return db.lastError();
        if (q.next())
            no = q.value(0);
        else
            values = whole;
        q.finish();
    }
    bool ok;
    if (no.isValid() && !no.isNull()) {
        ok = values.isEmpty() || db.update(Table, values, QStringLiteral("No = ?"), {no});
    } else {
        const qint64 id = db.insert(Table, values);
        ok = id >= 0;
        no = id;
    }
    if (!ok || !tx.commit())
        return db.lastError();
    row.insert(QStringLiteral("No"), no);
    return {};
}

void writeUpdateChoice(bool checkAtStart) { Environment::writeUpdateChoice(checkAtStart ? 1 : 0); }

} // namespace BasicSettings
