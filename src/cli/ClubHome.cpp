/*
 * Finds the chosen program directory's store and opens it for the command-line tool the way the
 * program opens it, while refusing to make a new club unless asked. choose() sets the program
 * directory. missingClub() checks that directory and, for SQLite, the store file. open() applies
 * that check, then opens the store, checks that it holds Gomast, runs SchemaSetup::prepare and
 * makes the database current. close() reverses this, and only clears the current database when it
 * is this one.
 */
#include "ClubHome.h"

#include "CliOutput.h"
#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/StoreAddress.h"

#include <QDir>
#include <QFileInfo>

namespace ClubHome {

namespace {

int startFailure(const Database &db, const QString &message)
{
    // A busy store maps to Exit::Busy with a try-later hint; every other start failure maps to
    // Exit::Failed.
    const bool busy = db.lastFailure() == Database::Failure::Busy;
    return CliOutput::failure(busy ? Exit::Busy : Exit::Failed, message,
                              busy ? QStringLiteral("the data file is in use by another program; try again later")
                                   : QStringLiteral("the data store could not be opened"));
}

} // namespace

// Read without writing an entry into Corvane.ini.
QString storeFile()
{
    const std::optional<QString> entry = Paths::dataDirEntry();
    // A missing or blank data-directory entry falls back to the default data directory.
    // resolveDataDir is used only when an entry holds text.
    const QString dir = entry && !entry->trimmed().isEmpty() ? Paths::resolveDataDir(*entry) : Paths::defaultDataDir();
    return QDir(dir).filePath(QStringLiteral("corvane.sqlite"));
}

void choose(const QString &home)
{
    // An empty home leaves the program directory as it was already set.
    if (!home.isEmpty())
        Paths::setProgramDir(QDir(home).absolutePath());
}

QString missingClub()
{
    const QString dir = QDir::toNativeSeparators(Paths::programDir());
    if (!QFileInfo(Paths::programDir()).isDir())
        return QStringLiteral("폴더가 없습니다: ") + dir;
    // A server store is the club once it answers with Corvane's tables (open() asks).
    if (!StoreAddress::fromSettings().isPostgres() && !QFileInfo::exists(storeFile()))
        return QStringLiteral("Corvane의 데이터 폴더가 아닙니다: ") + dir;
    return {};
}

int open(Database &db, bool create)
{
    if (const QString why = missingClub(); !why.isEmpty()) {
        if (!create)
            return CliOutput::error(Exit::NoClub, why + QStringLiteral("\n새 데이터를 만들려면 --create 를 붙이세요."),
                                    QStringLiteral("no Corvane data in %1 (nothing was created; add --create to make a new club)")
                                        .arg(QDir::toNativeSeparators(Paths::programDir())));
        if (!QDir().mkpath(Paths::programDir()))
            return CliOutput::error(Exit::Failed, QStringLiteral("폴더를 만들 수 없습니다: ") + Paths::programDir(),
                                    QStringLiteral("cannot create the folder"));
    }
    // This is read before openStore, so the Gomast check below only applies to a store that was
    // there beforehand.
    const bool existed = StoreAddress::fromSettings().isPostgres() || QFileInfo::exists(storeFile());
    const SchemaSetup::Outcome opened = SchemaSetup::openStore(db);
    if (!opened.ok)
        return startFailure(db, opened.fatalMessage);
    // A database of another program is never given Corvane's tables.
    if (existed && !create && !db.tableExists(QStringLiteral("Gomast"))) {
        const QString where = db.address().display();
        // The store is closed before the error returns, so the caller never keeps a foreign
        // database open.
        db.close();
        return CliOutput::error(Exit::NoClub, QStringLiteral("Corvane의 데이터 파일이 아닙니다: ") + where,
                                QStringLiteral("the database file is not Corvane's"));
    }
    const SchemaSetup::Outcome prepared = SchemaSetup::prepare(db);
    if (!prepared.ok)
        return startFailure(db, prepared.fatalMessage);
    // The database becomes current only after both openStore and prepare succeed.
    Database::setCurrent(&db);
    return Exit::Ok;
}

void close(Database &db)
{
    // The current database is cleared only when it is this one, so closing another Database leaves
    // the current one alone.
    if (Database::hasCurrent() && &Database::current() == &db)
        Database::setCurrent(nullptr);
    if (db.isOpen())
        SchemaSetup::closeStore(db);
}

} // namespace ClubHome
