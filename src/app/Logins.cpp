#include "Logins.h"

#include "PasswordHash.h"

#include "core/LoginMarks.h"
#include "core/LoginState.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QSqlQuery>

namespace Logins {

namespace {
const QString Table = QStringLiteral("UserList");

qint64 masterNum()
{
    const QVariant v = Database::current().scalar(QStringLiteral("SELECT MIN(Num) FROM UserList"));
    return v.isNull() ? -1 : v.toLongLong();
}

Row rowFrom(const QSqlQuery &q, qint64 master)
{
    const qint64 num = q.value(0).toLongLong();
    return {num, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), num == master};
}

// The typed password against the row: a MustChange login takes the initial master password,
// a Locked one nothing at all.
bool passwordFits(const Row &r, const QString &typed)
{
    if (r.passwd == LoginMarks::MustChange)
        return typed == initialMasterPassword();
    if (r.passwd == LoginMarks::Locked)
        return false;
    return PasswordHash::verify(r.passwd, typed);
}

// What a screen shows of a login and another desk may change; nothing of another num.
QVariantMap shownOf(const Row &shown, qint64 num)
{
    if (shown.num != num)
        return {};
    return {{QStringLiteral("dName"), shown.name}, {QStringLiteral("Passwd"), shown.passwd}, {QStringLiteral("Level"), shown.level}};
}

// Locks the login and checks it is still as shown; the refusal, empty when it is.
QString lockAsShown(Database &db, qint64 num, const QVariantMap &shown)
{
    const RowCheck::State state = RowCheck::lockAsShown(db, Table, num, shown, QStringLiteral("Num"));
    return state == RowCheck::State::Same ? QString() : RowCheck::refusal(db, state);
}

// As the login check finds a row by name.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The refusal for a name another row holds, empty when it is free.
QString nameClash(const Row &edited)
{
    for (const Row &r : rows())
        if (r.num != edited.num && sameName(r.name, edited.name))
            return r.isMaster() ? Text::MasterNameTaken : Text::NameTaken;
    return {};
}
} // namespace

QString initialMasterPassword()
{
    return Settings::readString(QStringLiteral("Login"), QStringLiteral("MasterPassword"), QStringLiteral("9264"));
}

QString ensureMaster()
{
    Database &db = Database::current();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM UserList")).toLongLong() > 0)
        return {};
    const QString password = initialMasterPassword();
    const QString stored = PasswordHash::hash(password);
    if (stored.isEmpty() && !password.isEmpty())
        return {};
    Transaction tx(db);
    if (!tx.ok())
        return {};
    if (db.insert(Table, {{QStringLiteral("dName"), MasterName},
                          {QStringLiteral("Passwd"), stored},
                          {QStringLiteral("Level"), LoginState::Unrestricted}})
            < 0
        || !tx.commit())
        return {};
    return QStringLiteral("로그인(초기암호:") + password + QLatin1Char(')');
}

QList<Row> rows()
{
    QList<Row> out;
    const qint64 master = masterNum();
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT Num, dName, Passwd, Level FROM UserList ORDER BY Num"));
    while (q.next())
        out << rowFrom(q, master);
    return out;
}

QStringList names()
{
    QStringList out;
    for (const Row &r : rows())
        out << r.name;
    return out;
}

Row row(qint64 num)
{
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT Num, dName, Passwd, Level FROM UserList WHERE Num = ?"), {num});
    return q.next() ? rowFrom(q, masterNum()) : Row{};
}

Row findByName(const QString &name)
{
    for (const Row &r : rows())
        if (sameName(r.name, name))
            return r;
    return {};
}

CheckResult check(const QString &typedName, const QString &typedPassword)
{
    const Row r = findByName(typedName);
    if (r.num < 0)
        return CheckResult::UnknownUser;
    if (r.passwd == LoginMarks::Locked)
        return CheckResult::Locked;
    if (!passwordFits(r, typedPassword))
        return CheckResult::WrongPassword;
    if (r.passwd == LoginMarks::MustChange)
        return CheckResult::MustChange;
    LoginState::set(typedName, r.level);
    return CheckResult::Ok;
}

QString checkText(CheckResult result)
{
    switch (result) {
    case CheckResult::UnknownUser: return Text::UnknownUser;
    case CheckResult::WrongPassword: return Text::WrongPassword;
    case CheckResult::Locked: return Text::Locked;
    case CheckResult::MustChange: return Text::MustChange;
    case CheckResult::Ok: break;
    }
    return {};
}

QString changePassword(const QString &typedName, const QString &currentPassword, const QString &newPassword,
                       const QString &confirmation)
{
    const Row r = findByName(typedName);
    if (r.num < 0)
        return Text::UnknownUser;
    if (r.passwd == LoginMarks::Locked)
        return Text::Locked;
    if (!passwordFits(r, currentPassword))
        return Text::WrongPassword;
    if (newPassword != confirmation)
        return Text::Mismatch;
    if (newPassword.isEmpty())
        return Text::NewPasswordMissing;
    if (newPassword == currentPassword)
        return Text::NewPasswordSame;
    const QString hashed = PasswordHash::hash(newPassword);
    if (hashed.isEmpty())
        return DataText::Failed;

    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    // The typed password was checked against this one: a password another desk set meanwhile stays.
    const QString refusal = lockAsShown(db, r.num, {{QStringLiteral("Passwd"), r.passwd}});
    if (!refusal.isEmpty())
        return refusal;
    if (!db.update(Table, {{QStringLiteral("Passwd"), hashed}}, QStringLiteral("Num = ?"), {r.num}) || !tx.commit())
        return db.lastError();
    LoginState::set(typedName, r.level);
    return {};
}

QString shownLevel(const Row &row)
{
    if (row.passwd == LoginMarks::Locked)
        return row.level + Text::LockedTag;
    if (row.passwd == LoginMarks::MustChange)
        return row.level + Text::MustChangeTag;
    return row.level;
}

Decision mayAdd(const QString &currentLevel)
{
    if (currentLevel != LoginState::Unrestricted)
        return {false, Text::OnlyUnrestricted};
    return {true};
}

Decision mayEdit(const QString &currentLevel, const QString &currentUser, const Row &target)
{
    if (currentLevel == LoginState::Unrestricted) {
        Decision d{true};
        d.nameLocked = d.levelLocked = target.isMaster();
        return d;
    }
    // Any other level, odd texts included, may only touch its own login and never its level.
    if (!sameName(target.name, currentUser))
        return {false, Text::OnlyOwn};
    Decision d{true};
    d.nameLocked = target.isMaster();
    d.levelLocked = true;
    return d;
}

Decision mayDelete(const QString &currentLevel, const Row &target)
{
    if (target.isMaster())
        return {false, Text::MasterUndeletable, true};
    if (currentLevel != LoginState::Unrestricted)
        return {false, Text::OnlyUnrestricted};
    return {true};
}

QString save(Row &edited, const QString &password, const QString &confirmation, const Row &shown)
{
    Decision d;
    Row stored;
    if (edited.num < 0) {
        d = mayAdd(LoginState::level());
    } else {
        stored = row(edited.num);
        if (stored.num < 0)
            return RowCheck::ChangedRefusal; // deleted meanwhile: never created again
        d = mayEdit(LoginState::level(), LoginState::userName(), stored);
    }
    if (!d.allowed)
        return d.message;
    if (d.nameLocked)
        edited.name = stored.name;
    if (d.levelLocked)
        edited.level = stored.level;
    if (password != confirmation)
        return Text::Mismatch;
    if (edited.name.trimmed().isEmpty())
        return Text::NameMissing;
    // Only a new or changed name is checked, so a pair stored by an older release does not
    // block a password change.
    if (edited.num < 0 || edited.name != stored.name) {
        const QString clash = nameClash(edited);
        if (!clash.isEmpty())
            return clash;
    }

    QVariantMap values{{QStringLiteral("dName"), edited.name}, {QStringLiteral("Level"), edited.level}};
    if (!password.isEmpty()) {
        const QString hashed = PasswordHash::hash(password);
        if (hashed.isEmpty())
            return DataText::Failed;
        values.insert(QStringLiteral("Passwd"), hashed);
    } else if (edited.num < 0) {
        values.insert(QStringLiteral("Passwd"), QString());
    }
    // An existing login saved without a password keeps what it has, a mark included: a login
    // with no password of its own must never turn into one that logs in with none.

    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    if (edited.num < 0) {
        const qint64 num = db.insert(Table, values);
        if (num < 0)
            return db.lastError();
        if (!tx.commit())
            return db.lastError();
        edited.num = num;
    } else {
        // Every field of the entry is written, so a login another desk changed while the entry
        // was open (a password set above all) is refused rather than written over.
        const QString refusal = lockAsShown(db, edited.num, shownOf(shown, edited.num));
        if (!refusal.isEmpty())
            return refusal;
        if (!db.update(Table, values, QStringLiteral("Num = ?"), {edited.num}) || !tx.commit())
            return db.lastError();
    }
    edited.passwd = values.value(QStringLiteral("Passwd"), stored.passwd).toString();
    return {};
}

QString remove(qint64 num, const Row &shown)
{
    const Row target = row(num);
    if (target.num < 0)
        return {};
    const Decision d = mayDelete(LoginState::level(), target);
    if (!d.allowed)
        return d.message;
    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    const QString refusal = lockAsShown(db, num, shownOf(shown, num));
    if (!refusal.isEmpty())
        return refusal;
    if (!db.exec(QStringLiteral("DELETE FROM UserList WHERE Num = ?"), {num}) || !tx.commit())
        return db.lastError();
    return {};
}

} // namespace Logins
