#include "Operations.h"

#include "Floor.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "members/BirthdayRefresh.h"
#include "members/TSolarLunar.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"

#include <QRandomGenerator>

namespace {

const QStringList HistoryTables{QStringLiteral("Visit"), QStringLiteral("Registry"), QStringLiteral("Inout"),
                                QStringLiteral("Inout3"), QStringLiteral("RacaUsed")};

QString gonoOf(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

// Members to move between: the same sequence for ours and the floor.
QStringList memberWalk(int members, int count)
{
    QRandomGenerator rng(7);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << gonoOf(1 + int(rng.bounded(members)));
    return out;
}

void historyFloor(Floor &f, const QString &gono)
{
    f.rows("SELECT * FROM Visit WHERE Gono=? ORDER BY InDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Registry WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Inout WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Inout3 WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM RacaUsed WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
}

// A view paints one screenful: every cell of its first rows.
const int Screenful = 40;

void touch(const QAbstractItemModel &m)
{
    for (int r = 0; r < qMin(Screenful, m.rowCount()); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c));
}

} // namespace

QList<Operation> operations(int members)
{
    QList<Operation> ops;

    ops << Operation{QStringLiteral("start-up to a ready data store"),
                     [](Database &) {
                         Database db(QStringLiteral("startup"));
                         const auto created = SchemaSetup::createMissingTables(db);
                         SchemaSetup::upgradeOldTables(db, created);
                     },
                     [](Floor &) {
                         Floor f(Paths::databaseFile());
                         f.rows("SELECT name FROM sqlite_master WHERE type='table'");
                         f.exec("BEGIN IMMEDIATE");
                         for (const Schema::Table &t : Schema::tables())
                             f.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(t.name).toUtf8().constData());
                         f.exec("PRAGMA user_version=330");
                         f.exec("COMMIT");
                     }};

    ops << Operation{QStringLiteral("open the member list with the first member's history"),
                     [](Database &db) {
                         MemberListModel list(db);
                         touch(list);
                         const QString first = list.value(0, QStringLiteral("Gono")).toString();
                         for (const QString &t : HistoryTables) {
                             HistoryModel h(db, t);
                             h.setGono(first);
                             touch(h);
                         }
                     },
                     [](Floor &f) {
                         f.rows("SELECT No FROM Gomast ORDER BY No");
                         f.rows("SELECT * FROM Gomast ORDER BY No LIMIT 40");
                         historyFloor(f, gonoOf(1));
                     }};

    const QStringList walk = memberWalk(members, 100);
    ops << Operation{QStringLiteral("move between 100 members with their five history grids"),
                     [walk](Database &db) {
                         QList<HistoryModel *> grids;
                         for (const QString &t : HistoryTables)
                             grids << new HistoryModel(db, t);
                         for (const QString &gono : walk)
                             for (HistoryModel *h : grids) {
                                 h->setGono(gono);
                                 touch(*h);
                             }
                         qDeleteAll(grids);
                     },
                     [walk](Floor &f) {
                         for (const QString &gono : walk)
                             historyFloor(f, gono);
                     }};
    ops << Operation{QStringLiteral("this year's birthday of every member"),
                     [](Database &db) { BirthdayRefresh::run(db, Clock::today()); },
                     [](Floor &f) {
                         f.rows("SELECT No, BirthDay, bEm, yBirthDay, Nai FROM Gomast");
                         f.exec("BEGIN IMMEDIATE");
                         f.exec("COMMIT");
                     },
                     3};

    ops << Operation{QStringLiteral("lunar conversion of every day, both ways"),
                     [](Database &) {
                         for (QDate d = TSolarLunar::firstSolarDay(); d <= TSolarLunar::lastSolarDay(); d = d.addDays(1)) {
                             TSolarLunar::Lunar l;
                             QDate back;
                             TSolarLunar::solarToLunar(d, l);
                             TSolarLunar::lunarToSolar(l.year, l.month, l.day, l.leap, back);
                         }
                     },
                     {}, 3};
    return ops;
}
