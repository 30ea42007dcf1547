#include "DataRebuild.h"

#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QSqlQuery>

DataRebuild::DataRebuild(Database &db) : m_db(db) {}

QStringList DataRebuild::tables()
{
    static const QStringList skipped{QStringLiteral("setup"), QStringLiteral("zipcode"), QStringLiteral("roadzipcode")};
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        if (!skipped.contains(t.name.toLower()) && m_db.tableExists(t.name))
            names << t.name;
    return names;
}

QString DataRebuild::run(const std::function<void(int, int)> &progress)
{
    // A damaged file is not rewritten: VACUUM would carry the damage into every page it copies.
    QSqlQuery check = m_db.select(QStringLiteral("PRAGMA integrity_check"));
    if (!check.isActive())
        return m_db.lastError();
    QStringList problems;
    while (check.next())
        if (check.value(0).toString() != QLatin1String("ok"))
            problems << check.value(0).toString();
    check.finish();
    if (!problems.isEmpty())
        return DataText::Damaged + QStringLiteral("\r\r") + problems.join(QLatin1Char('\n'));

    const QStringList names = tables();
    for (int i = 0; i < names.size(); ++i) {
        Transaction tx(m_db);
        if (!tx.ok())
            return m_db.lastError();
        if (!m_db.exec(QStringLiteral("REINDEX \"%1\"").arg(names.at(i))) || !tx.commit())
            return m_db.lastError();
        if (progress)
            progress(i + 1, names.size());
    }
    // VACUUM cannot run inside a transaction; it rewrites the file in packed form.
    if (m_db.depth() > 0)
        return DataText::Failed;
    if (!m_db.exec(QStringLiteral("VACUUM")))
        return m_db.lastError();
    return {};
}
