#include "BasicSettings.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Environment.h"
#include "core/Paths.h"
#include "datastore/Database.h"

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
} // namespace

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

QVariantMap open()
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
    if (row.value(QStringLiteral("BackupPath")).toString().isEmpty())
        row.insert(QStringLiteral("BackupPath"), Paths::defaultBackupDir());
    return row;
}

QString apply(QVariantMap &row)
{
    if (row.value(QStringLiteral("BackupDate")).toString().trimmed().isEmpty())
        row.insert(QStringLiteral("BackupDate"), DateText::fromDate(Clock::today()));
    const QString port = row.value(QStringLiteral("Port")).toString();
    if (port == row.value(QStringLiteral("Port2")).toString() && port != None)
        return PortClash;

    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    QVariantMap values = row;
    const QVariant no = values.take(QStringLiteral("No"));
    bool ok;
    if (no.isValid() && !no.isNull()) {
        ok = db.update(Table, values, QStringLiteral("No = ?"), {no});
    } else {
        const qint64 id = db.insert(Table, values);
        ok = id >= 0;
        if (ok)
            row.insert(QStringLiteral("No"), id);
    }
    if (!ok || !tx.commit())
        return db.lastError();
    return {};
}

void writeUpdateChoice(bool checkAtStart) { Environment::writeUpdateChoice(checkAtStart ? 1 : 0); }

} // namespace BasicSettings
