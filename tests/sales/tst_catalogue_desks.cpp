// Two desks on one catalogue: desk A has an entry dialog, a list or a prompt open on a row,
// desk B changes or deletes that row, then A confirms. An edit writes only what A changed, so
// B's change of another field stays; a row B deleted is not made again; a delete or a one-value
// rename of a row B changed is refused.
#include "KeyInput.h"
#include "RacingPrompter.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "datastore/GridModels.h"
#include "datastore/RowCheck.h"
#include "sales/BasicItems.h"
#include "sales/Catalogue.h"
#include "sales/ui/PriceEdit.h"
#include "sales/ui/PricedEntry.h"
#include "sales/ui/TFrmDamdangInput.h"
#include "sales/ui/TFrmProInit.h"
#include "sales/ui/TFrmProgramInput.h"
#include "sales/ui/TFrmSangpum.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using BasicItems::List;
using Catalogue::Kind;

namespace {

std::unique_ptr<CatalogueEntry> entryDialog(Kind kind, qint64 no)
{
    switch (kind) {
    case Kind::Program: return std::make_unique<TFrmProgramInput>(no);
    case Kind::Ticket: return std::make_unique<TFrmTicketInput>(no);
    case Kind::Goods: return std::make_unique<TFrmSangpumInput>(no);
    case Kind::Trainer: return std::make_unique<TFrmDamdangInput>(no);
    }
    return {};
}

QLineEdit *box(QWidget *dlg, const QString &name)
{
    for (QLineEdit *e : dlg->findChildren<QLineEdit *>())
        if (e->objectName() == name)
            return e;
    return nullptr;
}

void show(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Desk B on its own connection. It answers its questions with Yes through the test's
// prompter, and what it asked is not left among what desk A was shown.
void onDeskB(const TestHome &home, ScriptedPrompter &p, const std::function<void(Database &)> &body)
{
    const std::unique_ptr<Database> b = home.secondDesk();
    QVERIFY(b->isOpen());
    const qsizetype seen = p.shown.size();
    const QList<bool> queued = std::exchange(p.answers, {true, true});
    body(*b);
    p.answers = queued;
    while (p.shown.size() > seen) {
        p.shown.removeLast();
        p.kinds.removeLast();
    }
}


} // namespace

class TestCatalogueDesks : public QObject
{
    Q_OBJECT

private slots:
    // A's entry dialog is open on the row; B changes another field, or deletes the row; A
    // types into one box and confirms with Enter on "적용".
    void entryWritesOnlyWhatWasChanged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mine");   // the box A types into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("myField");
        QTest::addColumn<QString>("theirField"); // empty: B deletes the row
        QTest::addColumn<QString>("theirs");
        QTest::newRow("program name, B's price") << int(Kind::Program) << "edtProgramName" << "요가 A" << "ProgramName" << "Pay" << "55000";
        QTest::newRow("ticket price, B's name") << int(Kind::Ticket) << "edtPay" << "7000" << "Pay" << "ProgramName" << "일일권 B";
        QTest::newRow("goods name, B's price") << int(Kind::Goods) << "edtName" << "음료 A" << "SangPumName" << "Pay" << "3000";
        QTest::newRow("trainer name, B's phone") << int(Kind::Trainer) << "edtDamdangName" << "김코치" << "DamdangName" << "Tel1" << "010-2222-3333";
        QTest::newRow("program deleted by B") << int(Kind::Program) << "edtProgramName" << "요가 A" << "ProgramName" << "" << "";
        QTest::newRow("ticket deleted by B") << int(Kind::Ticket) << "edtPay" << "7000" << "Pay" << "" << "";
        QTest::newRow("goods deleted by B") << int(Kind::Goods) << "edtName" << "음료 A" << "SangPumName" << "" << "";
        QTest::newRow("trainer deleted by B") << int(Kind::Trainer) << "edtDamdangName" << "김코치" << "DamdangName" << "" << "";
    }
    void entryWritesOnlyWhatWasChanged()
    {
        QFETCH(int, kind);
        QFETCH(QString, mine);
        QFETCH(QString, typed);
        QFETCH(QString, myField);
        QFETCH(QString, theirField);
        QFETCH(QString, theirs);
        TestHome home;
        ScriptedPrompter p;
        const Catalogue::Info &i = Catalogue::info(Kind(kind));
        QVariantMap first{{i.nameField, QStringLiteral("처음")}};
        if (i.hasPay)
            first.insert(QStringLiteral("Pay"), QStringLiteral("10000"));
        QString error;
        const qint64 no = Catalogue::save(home.db(), Kind(kind), -1, first, &error);
        QVERIFY2(no > 0, qPrintable(error));

        auto dlg = entryDialog(Kind(kind), no);
        show(dlg.get());
        QLineEdit *edit = box(dlg.get(), mine);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        KeyInput::type(edit, typed);
        onDeskB(home, p, [&](Database &b) {
            QString e;
            if (theirField.isEmpty())
                QVERIFY(Catalogue::remove(b, Kind(kind), no));
            else
                QCOMPARE(Catalogue::save(b, Kind(kind), no, {{theirField, theirs}}, &e), no);
        });
        dlg->okButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dlg->okButton(), Qt::Key_Return);

        const QVariantMap row = Catalogue::row(home.db(), Kind(kind), no);
        if (theirField.isEmpty()) {
            QCOMPARE(p.shown, QStringList{RowCheck::ChangedRefusal});
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
            QVERIFY(!dlg->isVisible());
            QVERIFY(row.isEmpty());
            QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(i.table)).toInt(), 0);
            return;
        }
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join(' ')));
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        auto asText = [](const QVariant &v) { return v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString(); };
        QCOMPARE(asText(row.value(myField)), typed);
        QCOMPARE(asText(row.value(theirField)), theirs);
    }

    // The goods list, by keys: Delete on a row B changed since the list read it is refused and
    // the list shows B's row; Enter on a row B deletes while its dialog is open ends in the
    // refusal and a list without the row.
    void listRefusesARowChangedMeanwhile()
    {
        TestHome home;
        ScriptedPrompter p;
        QString error;
        const qint64 water = Catalogue::save(home.db(), Kind::Goods, -1, {{"SangPumName", "물"}, {"Pay", "1000"}}, &error);
        const qint64 towel = Catalogue::save(home.db(), Kind::Goods, -1, {{"SangPumName", "수건"}, {"Pay", "2000"}}, &error);
        TFrmSangpum screen;
        show(&screen);
        QVERIFY(screen.selectNo(water));
        onDeskB(home, p, [&](Database &b) {
            QString e;
            QCOMPARE(Catalogue::save(b, Kind::Goods, water, {{"Pay", "1500"}}, &e), water);
        });
        p.answers << true;
        QTest::keyClick(screen.grid(), Qt::Key_Delete);
        QCOMPARE(p.shown, (QStringList{Catalogue::info(Kind::Goods).deleteQuestion, RowCheck::ChangedRefusal}));
        QCOMPARE(Catalogue::row(home.db(), Kind::Goods, water).value("Pay").toDouble(), 1500.0);
        QCOMPARE(screen.currentNo(), water);
        QCOMPARE(screen.model()->value(screen.grid()->currentIndex().row(), "Pay").toDouble(), 1500.0);

        // Read again, the same key deletes it.
        p.clear();
        p.answers << true;
        QTest::keyClick(screen.grid(), Qt::Key_Delete);
        QVERIFY(Catalogue::row(home.db(), Kind::Goods, water).isEmpty());

        // The towel's dialog, opened by Enter; B deletes the towel before A's Enter on "적용".
        p.clear();
        QVERIFY(screen.selectNo(towel));
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrmSangpumInput *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            ran = true;
            dlg->edtName()->selectAll();
            KeyInput::type(dlg->edtName(), QStringLiteral("큰 수건"));
            onDeskB(home, p, [&](Database &b) { QVERIFY(Catalogue::remove(b, Kind::Goods, towel)); });
            dlg->okButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dlg->okButton(), Qt::Key_Return);
        });
        QTest::keyClick(screen.grid(), Qt::Key_Return);
        QVERIFY(ran);
        QCOMPARE(p.shown, QStringList{RowCheck::ChangedRefusal});
        QCOMPARE(screen.model()->rowCount(), 0);
        QCOMPARE(home.db().scalar("SELECT count(*) FROM SangMast").toInt(), 0);
    }

    // The basic lists, by keys on their screen: Enter renames through a prompt, Delete asks. B
    // renames or deletes the row while A's prompt is open or after A's list read it; A's rename
    // or delete is then refused (a delete of a row already gone asks nothing) and the list
    // shows B's row.
    void basicItemChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("stored"); // empty: no row
        const QString ask = BasicItems::info(List::Gubun).deleteQuestion;
        const QString prompt = BasicItems::info(List::Gubun).editPrompt;
        QTest::newRow("rename after B's rename") << "edit" << "rename" << QStringList{prompt, RowCheck::ChangedRefusal} << "B의 요가";
        QTest::newRow("rename after B's delete") << "edit" << "delete" << QStringList{prompt, RowCheck::ChangedRefusal} << "";
        QTest::newRow("delete after B's rename") << "delete" << "rename" << QStringList{ask, RowCheck::ChangedRefusal} << "B의 요가";
        QTest::newRow("delete after B's delete") << "delete" << "delete" << QStringList{} << "";
    }
    void basicItemChangedMeanwhile()
    {
        QFETCH(QString, action);
        QFETCH(QString, other);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        TestHome home;
        RacingPrompter p;
        const qint64 no = home.db().insert("Gubun", {{"GubunCode", "0001"}, {"Gubun", "요가"}});
        QVERIFY(no > 0);
        TFrmProInit screen;
        show(&screen);
        QTableView *grid = screen.grid(List::Gubun);
        grid->setFocus();
        grid->selectRow(0);
        const auto deskB = [&] {
            onDeskB(home, p, [&](Database &b) {
                if (other == QLatin1String("rename"))
                    QVERIFY(b.exec("UPDATE Gubun SET Gubun = 'B의 요가' WHERE No = ?", {no}));
                else
                    QVERIFY(BasicItems::remove(b, List::Gubun, no));
            });
        };
        if (action == QLatin1String("edit")) {
            p.inputs << QStringLiteral("필라테스");
            p.whileAsking = deskB;
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            deskB();
            p.answers << true;
            QTest::keyClick(grid, Qt::Key_Delete);
        }
        QCOMPARE(p.shown, shown);
        TableGridModel *model = screen.model(List::Gubun);
        if (stored.isEmpty()) {
            QCOMPARE(home.db().scalar("SELECT count(*) FROM Gubun").toInt(), 0);
            QCOMPARE(model->rowCount(), 0);
        } else {
            QCOMPARE(home.db().scalar("SELECT Gubun FROM Gubun WHERE No = ?", {no}).toString(), stored);
            QCOMPARE(model->value(0, "Gubun").toString(), stored);
        }
    }
};

QTEST_MAIN(TestCatalogueDesks)
#include "tst_catalogue_desks.moc"
