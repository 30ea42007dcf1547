// Two desks on the one settings row and the one row of business details: desk A's screen is
// open, desk B changes another field, deletes the row, or makes the row A's screen found
// missing. A's "적용" writes only what A changed, so B's field stays; a deleted row is refused
// and not made again; a row B made takes A's changes instead of a second row.
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/ui/TFrmSetup.h"
#include "app/ui/TFrmUser.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "datastore/RowCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every row of the table, field -> value.
QList<QVariantMap> rowsOf(Database &db, const QString &table)
{
    QList<QVariantMap> rows;
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY No").arg(table));
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

void onDeskB(const TestHome &home, const QString &sql, const QVariantList &params = {})
{
    const std::unique_ptr<Database> b = home.secondDesk();
    QVERIFY(b->isOpen());
    QVERIFY2(b->exec(sql, params), qPrintable(b->lastError()));
}

void confirmByEnter(QPushButton *ok)
{
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Return);
}

void addOthers()
{
    QTest::addColumn<QString>("other");
    QTest::newRow("B changed another field") << "field";
    QTest::newRow("B deleted the row") << "delete";
    QTest::newRow("B made the missing row") << "made";
}

} // namespace

class TestStaleSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::setFixed(QDateTime(QDate(2015, 3, 1), QTime(10, 0))); }
    void cleanupTestCase() { Clock::setFixed({}); }

    // "기초설정": A types a cash rate; B meanwhile chose the receipt printer (or, for a row
    // already there, the backup reminder stored its day).
    void settingsKeepAnotherDesksChange_data() { addOthers(); }
    void settingsKeepAnotherDesksChange()
    {
        QFETCH(QString, other);
        TestHome home;
        ScriptedPrompter p;
        Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 0);
        if (other == QLatin1String("made"))
            QVERIFY(home.db().exec(QStringLiteral("DELETE FROM Setup")));
        TFrmSetup dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.DBEdit4()->setFocus();
        dlg.DBEdit4()->selectAll();
        KeyInput::type(dlg.DBEdit4(), QStringLiteral("2.5"));

        if (other == QLatin1String("field"))
            onDeskB(home, QStringLiteral("UPDATE Setup SET Printer = 'SEEID', BackupDate = '2015-02-27'"));
        else if (other == QLatin1String("delete"))
            onDeskB(home, QStringLiteral("DELETE FROM Setup"));
        else
            onDeskB(home, QStringLiteral("INSERT INTO Setup (Reader, Port, Printer, Port2, ReadStart, ReadEnd, CashRate, "
                                         "CreditRate, BirthChk, BackupChk, BackupDate) "
                                         "VALUES ('KBTYPE', 'NONE', 'SEEID', 'NONE', 1, 5, 10, 5, 1, 0, '2015-02-27')"));
        confirmByEnter(dlg.btnOk());

        const QList<QVariantMap> rows = rowsOf(home.db(), QStringLiteral("Setup"));
        if (other == QLatin1String("delete")) {
            QCOMPARE(p.shown, QStringList{RowCheck::ChangedRefusal});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(rows.isEmpty());
            return;
        }
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join(' ')));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("CashRate").toDouble(), 2.5);
        QCOMPARE(rows.first().value("Printer").toString(), QStringLiteral("SEEID"));
        if (other == QLatin1String("field")) // the day the reminder stored on B
            QCOMPARE(rows.first().value("BackupDate").toString(), QStringLiteral("2015-02-27"));
    }

    // "사용자 정보": A types the business name; B meanwhile changed the telephone.
    void businessDetailsKeepAnotherDesksChange_data() { addOthers(); }
    void businessDetailsKeepAnotherDesksChange()
    {
        QFETCH(QString, other);
        TestHome home;
        ScriptedPrompter p;
        if (other != QLatin1String("made"))
            QVERIFY(home.db().insert(QStringLiteral("User"), {{QStringLiteral("Sangho"), QStringLiteral("처음 상호")},
                                                              {QStringLiteral("Tel"), QStringLiteral("02-111-1111")}})
                    > 0);
        TFrmUser dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QLineEdit *sangho = dlg.edit(QStringLiteral("Sangho"));
        sangho->setFocus();
        sangho->selectAll();
        KeyInput::type(sangho, QStringLiteral("코르베인 휘트니스"));

        if (other == QLatin1String("field"))
            onDeskB(home, QStringLiteral("UPDATE \"User\" SET Tel = '02-222-2222'"));
        else if (other == QLatin1String("delete"))
            onDeskB(home, QStringLiteral("DELETE FROM \"User\""));
        else
            onDeskB(home, QStringLiteral("INSERT INTO \"User\" (Sangho, Tel) VALUES ('B 상호', '02-222-2222')"));
        // Enter walks the fields to "적용" and confirms there.
        for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != dlg.btnOk(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.btnOk());
        QTest::keyClick(dlg.btnOk(), Qt::Key_Return);

        const QList<QVariantMap> rows = rowsOf(home.db(), QStringLiteral("User"));
        if (other == QLatin1String("delete")) {
            QCOMPARE(p.shown, QStringList{RowCheck::ChangedRefusal});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(rows.isEmpty());
            return;
        }
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join(' ')));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("Sangho").toString(), QStringLiteral("코르베인 휘트니스"));
        QCOMPARE(rows.first().value("Tel").toString(), QStringLiteral("02-222-2222"));
    }
};

QTEST_MAIN(TestStaleSettings)
#include "tst_stale_settings.moc"
