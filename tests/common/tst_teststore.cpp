/*
 * Checks the test helpers themselves on whichever store the run selects. A home must use the named
 * store and leave nothing behind, and reopening must keep rows. A second desk must share the store
 * through its own connection, another desk's lock must block writes until released, and tableRows
 * must order by key. addEmail and emails insert and count rows of the Email table.
 */
#include "LockedFile.h"
#include "TableRows.h"
#include "TestHome.h"
#include "TestStore.h"

#include "datastore/Database.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

// The helpers every rule suite stands on, on whichever store the run names: a pg_ run that fell
// back to the file, a home that shares or keeps its tables, or another desk's lock that lets
// writes through would make the suites prove nothing.
class TstTestStore : public QObject
{
    Q_OBJECT

private:
    static qint64 addEmail(Database &db, const QString &name)
    {
        return db.insert(QStringLiteral("Email"), {{QStringLiteral("Name"), name}, {QStringLiteral("Email"), name + QStringLiteral("@club")}});
    }
    static int emails(Database &db) { return db.scalar(QStringLiteral("SELECT count(*) FROM Email")).toInt(); }

private slots:
    void homeRunsOnTheNamedStoreAndGoesWithIt()
    {
        QString schema;
        QString file;
        {
            TestHome home;
            QVERIFY(home.db().isOpen());
            QCOMPARE(home.db().isPostgres(), TestStore::isPostgres());
            QCOMPARE(StoreAddress::fromSettings().isPostgres(), TestStore::isPostgres());
            QVERIFY(addEmail(home.db(), QStringLiteral("kim")) > 0);
            schema = home.db().address().schema;
            file = home.db().fileName();
            // Only a server home has a schema, so an empty schema on a pg_ run would mean the home
            // fell back to the file.
            QCOMPARE(TestStore::isPostgres(), !schema.isEmpty());
        }
        // The home is destroyed by now, so its schema or database file must be gone.
        if (TestStore::isPostgres()) {
            QSqlDatabase look = TestStore::connect(TestStore::server(), QStringLiteral("look"));
            QSqlQuery q(look);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = '%1'").arg(schema)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        } else {
            QVERIFY(!QFileInfo::exists(file));
        }
        TestHome next;
        // A later home starts with an empty table even though kim was added before.
        QCOMPARE(emails(next.db()), 0);
        if (TestStore::isPostgres())
            QVERIFY(next.db().address().schema != schema);
    }

    void reopenKeepsTheRows()
    {
        TestHome home;
        addEmail(home.db(), QStringLiteral("kim"));
        home.reopen();
        QCOMPARE(emails(home.db()), 1);
    }

    void secondDeskSharesTheStore()
    {
        TestHome home;
        std::unique_ptr<Database> desk = home.secondDesk();
        QVERIFY(desk->isOpen());
        QCOMPARE(desk->address().display(), home.db().address().display());
        // The address is the same but the connection names differ. Rows written through either
        // connection are seen by the other, which shows a shared store and not a copy.
        QVERIFY(desk->handle().connectionName() != home.db().handle().connectionName());
        addEmail(home.db(), QStringLiteral("kim"));
        QCOMPARE(emails(*desk), 1);
        addEmail(*desk, QStringLiteral("lee"));
        QCOMPARE(emails(home.db()), 2);
    }

    void otherDeskHoldsWrites_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("saving") << false;
        QTest::newRow("mid-commit") << true;
    }
    void otherDeskHoldsWrites()
    {
        QFETCH(bool, exclusive);
        TestHome home;
        Database &db = home.db();
        addEmail(db, QStringLiteral("kim"));
        {
            LockedFile other(db, false, exclusive);
            QVERIFY(other.held());
            // Reads go on while the other desk saves; in the middle of its commit they wait too.
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Email")).isValid(), !exclusive);
            bool wrote = false;
            {
                Transaction tx(db);
                // The && chain stops at the first failing step. Whichever step fails, no row may
                // be written and the error must read as busy.
                wrote = tx.ok() && addEmail(db, QStringLiteral("lee")) > 0 && tx.commit();
            }
            QVERIFY(!wrote);
            QVERIFY(db.lastErrorWasBusy());
            // After the release the same write goes through, so the refusal came from the other
            // desk and not from this connection.
            other.release();
            Transaction tx(db);
            QVERIFY(tx.ok());
            QVERIFY(addEmail(db, QStringLiteral("lee")) > 0);
            QVERIFY(tx.commit());
        }
        // Two rows: kim, and the lee written after the release; the refused lee left nothing.
        QCOMPARE(emails(db), 2);
    }

    void tableRowsFollowTheKey()
    {
        TestHome home;
        Database &db = home.db();
        const qint64 first = addEmail(db, QStringLiteral("kim"));
        addEmail(db, QStringLiteral("lee"));
        // An updated row is written anew on the server: listed in storage order it would come last.
        QVERIFY(db.update(QStringLiteral("Email"), {{QStringLiteral("Name"), QStringLiteral("park")}}, QStringLiteral("No = ?"), {first}));
        const QStringList rows = tableRows(db, {QStringLiteral("Email")});
        QCOMPARE(rows.size(), 2);
        // The row starts with the table, the first row's key and its new name, so the updated row
        // still comes first by key.
        QVERIFY2(rows[0].startsWith(QStringLiteral("Email|%1|park|").arg(first)), qPrintable(rows.join('\n')));
    }
};

QTEST_MAIN(TstTestStore)
#include "tst_teststore.moc"
