/*
 * Gives each test a throw-away program directory and store. The constructor points Paths at a
 * temporary folder and, on the server, saves a fresh schema as the store address. reopen then runs
 * the start-up schema steps and makes the store current, and the destructor undoes this in reverse
 * order.
 */
#include "TestHome.h"

#include "TestStore.h"

#include "core/Paths.h"
#include "core/SellerInfo.h"
#include "datastore/SchemaSetup.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TestHome::TestHome(bool openStore)
{
    Paths::setProgramDir(m_tmp.path());
    SellerInfo::forget();
    if (TestStore::isPostgres()) {
        m_schema = TestStore::newSchema();
        StoreAddress address = TestStore::server();
        address.schema = m_schema;
        address.save();
    }
    if (openStore)
        reopen();
}

TestHome::~TestHome()
{
    // Detaching before the reset keeps the current store from pointing at a deleted connection;
    // another home's current store is left alone.
    if (m_db && Database::hasCurrent() && &Database::current() == m_db.get())
        Database::setCurrent(nullptr);
    m_db.reset();
    TestStore::dropSchema(m_schema);
    Paths::setProgramDir({});
}

QString TestHome::dir() const { return Paths::programDir(); }

void TestHome::reopen()
{
    if (m_db && Database::hasCurrent() && &Database::current() == m_db.get())
        Database::setCurrent(nullptr);
    m_db.reset();
    m_db = std::make_unique<Database>(QStringLiteral("test-store"));
    const auto outcome = SchemaSetup::start(*m_db);
    if (!outcome.ok)
        qFatal("test store: %s", qPrintable(outcome.fatalMessage));
    Database::setCurrent(m_db.get());
}

std::unique_ptr<Database> TestHome::secondDesk() const
{
    static QAtomicInt counter;
    // The process-wide counter makes the names desk-2, desk-3 and on, so desks never share a Qt
    // connection name.
    auto desk = std::make_unique<Database>(QStringLiteral("desk-%1").arg(counter.fetchAndAddRelaxed(1) + 2));
    desk->open(StoreAddress::fromSettings());
    return desk;
}

void TestHome::writeFile(const QString &relative, const QByteArray &content)
{
    const QString path = dir() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}
