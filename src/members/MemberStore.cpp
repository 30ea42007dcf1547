#include "MemberStore.h"

#include "MemberNumber.h"
#include "MemberTexts.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"
#include "datastore/schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace MemberStore {

namespace {
const QStringList NameTables = {QStringLiteral("Inout"), QStringLiteral("Inout3"), QStringLiteral("Raca"),
                                QStringLiteral("RacaUsed"), QStringLiteral("Registry"), QStringLiteral("Visit")};
const QStringList HistoryTables = {QStringLiteral("Inout"), QStringLiteral("Inout3"), QStringLiteral("Visit"),
                                   QStringLiteral("Registry"), QStringLiteral("RacaUsed")};

Result failed(Database &db)
{
    return {false, db.lastErrorWasBusy() ? DataText::Busy : db.lastError(), 0};
}

// Another desk's command on the same member waits until this one commits (a server store).
bool lockMember(Database &db, qint64 no)
{
    return db.lockRows(QStringLiteral("Gomast"), QStringLiteral("No = ?"), {no});
}

// The member's row read and locked in one statement, for the commands that act on the member
// the screen showed: one another desk deleted meanwhile is refused as changed, a read the store
// gave up on as a failure (never as a missing member).
Result lockedMember(Database &db, qint64 no, QVariantMap &member)
{
    switch (RowCheck::lockAsShown(db, QStringLiteral("Gomast"), no, {},
                                  {QStringLiteral("Gono"), QStringLiteral("imgpath")}, member)) {
    case RowCheck::State::Same: return {true, {}, no};
    case RowCheck::State::Gone: return {false, RowCheck::ChangedRefusal, 0};
    default: return failed(db);
    }
}

// The visit fields a deletion is compared on.
const QStringList VisitFields = {QStringLiteral("Gono"), QStringLiteral("InDate"), QStringLiteral("InTime")};

// New numbers are checked and taken one desk at a time.
bool lockNumbers(Database &db) { return db.lockKey(QStringLiteral("member-number")); }

// The running totals that sales, registrations and visits move.
const QStringList Totals = {QStringLiteral("OutPay"), QStringLiteral("MiPay"), QStringLiteral("BonusJanPay"),
                            QStringLiteral("Incount"), QStringLiteral("Outcount"), QStringLiteral("Jancount")};

bool differs(const QString &field, const QVariant &before, const QVariant &after)
{
    const Schema::Field *f = Schema::table(QStringLiteral("Gomast"))->field(field);
    if (f && f->type != Schema::FieldType::Alpha && f->type != Schema::FieldType::Memo)
        return before.toDouble() != after.toDouble(); // NULL reads as the 0 the form shows
    return before.toString() != after.toString();
}
} // namespace

QVariantMap newRecord(const QString &gono, const QString &name)
{
    const QString today = DateText::fromDate(Clock::today());
    QVariantMap r;
    for (const Schema::Field &f : Schema::table(QStringLiteral("Gomast"))->fields) {
        if (f.type == Schema::FieldType::AutoInc)
            continue;
        r.insert(f.name, f.type == Schema::FieldType::Number ? QVariant(0.0) : QVariant(QString()));
    }
    r[QStringLiteral("Gono")] = gono;
    r[QStringLiteral("Name")] = name;
    r[QStringLiteral("Gubun")] = QStringLiteral("기간회원");
    r[QStringLiteral("Status")] = QStringLiteral("F");
    r[QStringLiteral("FirstDate")] = today;
    r[QStringLiteral("LastDate")] = today;
    r[QStringLiteral("StartDate")] = QStringLiteral(" ");
    r[QStringLiteral("EndDate")] = QStringLiteral(" ");
    r[QStringLiteral("Dmto")] = QStringLiteral("자택");
    r[QStringLiteral("Dmyn")] = QStringLiteral("발송함");
    return r;
}

QVariantMap load(Database &db, qint64 no)
{
    // Straight from the engine: the member's hundred-odd fields are read on every move.
    QStringList names;
    QVector<QVector<QVariant>> rows;
    QVariantMap r;
    if (db.readRows(QStringLiteral("SELECT * FROM Gomast WHERE No = ?"), {no}, names, rows) && !rows.isEmpty())
        for (int i = 0; i < names.size(); ++i)
            r.insert(names.at(i), rows.first().at(i));
    return r;
}

qint64 noOfGono(Database &db, const QString &gono)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT No FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {gono});
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

bool numberInUse(Database &db, const QString &gono) { return noOfGono(db, gono) >= 0; }

bool nameInUse(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Name = ?"), {name}).toInt() > 0;
}

bool copyName(Database &db, const QString &gono, const QString &name)
{
    if (gono.trimmed().isEmpty())
        return true;
    Transaction tx(db);
    if (!tx.ok())
        return false;
    for (const QString &table : NameTables)
        if (!db.update(table, {{QStringLiteral("Name"), name}}, QStringLiteral("Gono = ?"), {gono}))
            return false;
    return tx.commit();
}

Result save(Database &db, QVariantMap record)
{
    const qint64 no = record.take(QStringLiteral("No")).toLongLong();
    const QString gono = record.value(QStringLiteral("Gono")).toString();
    // A number cut to the field on its way in would be another member's number: refuse it.
    if (!MemberNumber::fits(gono))
        return {false, MemberText::NumberTooLong, 0};
    Transaction tx(db);
    if (!tx.ok() || (no <= 0 ? !lockNumbers(db) : !lockMember(db, no)))
        return failed(db);
    qint64 stored = no;
    if (no <= 0) {
        if (numberInUse(db, gono))
            return {false, MemberText::NumberInUse, 0};
        stored = db.insert(QStringLiteral("Gomast"), record);
        if (stored < 0)
            return failed(db);
    } else if (!db.update(QStringLiteral("Gomast"), record, QStringLiteral("No = ?"), {no})) {
        return failed(db);
    }
    if (!copyName(db, gono, record.value(QStringLiteral("Name")).toString()))
        return failed(db);
    if (!tx.commit())
        return failed(db);
    return {true, {}, stored};
}

Result saveChanges(Database &db, const QVariantMap &loaded, QVariantMap edited)
{
    const qint64 no = loaded.value(QStringLiteral("No")).toLongLong();
    if (no <= 0)
        return save(db, edited);
    edited.remove(QStringLiteral("No"));
    Transaction tx(db);
    if (!tx.ok() || !lockMember(db, no))
        return failed(db);
    const QVariantMap stored = load(db, no);
    if (stored.isEmpty())
        return {false, DataText::Failed, 0};
    QVariantMap changes;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        const QVariant before = loaded.value(it.key());
        if (!differs(it.key(), before, it.value()))
            continue;
        if (Totals.contains(it.key(), Qt::CaseInsensitive))
            // A total typed over moves by what was typed; what other desks added meanwhile stays.
            changes.insert(it.key(), stored.value(it.key()).toDouble() + it.value().toDouble() - before.toDouble());
        else
            changes.insert(it.key(), it.value());
    }
    const QString gono = changes.value(QStringLiteral("Gono"), stored.value(QStringLiteral("Gono"))).toString();
    if (!MemberNumber::fits(gono))
        return {false, MemberText::NumberTooLong, 0};
    if (!changes.isEmpty() && !db.update(QStringLiteral("Gomast"), changes, QStringLiteral("No = ?"), {no}))
        return failed(db);
    const QString name = changes.value(QStringLiteral("Name"), stored.value(QStringLiteral("Name"))).toString();
    if (!copyName(db, gono, name) || !tx.commit())
        return failed(db);
    return {true, {}, no};
}

QString checkNewNumber(Database &db, const QString &newGono)
{
    if (newGono.trimmed().isEmpty())
        return MemberText::NumberEmpty;
    if (!MemberNumber::fits(newGono))
        return MemberText::NumberTooLong;
    if (numberInUse(db, newGono))
        return MemberText::NumberInUse;
    return {};
}

Result renumber(Database &db, qint64 no, const QString &newGono)
{
    // The checks read inside the transaction: a read that failed while another desk committed
    // must not pass for a missing member or a free number.
    Transaction tx(db);
    if (!tx.ok() || !lockNumbers(db))
        return failed(db);
    QVariantMap member;
    if (const Result r = lockedMember(db, no, member); !r.ok)
        return r;
    if (const QString refusal = checkNewNumber(db, newGono); !refusal.isEmpty())
        return {false, refusal, 0};
    const QString oldGono = member.value(QStringLiteral("Gono")).toString();
    const bool hasNumber = !oldGono.trimmed().isEmpty();
    for (const QString &table : HistoryTables)
        if (hasNumber && !db.update(table, {{QStringLiteral("Gono"), newGono}}, QStringLiteral("Gono = ?"), {oldGono}))
            return failed(db);
    // Every locker of the old number follows, so none is left held by a number nobody has.
    if (hasNumber && !db.update(QStringLiteral("Raca"), {{QStringLiteral("Gono"), newGono}}, QStringLiteral("Gono = ?"), {oldGono}))
        return failed(db);
    QVariantMap values{{QStringLiteral("Gono"), newGono}};
    const QString oldPhoto = photoFile(member.value(QStringLiteral("imgpath")).toString());
    QString newPhoto;
    if (!oldPhoto.isEmpty() && QFileInfo::exists(oldPhoto)) {
        newPhoto = photoFile(newGono + QStringLiteral(".jpg"));
        values[QStringLiteral("imgpath")] = QFileInfo(newPhoto).fileName();
    }
    if (!db.update(QStringLiteral("Gomast"), values, QStringLiteral("No = ?"), {no}))
        return failed(db);
    if (!newPhoto.isEmpty() && newPhoto != oldPhoto) {
        QFile::remove(newPhoto); // a stale photo of a number nobody has
        if (!QFile::rename(oldPhoto, newPhoto))
            return {false, DataText::Failed + QStringLiteral("\r\r") + newPhoto, 0};
    }
    if (!tx.commit()) {
        if (!newPhoto.isEmpty() && newPhoto != oldPhoto)
            QFile::rename(newPhoto, oldPhoto);
        return failed(db);
    }
    return {true, {}, no};
}

Result deleteMember(Database &db, qint64 no)
{
    Transaction tx(db);
    if (!tx.ok())
        return failed(db);
    QVariantMap member;
    if (const Result r = lockedMember(db, no, member); !r.ok)
        return r;
    const QString gono = member.value(QStringLiteral("Gono")).toString();
    // Rows without a number belong to nobody in particular; a member without one takes none along.
    const bool hasNumber = !gono.trimmed().isEmpty();
    const QVariantMap freed{{QStringLiteral("Gono"), QString()}, {QStringLiteral("Name"), QString()},
                            {QStringLiteral("sDate"), QString()}, {QStringLiteral("eDate"), QString()},
                            {QStringLiteral("Pay"), 0}, {QStringLiteral("prePay"), 0}, {QStringLiteral("Status"), 0}};
    if (hasNumber && !db.update(QStringLiteral("Raca"), freed, QStringLiteral("Gono = ?"), {gono}))
        return failed(db);
    for (const char *sql : {"DELETE FROM RacaUsed WHERE gono = :Gono", "DELETE FROM Registry WHERE gono = :Gono",
                            "DELETE FROM inout WHERE gono = :Gono", "DELETE FROM inout3 WHERE gono = :Gono",
                            "DELETE FROM Visit WHERE gono = :Gono"})
        if (hasNumber && !db.exec(QString::fromLatin1(sql), QVariantMap{{QStringLiteral(":Gono"), gono}}))
            return failed(db);
    if (!db.exec(QStringLiteral("DELETE FROM Gomast WHERE No = ?"), {no}))
        return failed(db);
    if (!tx.commit())
        return failed(db);
    // The photo goes only once the rows are gone for good.
    const QString photo = photoFile(member.value(QStringLiteral("imgpath")).toString());
    if (!photo.isEmpty() && QFileInfo::exists(photo))
        QFile::remove(photo);
    return {true, {}, no};
}

Result deleteVisit(Database &db, qint64 visitNo, const QVariantMap &shown)
{
    // The visit row, then its member: a second desk deleting the same visit waits and then
    // finds it gone, so the count falls once. The visit's member is read under the lock: a
    // failed read would delete the visit and leave the member's count as it was.
    Transaction tx(db);
    if (!tx.ok())
        return failed(db);
    QVariantMap row;
    const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("Visit"), visitNo,
                                                        RowCheck::pick(shown, VisitFields), VisitFields, row);
    if (state == RowCheck::State::Failed)
        return failed(db);
    if (state == RowCheck::State::Gone)
        return {true, {}, -1}; // already gone: nothing to count back
    if (state == RowCheck::State::Changed)
        return {false, RowCheck::ChangedRefusal, 0};
    const QString gono = row.value(QStringLiteral("Gono")).toString();
    if (!db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono}))
        return failed(db);
    if (!db.exec(QStringLiteral("DELETE FROM Visit WHERE No = ?"), {visitNo}))
        return failed(db);
    const qint64 no = noOfGono(db, gono);
    if (no >= 0) {
        const QVariantMap m = load(db, no);
        // A count already at 0 (visits added before counting, or edited by hand) stays there.
        const double incount = qMax(0.0, m.value(QStringLiteral("Incount")).toDouble() - 1);
        QVariantMap values{{QStringLiteral("Incount"), incount}};
        if (m.value(QStringLiteral("Gubun")).toString() == QStringLiteral("쿠폰회원"))
            values[QStringLiteral("Jancount")] = m.value(QStringLiteral("Jancount")).toDouble() + 1;
        if (!db.update(QStringLiteral("Gomast"), values, QStringLiteral("No = ?"), {no}))
            return failed(db);
    }
    if (!tx.commit())
        return failed(db);
    return {true, {}, no};
}

Result toggleCloth(Database &db, qint64 no, const QVariant &shown)
{
    Transaction tx(db);
    if (!tx.ok())
        return failed(db);
    // The flag the screen showed is the one toggled: another desk's toggle meanwhile is not undone.
    QVariantMap m;
    const RowCheck::State state = RowCheck::lockAsShown(
        db, QStringLiteral("Gomast"), no, shown.isValid() ? QVariantMap{{QStringLiteral("Cloth"), shown}} : QVariantMap(),
        {QStringLiteral("Cloth")}, m);
    if (state == RowCheck::State::Failed)
        return failed(db);
    if (state == RowCheck::State::Gone)
        return {false, {}, 0};
    if (state == RowCheck::State::Changed)
        return {false, RowCheck::ChangedRefusal, 0};
    const QString cloth = m.value(QStringLiteral("Cloth")).toString();
    QString next;
    if (cloth == QStringLiteral("대여"))
        next = QString();
    else if (cloth.isEmpty())
        next = QStringLiteral("대여");
    else
        return {true, {}, no};
    if (!db.update(QStringLiteral("Gomast"), {{QStringLiteral("Cloth"), next}}, QStringLiteral("No = ?"), {no}) ||
        !tx.commit())
        return failed(db);
    return {true, {}, no};
}

Result deleteRow(Database &db, const QString &table, qint64 no)
{
    const Schema::Table *t = Schema::table(table);
    if (!t)
        return {false, DataText::Failed, 0};
    Transaction tx(db);
    if (!tx.ok() || !db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE No = ?").arg(t->name), {no}) || !tx.commit())
        return failed(db);
    return {true, {}, no};
}

QString photoFile(const QString &imgpath)
{
    const QString name = QFileInfo(QString(imgpath).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.trimmed().isEmpty())
        return {};
    return Paths::imageDir() + QLatin1Char('/') + name;
}

} // namespace MemberStore
