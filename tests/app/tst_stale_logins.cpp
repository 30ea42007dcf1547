// Two desks on one login list: desk A's list or login entry is open, desk B sets a password,
// changes the level or the name, or deletes the login; A's save or delete is then refused and
// B's login stays as B left it.
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/Logins.h"
#include "app/PasswordHash.h"
#include "app/ui/TFrmUserInput.h"
#include "app/ui/TFrmUserList.h"
#include "core/LoginState.h"
#include "datastore/RowCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Logins;

namespace {

const QString Desk = QStringLiteral("직원");

// What desk B does to the login, on its own connection.
void deskB(const TestHome &home, const QString &what, qint64 num)
{
    const std::unique_ptr<Database> b = home.secondDesk();
    QVERIFY(b->isOpen());
    if (what == QLatin1String("password"))
        QVERIFY(b->exec(QStringLiteral("UPDATE UserList SET Passwd = ? WHERE Num = ?"), {PasswordHash::hash(QStringLiteral("B암호")), num}));
    else if (what == QLatin1String("level"))
        QVERIFY(b->exec(QStringLiteral("UPDATE UserList SET Level = ? WHERE Num = ?"), {LoginState::Minimal, num}));
    else if (what == QLatin1String("name"))
        QVERIFY(b->exec(QStringLiteral("UPDATE UserList SET dName = ? WHERE Num = ?"), {QStringLiteral("직원B"), num}));
    else
        QVERIFY(b->exec(QStringLiteral("DELETE FROM UserList WHERE Num = ?"), {num}));
}

void selectLogin(TFrmUserList &list, const QString &name)
{
    auto *model = list.grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == name) {
                list.grid()->setCurrentIndex(model->index(r, c));
                return;
            }
    QFAIL("no such login in the list");
}

} // namespace

class TestStaleLogins : public QObject
{
    Q_OBJECT

private slots:
    // The master's list, by keys: Enter opens the entry, A types a new password and confirms
    // with Enter on "적용" after B acted; Delete asks after B acted on the list's row.
    void loginChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("shown");
        const QStringList refused{RowCheck::ChangedRefusal};
        const QStringList deleteRefused{Text::ConfirmDelete, RowCheck::ChangedRefusal};
        for (const char *other : {"password", "level", "name", "delete"})
            QTest::addRow("edit after B's %s", other) << "edit" << other << refused;
        for (const char *other : {"password", "level", "name"})
            QTest::addRow("delete after B's %s", other) << "delete" << other << deleteRefused;
        QTest::addRow("delete after B's delete") << "delete" << "delete" << QStringList{Text::ConfirmDelete};
    }
    void loginChangedMeanwhile()
    {
        QFETCH(QString, action);
        QFETCH(QString, other);
        QFETCH(QStringList, shown);
        TestHome home;
        ScriptedPrompter p;
        ensureMaster();
        const qint64 desk = home.db().insert(QStringLiteral("UserList"), {{QStringLiteral("dName"), Desk},
                                                                          {QStringLiteral("Passwd"), PasswordHash::hash(QStringLiteral("pw"))},
                                                                          {QStringLiteral("Level"), LoginState::Restricted}});
        QVERIFY(desk > 0);
        LoginState::set(MasterName, LoginState::Unrestricted);
        TFrmUserList list;
        list.show();
        QApplication::setActiveWindow(&list);
        selectLogin(list, Desk);
        const QString renamed = other == QLatin1String("name") ? QStringLiteral("직원B") : Desk;

        if (action == QLatin1String("edit")) {
            bool ran = false;
            list.setEntryRunner([&](TFrmUserInput &entry) {
                ran = true;
                entry.show();
                KeyInput::type(entry.edtPw1(), QStringLiteral("A암호"));
                KeyInput::type(entry.edtPw2(), QStringLiteral("A암호"));
                deskB(home, other, desk);
                entry.btnOk()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(entry.btnOk(), Qt::Key_Return);
                return entry.result() == QDialog::Accepted;
            });
            QTest::keyClick(list.grid(), Qt::Key_Return);
            QVERIFY(ran);
        } else {
            deskB(home, other, desk);
            p.answers << true;
            QTest::keyClick(list.grid(), Qt::Key_Delete);
        }
        QCOMPARE(p.shown, shown);

        const Row stored = row(desk);
        if (other == QLatin1String("delete")) {
            QCOMPARE(stored.num, qint64(-1));
            QCOMPARE(names(), QStringList{MasterName});
            return;
        }
        QCOMPARE(stored.name, renamed);
        QCOMPARE(stored.level, other == QLatin1String("level") ? LoginState::Minimal : LoginState::Restricted);
        QCOMPARE(check(renamed, other == QLatin1String("password") ? QStringLiteral("B암호") : QStringLiteral("pw")), CheckResult::Ok);
        QCOMPARE(check(renamed, QStringLiteral("A암호")), CheckResult::WrongPassword);
        QCOMPARE(list.grid()->model()->rowCount(), 2); // the list read again: B's login is there
    }
};

QTEST_MAIN(TestStaleLogins)
#include "tst_stale_logins.moc"
