#include "TestHome.h"

#include "core/Paths.h"
#include "core/SellerInfo.h"
#include "datastore/SchemaSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TestHome::TestHome(bool openStore)
{
    Paths::setProgramDir(m_tmp.path());
    SellerInfo::forget();
    if (openStore)
        reopen();
}

TestHome::~TestHome()
{
    if (m_db && Database::hasCurrent() && &Database::current() == m_db.get())
        Database::setCurrent(nullptr);
    m_db.reset();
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

void TestHome::writeFile(const QString &relative, const QByteArray &content)
{
    const QString path = dir() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}
