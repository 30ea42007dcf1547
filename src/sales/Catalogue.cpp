#include "Catalogue.h"

#include "AmountInput.h"

#include "BasicItems.h"
#include "CatalogueCodes.h"
#include "CatalogueText.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"
#include "datastore/RowCheck.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Catalogue {

const Info &info(Kind kind)
{
    static const Info infos[] = {
        {QStringLiteral("Program"), QStringLiteral("ProgramCode"), QStringLiteral("ProgramName"), CatalogueText::DeleteProgram, true},
        {QStringLiteral("Program2"), QStringLiteral("ProgramCode"), QStringLiteral("ProgramName"), CatalogueText::DeleteTicket, true},
        {QStringLiteral("SangMast"), QStringLiteral("SangCode"), QStringLiteral("SangPumName"), CatalogueText::DeleteGoods, true},
        {QStringLiteral("DamDang"), QStringLiteral("DamdangNo"), QStringLiteral("DamdangName"), CatalogueText::DeleteTrainer, false},
    };
    return infos[static_cast<int>(kind)];
}

bool parsePrice(const QString &text, double *value)
{
    // An empty price box means a price of 0; otherwise the same digits-and-commas rule as a sale.
    if (priceForEditing(text).trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    QString refusal;
    return AmountInput::parse(text, *value) && AmountInput::check(*value, QString(), refusal);
}

QString priceForEditing(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t;
}

QString priceForDisplay(double value) { return formatMoney(value); }

QString newCode(Database &db, Kind kind, QString *error)
{
    const Info &i = info(kind);
    return CatalogueCodes::next(db, i.table, i.codeField, CatalogueCodes::Order::ByCode, error);
}

QVariantMap row(Database &db, Kind kind, qint64 no)
{
    QVariantMap out;
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM \"%1\" WHERE No=?").arg(info(kind).table), {no});
    if (!q.isActive() || !q.next())
        return out;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        out.insert(rec.fieldName(c), q.value(c));
    return out;
}

namespace {

bool checkValues(Kind kind, QVariantMap &values, QString *error)
{
    if (values.contains(QStringLiteral("Pay"))) {
        const QVariant pay = values.value(QStringLiteral("Pay"));
        double amount = 0;
        if (!parsePrice(pay.toString(), &amount)) {
            *error = CatalogueText::BadPrice;
            return false;
        }
        values.insert(QStringLiteral("Pay"), amount);
    }
    if (kind == Kind::Program && values.contains(QStringLiteral("ProgramTime"))) {
        const QVariant time = values.value(QStringLiteral("ProgramTime"));
        if (!time.isNull() && !time.toString().trimmed().isEmpty()) {
            int months = 0;
            if (!BasicItems::parsePeriod(time.toString(), &months)) {
                *error = CatalogueText::badPeriod(time.toString());
                return false;
            }
            values.insert(QStringLiteral("ProgramTime"), months);
        } else {
            values.insert(QStringLiteral("ProgramTime"), QVariant());
        }
    }
    if (kind == Kind::Trainer && values.contains(QStringLiteral("BirthDay"))) {
        const QString birthDay = values.value(QStringLiteral("BirthDay")).toString().trimmed();
        if (!birthDay.isEmpty() && !DateText::looksLikeDate(birthDay)) {
            *error = CatalogueText::BadBirthDay;
            return false;
        }
        values.insert(QStringLiteral("BirthDay"), birthDay);
    }
    return true;
}

// The value of field in a row whose names may be spelled in another case (a server's record).
QVariant fieldOf(const QVariantMap &row, const QString &field, bool *found)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) {
            *found = true;
            return it.value();
        }
    *found = false;
    return {};
}

// Drops from values what the dialog showed and the person left as it was.
void keepChanged(Kind kind, QVariantMap &values, const QVariantMap &shown)
{
    QVariantMap before = shown;
    QString ignored;
    if (!checkValues(kind, before, &ignored))
        before = shown; // compared as shown
    for (auto it = values.begin(); it != values.end();) {
        bool found = false;
        const QVariant was = fieldOf(before, it.key(), &found);
        if (found && RowCheck::sameValue(was, it.value()))
            it = values.erase(it);
        else
            ++it;
    }
}

} // namespace

qint64 save(Database &db, Kind kind, qint64 no, QVariantMap values, QString *error, const QVariantMap &shown)
{
    const Info &i = info(kind);
    values.remove(QStringLiteral("No"));
    if (!checkValues(kind, values, error))
        return -1;
    Transaction tx(db);
    if (!tx.ok()) {
        *error = db.lastError();
        return -1;
    }
    if (no < 0) {
        // The code is taken inside the transaction, one desk at a time, so two adds never share one.
        if (!db.lockKey(QStringLiteral("code:") + i.table)) {
            *error = db.lastError();
            return -1;
        }
        QString code = values.value(i.codeField).toString();
        const bool taken = code.isEmpty()
            || db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\"=?").arg(i.table, i.codeField), {code}).toInt() > 0;
        if (taken) {
            code = newCode(db, kind, error);
            if (code.isEmpty())
                return -1;
        }
        values.insert(i.codeField, code);
        if (i.hasPay && !values.contains(QStringLiteral("Pay")))
            values.insert(QStringLiteral("Pay"), 0.0);
        no = db.insert(i.table, values);
        if (no < 0) {
            *error = db.lastError();
            return -1;
        }
    } else {
        values.remove(i.codeField); // a code never changes
        if (!shown.isEmpty())
            keepChanged(kind, values, shown);
        // A row another desk deleted meanwhile is not written into thin air.
        const RowCheck::State state = RowCheck::lockAsShown(db, i.table, no, {});
        if (state != RowCheck::State::Same) {
            *error = RowCheck::refusal(db, state);
            return -1;
        }
        if (!values.isEmpty() && !db.update(i.table, values, QStringLiteral("No=?"), {no})) {
            *error = db.lastError();
            return -1;
        }
    }
    if (!tx.commit()) {
        *error = db.lastError();
        return -1;
    }
    return no;
}

bool remove(Database &db, Kind kind, qint64 no, const QVariantMap &shown)
{
    const Info &i = info(kind);
    return no >= 0 && !row(db, kind, no).isEmpty() && BasicItems::removeAsked(db, i.table, no, i.deleteQuestion, shown);
}

qint64 goodsAtOrAfter(Database &db, const QString &text)
{
    QVariant no = db.scalar(QStringLiteral("SELECT No FROM SangMast WHERE SangPumName >= ? ORDER BY SangPumName, No LIMIT 1"), {text});
    if (no.isNull())
        no = db.scalar(QStringLiteral("SELECT No FROM SangMast ORDER BY SangPumName DESC, No DESC LIMIT 1"));
    return no.isNull() ? -1 : no.toLongLong();
}

} // namespace Catalogue
