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
    // A damaged file is not rewritten: compacting would carry the damage into every page it copies.
    const QStringList problems = m_db.integrityProblems();
    if (!problems.isEmpty())
        return DataText::Damaged + QStringLiteral("\r\r") + problems.join(QLatin1Char('\n'));

    const QStringList names = tables();
    for (int i = 0; i < names.size(); ++i) {
        Transaction tx(m_db);
        if (!tx.ok())
            return m_db.lastError();
        if (!m_db.reindex(names.at(i)) || !tx.commit())
            return m_db.lastError();
        if (progress)
            progress(i + 1, names.size());
    }
    // Compacting cannot run inside a transaction; it rewrites the store in packed form.
    if (m_db.depth() > 0)
        return DataText::Failed;
    if (!m_db.compact())
        return m_db.lastError();
    return {};
}
