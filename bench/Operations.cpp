/*
 * Builds the operations the bench runs two ways: through the program's own layers on a Database,
 * and as equivalent hand-written SQL on a Floor. Each Operation carries a name, the ours callable,
 * the floor callable and optionally a run count, an untimed preparation and a check that returns
 * an empty string on success. Member numbers come from a seeded generator, so both sides visit the
 * same members. Shared pointers carry values such as the list's row count from a timed run into
 * its check. The postgres flag drops the start-up that checks the file.
 */
#include "Operations.h"

#include "Floor.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "cashbook/CashBook.h"
#include "core/DateText.h"
#include "members/BirthdayRefresh.h"
#include "members/MemberSearch.h"
#include "members/MemberStore.h"
#include "sales/MemberSales.h"
#include "sales/Registrations.h"
#include "visits/CheckIn.h"
#include "members/TSolarLunar.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <memory>

namespace {

// The five history tables a member screen shows. The ours side builds one grid per entry, in this
// order, and historyFloor queries the same five.
const QStringList HistoryTables{QStringLiteral("Visit"), QStringLiteral("Registry"), QStringLiteral("Inout"),
                                QStringLiteral("Inout3"), QStringLiteral("RacaUsed")};

// Member numbers are five-digit, zero-padded text, e.g. 42 becomes 00042.
QString gonoOf(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

// Members to move between: the same sequence for ours and the floor.
QStringList memberWalk(int members, int count)
{
    // The fixed seed 7 gives the same sequence on every call. walk and lookups are therefore the
    // same 100 members, and visitors, buyers and registered are prefixes of that same sequence.
    QRandomGenerator rng(7);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << gonoOf(1 + int(rng.bounded(members)));
    return out;
}

void historyFloor(Floor &f, const QString &gono)
{
    // Each history is read newest first, with No ordering rows that share a date.
    f.rows("SELECT * FROM Visit WHERE Gono=? ORDER BY InDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Registry WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Inout WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM Inout3 WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
    f.rows("SELECT * FROM RacaUsed WHERE Gono=? ORDER BY GDate DESC, No DESC", {gono});
}

// Every member's key in entry order, as the member list reads them when it opens.
const char *const MemberKeys = "SELECT No FROM Gomast INDEXED BY Gomast_IGono";

// A view paints one screenful: every cell of its first rows.
const int Screenful = 40;

void touch(const QAbstractItemModel &m)
{
    // Reads every cell of at most the first 40 rows; a model with fewer rows is read in full.
    for (int r = 0; r < qMin(Screenful, m.rowCount()); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c));
}

} // namespace

QList<Operation> operations(int members, bool postgres)
{
    QList<Operation> ops;

    // Returns a floor callable for the given flag, so the plain start and the checked start share
    // one body.
    auto startUpFloor = [](bool check) { return [check](Floor &f) { f.startUp(check); }; };
    // The usual morning: the file is as the program left it at yesterday's clean close (untimed).
    auto session = std::make_shared<std::unique_ptr<Database>>();
    // session keeps the Database a timed start opens, so it outlives the timed call. The next
    // preparation then closes it through SchemaSetup::closeStore before anything else starts.
    ops << Operation{QStringLiteral("start-up to a ready data store"),
                     [session](Database &) {
                         *session = std::make_unique<Database>(QStringLiteral("startup"));
                         SchemaSetup::start(**session);
                     },
                     startUpFloor(false), 5,
                     [session](Database &) {
                         // Empty before the first run, so there is nothing to close yet.
                         if (*session)
                             SchemaSetup::closeStore(**session);
                         session->reset();
                         // A whole session after whatever the other side wrote, ending cleanly.
                         Database previous(QStringLiteral("previous"));
                         SchemaSetup::start(previous);
                         SchemaSetup::closeStore(previous);
                     }};
    // After a crash (or a file put in place by hand) the start reads the whole file first.
    // After a crash (or a file put in place by hand) the start reads the whole file first. A
    // server store has no file to check.
    if (!postgres)
        ops << Operation{QStringLiteral("start-up after an unclean end (quick check of the file)"),
                         [](Database &) {
                             // Unlike the first start-up operation, nothing here calls closeStore.
                             Database db(QStringLiteral("startup"));
                             SchemaSetup::start(db);
                         },
                         startUpFloor(true), 3};

    // Set by the timed run to the list's row count and compared with members in the check.
    auto listed = std::make_shared<int>(0);
    ops << Operation{QStringLiteral("open the member list with the first member's history"),
                     [listed](Database &db) {
                         MemberListModel list(db);
                         *listed = list.rowCount();
                         touch(list);
                         // The first row's member supplies the histories opened alongside the
                         // list.
                         const QString first = list.value(0, QStringLiteral("Gono")).toString();
                         for (const QString &t : HistoryTables) {
                             HistoryModel h(db, t, first);
                             touch(h);
                         }
                     },
                     [](Floor &f) {
                         // The same keys as the list reads, then its first screenful.
                         f.rows(MemberKeys);
                         // One screenful of 40 member rows after all the keys, as the list paints
                         // its first screen.
                         f.rows("SELECT * FROM Gomast ORDER BY No LIMIT 40");
                         historyFloor(f, gonoOf(1));
                     },
                     25, {}, // a few milliseconds: more runs for a steady median
                     [listed, members](Database &, Floor &) {
                         // An empty string means the list held every member; otherwise the message
                         // gives both counts.
                         return *listed == members ? QString() : QStringLiteral("the list shows %1 of %2 members").arg(*listed).arg(members);
                     }};

    const QStringList walk = memberWalk(members, 100);
    ops << Operation{QStringLiteral("move between 100 members with their five history grids"),
                     [walk](Database &db) {
                         // The five grids are built once and switched with setGono for each
                         // member, as on a screen that stays open while moving between members.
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
    const QStringList lookups = memberWalk(members, 100);
    ops << Operation{QStringLiteral("find 100 members by number, with their history"),
                     [lookups](Database &db) {
                         MemberListModel list(db);
                         QList<HistoryModel *> grids;
                         for (const QString &t : HistoryTables)
                             grids << new HistoryModel(db, t);
                         for (const QString &gono : lookups) {
                             // The row found in the list supplies the No that MemberStore::load
                             // reads the member by.
                             const int row = list.rowOfGono(gono);
                             MemberStore::load(db, list.value(row, QStringLiteral("No")).toLongLong());
                             for (HistoryModel *h : grids) {
                                 h->setGono(gono);
                                 touch(*h);
                             }
                         }
                         qDeleteAll(grids);
                     },
                     [lookups](Floor &f) {
                         // All keys are read once before the lookups, matching the single
                         // MemberListModel opened on the ours side.
                         f.rows(MemberKeys);
                         for (const QString &gono : lookups) {
                             f.rows("SELECT No FROM Gomast WHERE Gono = ?", {gono});
                             f.rows("SELECT * FROM Gomast WHERE Gono = ?", {gono});
                             // the list shows the screenful around the member found
                             f.rows("SELECT * FROM Gomast WHERE No >= (SELECT No FROM Gomast WHERE Gono = ?) ORDER BY No LIMIT 40", {gono});
                             historyFloor(f, gono);
                         }
                     }};

    const QString namePart = QStringLiteral("민서");
    auto found = std::make_shared<int>(0);
    ops << Operation{QStringLiteral("find members by a name part"),
                     [namePart, found](Database &db) {
                         // The typed name part is passed through MemberSearch::clean. The first
                         // nine columns of each result row are read, and the rows are counted for
                         // the check.
                         QSqlQuery q = MemberSearch::search(db, MemberSearch::Name, MemberSearch::clean(namePart));
                         *found = 0;
                         while (q.next()) {
                             for (int c = 0; c < 9; ++c)
                                 q.value(c);
                             ++*found;
                         }
                     },
                     [namePart](Floor &f) {
                         // Same SQL text and the same contains pattern the search builds, so both
                         // sides match the same rows.
                         f.rows(MemberSearch::searchSql(MemberSearch::Name).toUtf8().constData(),
                                {MemberSearch::containsPattern(namePart)});
                     },
                     25, {},
                     [namePart, found](Database &, Floor &f) {
                         // Runs the floor query again, untimed, to compare its row count with
                         // ours.
                         const int n = f.rows(MemberSearch::searchSql(MemberSearch::Name).toUtf8().constData(),
                                              {MemberSearch::containsPattern(namePart)});
                         return n == *found ? QString() : QStringLiteral("ours found %1 members, the floor %2").arg(*found).arg(n);
                     }};

    // Period members who may come in today: a registration running every weekday, several visits
    // a day allowed, so that every run records a visit.
    const QStringList visitors = memberWalk(members, 50);
    // Runs only once per process, guarded by a static flag. In one transaction it sets PrinterUse
    // to 1 and turns each visitor into a period member with a registry row covering every weekday,
    // so check-ins are allowed on every run.
    auto prepareVisitors = [visitors](Database &db) {
        static bool done = false;
        if (done)
            return;
        done = true;
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE Setup SET PrinterUse = 1"));
        for (const QString &gono : visitors) {
            db.exec(QStringLiteral("UPDATE Gomast SET Gubun = '기간회원', StartDate = '2026-01-01', EndDate = '2027-12-31', "
                                   "StartTime = '00:00', EndTime = '24:00' WHERE Gono = ?"), {gono});
            db.insert(QStringLiteral("Registry"), {{"Gono", gono}, {"StartDate", "2026-01-01"}, {"EndDate", "2027-12-31"},
                                                   {"Week", QStringLiteral("월화수목금토일")}, {"GDate", "2026-01-01"}});
        }
        tx.commit();
    };
    ops << Operation{QStringLiteral("50 visits from member number to durable visit row"),
                     [visitors](Database &db) {
                         // A refused check-in stops the bench with its status and third line.
                         // Otherwise ours would record fewer visits than the floor writes.
                         for (const QString &gono : visitors)
                             if (const auto r = CheckIn::run(db, CheckIn::Kind::Period, gono); !r.recorded)
                                 qFatal("visit of %s refused: %s %s", qPrintable(gono), qPrintable(r.outcome.statusLine),
                                        qPrintable(r.outcome.thirdLine));
                     },
                     [visitors](Floor &f) {
                         // Uses the same clock as the program's check-in, so the floor's
                         // duplicate-visit check and rows use the same day.
                         const QString today = DateText::fromDate(Clock::today());
                         for (const QString &gono : visitors) {
                             // Each visit is its own write transaction: read the settings, read
                             // the member row (locked on PostgreSQL), check for today's visit,
                             // read the registrations and the Raca row, then insert the visit,
                             // update the totals and commit.
                             f.begin();
                             f.rows("SELECT PrinterUse, BirthChk, Printer FROM Setup ORDER BY No LIMIT 1");
                             f.rows((QByteArray("SELECT No, Gono, Name, StartDate, EndDate, StartTime, EndTime, Jancount, RacaNo, "
                                                "Cloth, Incount FROM Gomast WHERE Gono = ?") + f.forUpdate()).constData(), {gono});
                             f.rows("SELECT 1 FROM Visit WHERE Gono = ? AND InDate = ? LIMIT 1", {gono, today});
                             f.rows("SELECT StartDate, EndDate, Week FROM Registry WHERE Gono = ?", {gono});
                             f.rows("SELECT Status, eDate FROM Raca WHERE Gono = ? LIMIT 1", {gono});
                             f.rows("INSERT INTO Visit (Gono, Name, Incount, InDate, InMonth, InTime, InWeek) "
                                    "VALUES (?, '홍길동', 1, ?, '2026-12', '10:00:00', '일')", {gono, today});
                             f.rows("UPDATE Gomast SET Incount = Incount + 1, LastDate = ? WHERE Gono = ?", {today, gono});
                             f.commit();
                         }
                     },
                     5, prepareVisitors};

    const QStringList buyers = memberWalk(members, 20);
    ops << Operation{QStringLiteral("20 goods sales and their deletion"),
                     [buyers](Database &db) {
                         for (const QString &gono : buyers) {
                             GoodsSaleForm form;
                             form.gdate = DateText::fromDate(Clock::today());
                             form.sangCode = QStringLiteral("0001");
                             form.sangPumName = QStringLiteral("생수");
                             // Amounts are text with grouping commas, as the sales form holds
                             // them.
                             form.danga = QStringLiteral("1,000");
                             form.su = QStringLiteral("2");
                             form.inPay = QStringLiteral("2,000");
                             QString error;
                             qint64 no = 0;
                             // The No that saveGoods returns feeds removeInout, pairing each sale
                             // with its own deletion.
                             if (!MemberSales::saveGoods(db, gono, form, error, &no) || !MemberSales::removeInout(db, no, error))
                                 qFatal("sale: %s", qPrintable(error));
                         }
                     },
                     [buyers](Floor &f) {
                         for (const QString &gono : buyers) {
                             const QByteArray member = QByteArray("SELECT No, Gono, Name, OutPay, MiPay, BonusJanPay, TotalPay "
                                                                  "FROM Gomast WHERE Gono = ?") + f.forUpdate();
                             // Two transactions per buyer: the sale adds 2000 to OutPay and 200
                             // bonus, and the deletion reads the row back and subtracts the same
                             // amounts.
                             f.begin();
                             f.rows("SELECT CashRate, CreditRate FROM Setup LIMIT 1");
                             f.rows(member.constData(), {gono});
                             // insert returns the new row's No key, which the deletion below uses.
                             const qint64 no = f.insert("INSERT INTO Inout (Gjong, GDate, GMonth, GWeek, GTime, Gono, Name, SangCode, SangPumName, Danga, su, "
                                    "OutPay, InPay, MiPay, Point, PayGubun) VALUES ('매출', '2026-12-13', '2026-12', '일', '10:00', ?, "
                                    "'홍길동', '0001', '생수', 1000, 2, 2000, 2000, 0, 200, '현금')", {gono});
                             f.rows("UPDATE Gomast SET OutPay = OutPay + 2000, BonusJanPay = BonusJanPay + 200 WHERE Gono = ?", {gono});
                             f.commit();
                             f.begin();
                             f.rows("SELECT * FROM Inout WHERE No = ?", {no});
                             f.rows(member.constData(), {gono});
                             f.rows("DELETE FROM Inout WHERE No = ?", {no});
                             f.rows("UPDATE Gomast SET OutPay = OutPay - 2000, BonusJanPay = BonusJanPay - 200 WHERE Gono = ?", {gono});
                             f.commit();
                         }
                     }};

    const QStringList registered = memberWalk(members, 200);
    ops << Operation{QStringLiteral("registration period refresh of 200 members"),
                     [registered](Database &db) {
                         const QString today = DateText::fromDate(Clock::today());
                         for (const QString &gono : registered)
                             Registrations::runningPeriod(db, gono, today);
                     },
                     [registered](Floor &f) {
                         // One aggregate per member over registrations still running: the earliest
                         // start, the latest end and the widest time window.
                         for (const QString &gono : registered)
                             f.rows("SELECT MIN(StartDate), MAX(EndDate), MIN(StartTime), MAX(EndTime) FROM Registry "
                                    "WHERE EndDate >= ? AND Gono = ?", {QStringLiteral("2026-12-13"), gono});
                     }};

    ops << Operation{QStringLiteral("cash book balances (고침), every balance wrong"),
                     [](Database &db) { CashBook(db).recompute([](int, int) {}); },
                     [](Floor &f) {
                         f.begin();
                         // (GDate, Num) is unique, so the default frame (up to the current row's peers) is
                         // the running sum; no frame clause for the translator to put the null order after.
                         f.exec("UPDATE Account SET Janpay = r.bal FROM (SELECT Num, SUM(Inpay - Outpay) OVER "
                                "(ORDER BY GDate, Num) AS bal FROM Account) AS r WHERE Account.Num = r.Num");
                         f.commit();
                     },
                     3, [](Database &db) { db.exec(QStringLiteral("UPDATE Account SET Janpay = 0")); },
                     [](Database &db, Floor &) {
                         return db.scalar(QStringLiteral("SELECT count(*) FROM Account WHERE Janpay <> 0")).toInt() > 0
                                    ? QString() : QStringLiteral("no balance written");
                     }};

    // This year's birthdays computed afresh for every member: the floor writes the same values.
    auto clearBirthdays = [](Database &db) { db.exec(QStringLiteral("UPDATE Gomast SET yBirthDay = ''")); };
    // Filled from the first ours run and reused by the floor, so the floor writes exactly the
    // birthdays ours computed, each with Nai fixed at 40. clearBirthdays empties them before every
    // run, and the check requires at least one written.
    auto computed = std::make_shared<QList<QPair<qint64, QString>>>();
    ops << Operation{QStringLiteral("this year's birthday of every member"),
                     [computed](Database &db) {
                         BirthdayRefresh::run(db, Clock::today());
                         if (computed->isEmpty()) {
                             QSqlQuery q = db.select(QStringLiteral("SELECT No, yBirthDay FROM Gomast"));
                             while (q.next())
                                 *computed << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
                         }
                     },
                     [computed](Floor &f) {
                         f.rows("SELECT No, BirthDay, bEm, yBirthDay, Nai FROM Gomast");
                         QList<QVariantList> writes;
                         for (const auto &[no, day] : *computed)
                             writes << QVariantList{day, 40.0, no};
                         f.begin();
                         // many prepares the update once and runs it for every member, all inside
                         // one transaction.
                         f.many("UPDATE Gomast SET yBirthDay = ?, Nai = ? WHERE No = ?", writes);
                         f.commit();
                     },
                     3, clearBirthdays,
                     [](Database &db, Floor &) {
                         return db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE yBirthDay <> ''")).toInt() > 0
                                    ? QString() : QStringLiteral("no birthday written");
                     }};

    ops << Operation{QStringLiteral("lunar conversion of every day, both ways"),
                     [](Database &) {
                         // Walks every day in the converter's range, converting to lunar and back
                         // again. No floor callable is given for this operation.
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
