#include "SalesFixture.h"

#include "KeyInput.h"
#include "ScriptedPrompter.h"

#include "core/LoginState.h"
#include "datastore/GridModels.h"
#include "datastore/RowCheck.h"
#include "maintenance/IntegrityCheck.h"
#include "members/MemberCommands.h"
#include "members/MemberStore.h"
#include "members/ui/TFrmCustomer.h"
#include "sales/MemberSales.h"
#include "sales/Registrations.h"
#include "sales/SalesText.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesEntry.h"
#include "sales/ui/TFrmRegistry.h"
#include "visits/CheckIn.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

// A screen read a row, another desk changed or removed it, then the screen acts on what it
// read: the command is refused (or finds the row gone) and nothing of the other desk's work is
// lost; every member's totals still equal the sums of their rows. The other desk is a second
// connection to the same store; the first desk holds no transaction meanwhile.
namespace {

const QString Day = QStringLiteral("2015-05-15");
const QString Renumbered = QStringLiteral("0002");

GoodsSaleForm goods(int amount, int paid)
{
    GoodsSaleForm f;
    f.gdate = Day;
    f.sangCode = QStringLiteral("0001");
    f.sangPumName = QStringLiteral("단백질 음료");
    f.danga = QString::number(amount);
    f.inPay = QString::number(paid);
    return f;
}

RegistrationForm registration()
{
    RegistrationForm f = Registrations::fresh();
    f.programName = QStringLiteral("헬스 3개월");
    f.startDate = Day;
    f.endDate = QStringLiteral("2015-08-14");
    f.outPay = QStringLiteral("100000");
    f.inPay = QStringLiteral("60000");
    return f;
}

// A row of a member's history grid as the member screen hands it to the rule.
QVariantMap shownRow(Database &db, const QString &table, const QString &gono, qint64 no)
{
    HistoryModel grid(db, table, gono);
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.value(r, QStringLiteral("No")).toLongLong() != no)
            continue;
        QVariantMap out;
        for (const Schema::Field &f : grid.table().fields)
            if (grid.column(f.name) >= 0)
                out.insert(f.name, grid.value(r, f.name));
        return out;
    }
    return {};
}

QStringList findings(Database &db)
{
    const IntegrityCheck::Result r = IntegrityCheck::run(db);
    return r.failure.isEmpty() ? r.findings : QStringList{r.failure};
}

// Every row of the tables these commands touch, in key order: what the other desk left must
// be there unchanged after the first desk's refused command.
QStringList snapshot(Database &db)
{
    QStringList out;
    for (const char *table : {"Gomast", "Registry", "Inout", "Inout3", "Visit"}) {
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY No").arg(QString::fromLatin1(table)));
        while (q.next()) {
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.record().fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
            out << cells.join(QLatin1Char(' '));
        }
    }
    return out;
}

// One kind of history row: how the desk makes it, and how a desk takes it back (1: taken
// back, 0: found gone, -1: refused or failed, with the error).
struct RowKind {
    QString table;
    std::function<qint64(Database &, const QString &gono)> make;
    std::function<int(Database &, qint64 no, const QVariantMap &shown, QString &error)> remove;
};

int outcome(bool removed, const QString &error) { return removed ? 1 : error.isEmpty() ? 0 : -1; }

RowKind rowKind(const QString &name)
{
    if (name == QLatin1String("goods sale") || name == QLatin1String("payment")) {
        const bool sale = name == QLatin1String("goods sale");
        return {QStringLiteral("Inout"),
                [sale](Database &db, const QString &gono) {
                    QString error;
                    qint64 no = 0;
                    PaymentForm pay;
                    pay.gdate = Day;
                    pay.inPay = QStringLiteral("5000");
                    const bool ok = sale ? MemberSales::saveGoods(db, gono, goods(30000, 20000), error, &no)
                                         : MemberSales::savePayment(db, gono, pay, error, &no);
                    return ok ? no : -1;
                },
                [](Database &db, qint64 no, const QVariantMap &shown, QString &error) {
                    return outcome(MemberSales::removeInout(db, no, error, shown), error);
                }};
    }
    if (name == QLatin1String("coupon")) {
        return {QStringLiteral("Inout3"),
                [](Database &db, const QString &gono) {
                    CouponSaleForm f;
                    f.gdate = Day;
                    f.sangPumName = QStringLiteral("10회권");
                    f.outPay = QStringLiteral("50000");
                    f.cnt = QStringLiteral("10");
                    QString error;
                    qint64 no = 0;
                    return MemberSales::saveCoupon(db, gono, f, error, &no) ? no : -1;
                },
                [](Database &db, qint64 no, const QVariantMap &shown, QString &error) {
                    return outcome(MemberSales::removeCoupon(db, no, error, shown), error);
                }};
    }
    if (name == QLatin1String("registration")) {
        return {QStringLiteral("Registry"),
                [](Database &db, const QString &gono) {
                    QString error;
                    qint64 no = 0;
                    return Registrations::save(db, gono, 0, registration(), error, &no) ? no : -1;
                },
                [](Database &db, qint64 no, const QVariantMap &shown, QString &error) {
                    return outcome(Registrations::remove(db, no, error, shown), error);
                }};
    }
    return {QStringLiteral("Visit"),
            [](Database &db, const QString &gono) {
                if (!CheckIn::run(db, CheckIn::Kind::Coupon, gono).recorded)
                    return qint64(-1);
                return db.scalar(QStringLiteral("SELECT max(No) FROM Visit WHERE Gono = ?"), {gono}).toLongLong();
            },
            [](Database &db, qint64 no, const QVariantMap &shown, QString &error) {
                const MemberStore::Result r = MemberStore::deleteVisit(db, no, shown);
                error = r.error;
                return !r.ok ? -1 : r.no >= 0 ? 1 : 0;
            }};
}

// A coupon member with ten uses left from a coupon row of its own (as the member check expects
// them), so every kind of row can be made for it; without uses it has no row of its own.
QString couponMember(Database &db, bool withUses = true)
{
    const QString gono = addMember(db, QStringLiteral("0001"), SalesText::Coupon);
    if (!withUses)
        return gono;
    CouponSaleForm f;
    f.gdate = Day;
    f.sangPumName = QStringLiteral("첫 쿠폰");
    f.outPay = QStringLiteral("0");
    f.cnt = QStringLiteral("10");
    QString error;
    if (!MemberSales::saveCoupon(db, gono, f, error))
        qWarning("coupon not sold: %s", qPrintable(error));
    return gono;
}

// What the other desk does meanwhile; false when it could not.
bool otherDeskActs(Database &b, const QString &change, const RowKind &kind, const QString &gono, qint64 no)
{
    if (change == QLatin1String("renumbered"))
        return MemberStore::renumber(b, MemberStore::noOfGono(b, gono), Renumbered).ok;
    if (change == QLatin1String("taken back")) {
        QString error;
        return kind.remove(b, no, {}, error) == 1;
    }
    if (change == QLatin1String("edited")) { // a registration, through its dialog's rule
        const std::optional<RegistrationForm> loaded = Registrations::load(b, no);
        if (!loaded)
            return false;
        RegistrationForm f = *loaded;
        f.endDate = QStringLiteral("2015-12-31");
        f.outPay = QStringLiteral("80000");
        QString error;
        return Registrations::save(b, gono, no, f, error, nullptr, &*loaded);
    }
    QString error; // "sold": a sale of its own to the same member
    return MemberSales::saveGoods(b, gono, goods(7000, 7000), error);
}

void showTabOf(QTableView *grid)
{
    for (QWidget *w = grid->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && tabs->indexOf(grid) >= 0) {
            tabs->setCurrentWidget(grid);
            break;
        }
    grid->setFocus();
    grid->selectRow(0);
}

} // namespace

class TestStale : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        pinClock("2015-05-15T14:07:30");
        LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    }
    void cleanup() { Clock::setFixed({}); }

    // Desk A's grid shows a row; desk B changes it (renumbers the member), takes it back, or
    // sells to the same member; then A takes the row back as its grid showed it.
    void takingBackAStaleRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("result"); // 1 taken back, 0 found gone, -1 refused
        for (const char *kind : {"goods sale", "payment", "coupon", "registration", "visit"}) {
            QTest::addRow("%s, renumbered", kind) << kind << "renumbered" << -1;
            QTest::addRow("%s, taken back first", kind) << kind << "taken back" << 0;
            QTest::addRow("%s, another sale to the member", kind) << kind << "sold" << 1;
        }
        QTest::newRow("registration, edited") << "registration" << "edited" << -1;
    }
    void takingBackAStaleRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(int, result);
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        const RowKind k = rowKind(kind);
        const QString gono = couponMember(a);
        const qint64 no = k.make(a, gono);
        QVERIFY(no > 0);
        const QVariantMap shown = shownRow(a, k.table, gono, no);
        QVERIFY(!shown.isEmpty());

        QVERIFY(otherDeskActs(*deskB, change, k, gono, no));
        const QStringList afterB = snapshot(a);
        QString error;
        QCOMPARE(k.remove(a, no, shown, error), result);
        if (result < 0) {
            QCOMPARE(error, RowCheck::ChangedRefusal);
            QCOMPARE(snapshot(a), afterB);
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE No = ?").arg(k.table), {no}).toInt(), 0);
        }
        if (change == QLatin1String("sold"))
            QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM Inout WHERE OutPay = 7000")).toInt(), 1);
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
        // Incount and Jancount follow the visits and coupons left.
        const double visits = a.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toDouble();
        const double bought = a.scalar(QStringLiteral("SELECT COALESCE(SUM(Cnt), 0) FROM Inout3")).toDouble();
        QCOMPARE(a.scalar(QStringLiteral("SELECT Incount FROM Gomast")).toDouble(), visits);
        QCOMPARE(a.scalar(QStringLiteral("SELECT Jancount FROM Gomast")).toDouble(), bought - visits);
    }

    // Desk A's registration dialog loaded a registration; desk B changes it, removes it, renumbers
    // the member or sells to the member; then A saves its own edit.
    void savingAStaleRegistration_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("saved");
        QTest::newRow("edited") << "edited" << false;
        QTest::newRow("taken back") << "taken back" << false;
        QTest::newRow("renumbered: saved under the new number") << "renumbered" << true;
        QTest::newRow("another sale to the member") << "sold" << true;
    }
    void savingAStaleRegistration()
    {
        QFETCH(QString, change);
        QFETCH(bool, saved);
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        const RowKind k = rowKind(QStringLiteral("registration"));
        const QString gono = couponMember(a);
        const qint64 no = k.make(a, gono);
        QVERIFY(no > 0);
        const std::optional<RegistrationForm> loaded = Registrations::load(a, no);
        QVERIFY(loaded);

        QVERIFY(otherDeskActs(*deskB, change, k, gono, no));
        const QStringList afterB = snapshot(a);
        RegistrationForm mine = *loaded;
        mine.inPay = QStringLiteral("100000"); // paid in full
        QString error;
        QCOMPARE(Registrations::save(a, gono, no, mine, error, nullptr, &*loaded), saved);
        if (saved) {
            QCOMPARE(Registrations::load(a, no)->inPay, QStringLiteral("100,000"));
            QCOMPARE(Registrations::gonoOf(a, no), change == QLatin1String("renumbered") ? Renumbered : gono);
        } else {
            QCOMPARE(error, RowCheck::ChangedRefusal);
            QCOMPARE(snapshot(a), afterB);
        }
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // The member screen's grids hand the row they show to the deletion: a row another desk
    // changed since is refused with the message, the grids show the store again, and a second
    // Delete takes the row back as it now is.
    void memberScreenDeletesWhatItShows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("grid");
        QTest::newRow("goods sale") << "goods sale" << "DBGridSales";
        QTest::newRow("coupon") << "coupon" << "DBGridCoupone";
        QTest::newRow("registration") << "registration" << "DBGridRegist";
        QTest::newRow("visit") << "visit" << "DBGridVisit";
    }
    void memberScreenDeletesWhatItShows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, grid);
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        SalesCommands::install();
        const RowKind k = rowKind(kind);
        const QString gono = couponMember(a, kind == QLatin1String("visit")); // one row in the grid
        const qint64 no = k.make(a, gono);
        QVERIFY(no > 0);

        TFrmCustomer screen;
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(screen.gotoGono(gono));
        QTableView *view = screen.grid(grid);
        showTabOf(view);
        QCOMPARE(view->model()->rowCount(), 1);

        QVERIFY(otherDeskActs(*deskB, QStringLiteral("renumbered"), k, gono, no));
        ScriptedPrompter prompter;
        prompter.answers << true;
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(prompter.shown.size(), 2); // the question, then the refusal
        QCOMPARE(prompter.last(), RowCheck::ChangedRefusal);
        QCOMPARE(a.scalar(QStringLiteral("SELECT Gono FROM %1 WHERE No = ?").arg(k.table), {no}).toString(), Renumbered);
        QCOMPARE(screen.currentGono(), Renumbered);
        QCOMPARE(view->model()->rowCount(), 1);

        prompter.clear();
        prompter.answers << true;
        view->setFocus();
        view->selectRow(0);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(prompter.shown.size(), 1); // the question only
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(k.table)).toInt(), 0);
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // The registration dialog, driven by keys: desk B edits the registration while A's dialog
    // is open; A's "적용" says so and closes, and B's edit stays.
    void registrationDialogRefusesAStaleSave()
    {
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        SalesCommands::install();
        const RowKind k = rowKind(QStringLiteral("registration"));
        const QString gono = couponMember(a);
        const qint64 no = k.make(a, gono);
        QVERIFY(no > 0);

        ScriptedPrompter prompter;
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrmRegistry *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("등록 내용 수정"));
            QVERIFY(otherDeskActs(*deskB, QStringLiteral("edited"), k, gono, no));
            dlg->edtInPay->setFocus();
            dlg->edtInPay->clear();
            KeyInput::type(dlg->edtInPay, QStringLiteral("100000"));
            QTest::keyClick(dlg->edtInPay, Qt::Key_Return); // on to "적용"
            QWidget *ok = dlg->findChild<QPushButton *>(QStringLiteral("btnOk"));
            QCOMPARE(dlg->focusWidget(), ok);
            QTest::keyClick(ok, Qt::Key_Return);
            QVERIFY(!dlg->isVisible());
            QVERIFY(dlg->closedAsChanged());
            driven = true;
        });
        // Closed as changed: the member screen reads its grids again.
        QVERIFY(MemberCommands::run(MemberCommands::EditRegistration, {nullptr, gono, no}));
        QVERIFY(driven);
        QCOMPARE(prompter.shown, QStringList{RowCheck::ChangedRefusal});
        const std::optional<RegistrationForm> stored = Registrations::load(a, no);
        QVERIFY(stored);
        QCOMPARE(stored->endDate, QStringLiteral("2015-12-31"));
        QCOMPARE(stored->outPay, QStringLiteral("80,000"));
        QCOMPARE(stored->inPay, QStringLiteral("60,000"));
        QCOMPARE(findings(a).join(QLatin1Char('\n')), QString());
    }

    // Commands on the member row the screen showed: the clothes flag is turned over only from
    // what the screen showed, and a member deleted at another desk is said to be so.
    void memberChangedAtAnotherDesk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("clothes flag") << "cloth";
        QTest::newRow("delete a deleted member") << "delete";
        QTest::newRow("renumber a deleted member") << "renumber";
    }
    void memberChangedAtAnotherDesk()
    {
        QFETCH(QString, command);
        TestHome home;
        Database &a = home.db();
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        const QString gono = couponMember(a);
        const qint64 no = MemberStore::noOfGono(a, gono);
        const QString shownCloth = MemberStore::load(a, no).value(QStringLiteral("Cloth")).toString();
        MemberStore::Result r;
        if (command == QLatin1String("cloth")) {
            QVERIFY(MemberStore::toggleCloth(*deskB, no, shownCloth).ok);
            r = MemberStore::toggleCloth(a, no, shownCloth);
            QCOMPARE(MemberStore::load(a, no).value(QStringLiteral("Cloth")).toString(), QStringLiteral("대여"));
        } else {
            QVERIFY(MemberStore::deleteMember(*deskB, no).ok);
            r = command == QLatin1String("delete") ? MemberStore::deleteMember(a, no) : MemberStore::renumber(a, no, Renumbered);
            QCOMPARE(rows(a, QStringLiteral("Gomast")), 0);
        }
        QVERIFY(!r.ok);
        QCOMPARE(r.error, RowCheck::ChangedRefusal);
    }
};

QTEST_MAIN(TestStale)
#include "tst_stale.moc"
