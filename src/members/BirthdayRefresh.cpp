#include "BirthdayRefresh.h"

#include "Birthday.h"
#include "core/Prompter.h"
#include "datastore/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace BirthdayRefresh {

int memberCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt();
}

bool run(Database &db, const QDate &today, const BatchProgress &progress)
{
    const int total = memberCount(db);
    if (total == 0)
        return true;

    struct Row {
        qint64 no;
        QString birthDay, em, yBirthDay;
    };
    QList<Row> rows;
    rows.reserve(total);
    // Read under the lock: a birthday another desk changed meanwhile is not put back.
    Transaction held(db);
    if (!held.ok() || !db.lockTables({QStringLiteral("Gomast")})) {
        Prompter::current().error(db.lastError());
        return false;
    }
    QSqlQuery q = db.select(QStringLiteral("SELECT No, BirthDay, bEm, yBirthDay FROM Gomast ORDER BY No"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    q.finish();

    if (progress.begin)
        progress.begin(int(rows.size()));
    Transaction tx(db);
    // One prepared statement for every row; the values are dates and numbers that fit their fields.
    QSqlQuery up;
    bool ok = tx.ok();
    if (ok) {
        up = db.prepare(QStringLiteral("UPDATE Gomast SET yBirthDay = ?, Nai = ? WHERE No = ?"));
        ok = !up.lastError().isValid();
    }
    for (int i = 0; ok && i < rows.size(); ++i) {
        const Row &row = rows[i];
        const Birthday::Result b = Birthday::thisYear(row.birthDay, row.em, today);
        if (b.valid) {
            up.bindValue(0, b.keep ? row.yBirthDay : b.yBirthDay);
            up.bindValue(1, double(b.nai));
            up.bindValue(2, row.no);
            ok = db.run(up);
        }
        if (progress.step)
            progress.step(i + 1);
    }
    QString error;
    if (!ok)
        error = db.lastError();
    if (ok && !tx.commit()) {
        ok = false;
        error = db.lastError();
    }
    if (ok && !held.commit()) {
        ok = false;
        error = db.lastError();
    }
    if (progress.end)
        progress.end();
    if (!ok) {
        Prompter::current().error(DataText::Failed + QStringLiteral("\r") + error);
        return false;
    }
    Prompter::current().info(Done);
    return true;
}

} // namespace BirthdayRefresh
