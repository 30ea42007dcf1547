// Bulk clearing of old data and the rebuild of the store, by rule and by screen.
#include "KeyInput.h"
#include "LockedFile.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "core/ui/DateBox.h"
#include "datastore/TableChanges.h"
#include "datastore/schema/Schema.h"
#include "maintenance/DataClearing.h"
#include "maintenance/DataRebuild.h"
#include "maintenance/ui/ClearingCommand.h"
#include "maintenance/ui/TFrmDataRebuild.h"
#include "maintenance/ui/TFrmSelecetVisitDelete.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

using Command = DataClearing::Command;
Q_DECLARE_METATYPE(DataClearing::Command)

namespace {

const QStringList Dates{QStringLiteral("2014-12-31"), QStringLiteral("2015-01-01"), QStringLiteral("2015-01-15"),
                        QStringLiteral("2015-01-31"), QStringLiteral("2015-02-01")};

// Two members with counters and totals, and history rows on both sides of January 2015.
void seed(Database &db)
{
    for (const QString &gono : {QStringLiteral("00001"), QStringLiteral("00002")})
        db.insert(QStringLiteral("Gomast"), {{"Gono", gono}, {"Name", QStringLiteral("회원")}, {"Juno", "800101-1234567"},
                                             {"Incount", 5}, {"LastDate", "2015-02-01"}, {"OutPay", 1000},
                                             {"MiPay", 500}, {"BonusJanPay", 30}});
    for (const QString &d : Dates) {
        db.insert(QStringLiteral("Visit"), {{"Gono", "00001"}, {"Name", QStringLiteral("회원")}, {"InDate", d}});
        db.insert(QStringLiteral("Registry"), {{"Gono", "00001"}, {"GDate", d}, {"Outpay", 100}, {"InPay", 80},
                                               {"MiPay", 20}, {"Point", 5}});
        db.insert(QStringLiteral("Inout2"), {{"GDate", d}, {"OutPay", 3000}});
        for (const QString &kind : {QStringLiteral("매출"), QStringLiteral("입금")})
            db.insert(QStringLiteral("Inout"), {{"Gono", "00001"}, {"Gjong", kind}, {"GDate", d}, {"OutPay", 100}});
        db.insert(QStringLiteral("Inout3"), {{"Gono", "00001"}, {"GDate", d}, {"OutPay", 100}});
    }
}

// Every row of the tables a clearing command might touch, as text, per table.
QMap<QString, QStringList> contents(Database &db)
{
    QMap<QString, QStringList> all;
    for (const QString &table : {"Gomast", "Visit", "Registry", "Inout", "Inout2", "Inout3", "Account"}) {
        // In entry order: every one of these tables counts its rows in its key.
        const Schema::Table *t = Schema::table(table);
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t->name, t->primaryKey));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            all[table] << fields.join(QLatin1Char('|'));
        }
    }
    return all;
}

QStringList column(Database &db, const QString &sql)
{
    QStringList values;
    QSqlQuery q = db.select(sql);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// Answers the period dialog of the command about to run: types both dates and presses Enter
// on every field, as the desk does.
void answerPeriod(const QString &start, const QString &end, bool *seen)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *dlg = qobject_cast<TFrmSelecetVisitDelete *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        KeyInput::type(dlg->StartDate->edit(), start);
        QTest::keyClick(dlg->StartDate->edit(), Qt::Key_Return);
        KeyInput::type(dlg->EndDate->edit(), end);
        QTest::keyClick(dlg->EndDate->edit(), Qt::Key_Return);
        QTest::keyClick(dlg->btnOk, Qt::Key_Return);
    });
    timer->start(10);
}

} // namespace

class TstClearing : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheNamedTableChanges_data();
    void onlyTheNamedTableChanges();
    void commandAsksFirst_data();
    void commandAsksFirst();
    void lockedFileWritesNothing_data();
    void lockedFileWritesNothing();
    void periodDialogByKeyboard();
    void rebuildKeepsRowsAndShrinks();
    void rebuildDialog_data();
    void rebuildDialog();
};

void TstClearing::onlyTheNamedTableChanges_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("visits, both bounds inclusive")
        << Command::Visit << "SELECT InDate FROM Visit ORDER BY No" << QStringList{"2014-12-31", "2015-02-01"};
    QTest::newRow("registrations keep their rows, amounts zeroed")
        << Command::Regist
        << "SELECT GDate || ':' || CAST(OutPay AS INTEGER) || ',' || CAST(InPay AS INTEGER) || ','"
           " || CAST(MiPay AS INTEGER) || ',' || CAST(Point AS INTEGER) FROM Registry ORDER BY No"
        << QStringList{"2014-12-31:100,80,20,5", "2015-01-01:0,0,0,0", "2015-01-15:0,0,0,0", "2015-01-31:0,0,0,0",
                       "2015-02-01:100,80,20,5"};
    QTest::newRow("tickets") << Command::Ticket << "SELECT GDate FROM Inout2 ORDER BY No"
                             << QStringList{"2014-12-31", "2015-02-01"};
    QTest::newRow("sales and payments alike")
        << Command::SalesList << "SELECT GDate || Gjong FROM Inout ORDER BY No"
        << QStringList{"2014-12-31매출", "2014-12-31입금", "2015-02-01매출", "2015-02-01입금"};
    QTest::newRow("member charges, arrears kept")
        << Command::CustomerPay << "SELECT CAST(OutPay AS INTEGER) || ',' || CAST(MiPay AS INTEGER) FROM Gomast ORDER BY No"
        << QStringList{"0,500", "0,500"};
    QTest::newRow("resident numbers") << Command::CustomerJuno << "SELECT '[' || Juno || ']' FROM Gomast ORDER BY No"
                                      << QStringList{"[]", "[]"};
}

void TstClearing::onlyTheNamedTableChanges()
{
    QFETCH(Command, command);
    QFETCH(QString, read);
    QFETCH(QStringList, left);
    TestHome home;
    seed(home.db());
    auto before = contents(home.db());
    QCOMPARE(DataClearing(home.db()).run(command, "2015-01-01", "2015-01-31"), QString());
    QCOMPARE(column(home.db(), read), left);
    auto after = contents(home.db());
    const QString changed = DataClearing::table(command);
    QVERIFY(before.take(changed) != after.take(changed));
    QCOMPARE(after, before); // member counters and totals included
}

void TstClearing::commandAsksFirst_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("kind");
    const int warning = int(Prompter::Kind::Warning), confirmation = int(Prompter::Kind::Confirmation);
    QTest::newRow("visits, no") << Command::Visit << false
                                << "방문 자료 [2015-01-01~2015-01-31]을 삭제합니다.\r\n삭제할까요?" << warning;
    QTest::newRow("visits, yes") << Command::Visit << true
                                 << "방문 자료 [2015-01-01~2015-01-31]을 삭제합니다.\r\n삭제할까요?" << warning;
    QTest::newRow("registrations, no")
        << Command::Regist << false << "등록 자료 [2015-01-01~2015-01-31]의 금액을 \"0\" 으로 초기화 합니다.\r\n실행할까요?"
        << warning;
    QTest::newRow("tickets, no") << Command::Ticket << false
                                 << "입장권 판매 자료 [2015-01-01~2015-01-31]를 삭제합니다.\r\n삭제할까요?" << warning;
    QTest::newRow("sales, no") << Command::SalesList << false
                               << "상품 판매 자료 [2015-01-01~2015-01-31]를 삭제합니다.\r\n삭제할까요?" << warning;
    QTest::newRow("member charges, no") << Command::CustomerPay << false
                                        << "고객의 매출금액 \"0\"으로 초기화합니다.\r\r초기화 할까요?" << confirmation;
    QTest::newRow("resident numbers, no") << Command::CustomerJuno << false
                                          << "고객의 주민등록번호 정보를 삭제 합니다.\r\r삭제 할까요?" << confirmation;
    QTest::newRow("resident numbers, yes") << Command::CustomerJuno << true
                                           << "고객의 주민등록번호 정보를 삭제 합니다.\r\r삭제 할까요?" << confirmation;
}

// The command as the menu runs it: the period by keyboard, the question, then the statement only
// on Yes, and the changed table announced to the open screens.
void TstClearing::commandAsksFirst()
{
    QFETCH(Command, command);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(int, kind);
    TestHome home;
    seed(home.db());
    const auto before = contents(home.db());
    ScriptedPrompter prompter;
    prompter.answers << yes;
    bool periodSeen = false;
    if (DataClearing::needsPeriod(command))
        answerPeriod("2015-01-01", "2015-01-31", &periodSeen);
    QObject listener;
    QStringList announced;
    TableChanges::listen(&listener, [&announced](const QString &table) { announced << table; });
    QCOMPARE(ClearingCommand::run(command, nullptr), yes);
    QCOMPARE(periodSeen, DataClearing::needsPeriod(command));
    QCOMPARE(prompter.shown, QStringList{question});
    QCOMPARE(int(prompter.kinds.value(0)), kind);
    QCOMPARE(contents(home.db()) == before, !yes);
    QCOMPARE(announced, yes ? QStringList{DataClearing::table(command)} : QStringList());
}

void TstClearing::lockedFileWritesNothing_data()
{
    QTest::addColumn<Command>("command");
    const QStringList names{"visits", "registrations", "tickets", "sales", "member charges", "resident numbers"};
    for (Command c : DataClearing::all())
        QTest::newRow(qPrintable(names.at(int(c)))) << c;
}

void TstClearing::lockedFileWritesNothing()
{
    QFETCH(Command, command);
    TestHome home;
    seed(home.db());
    const auto before = contents(home.db());
    QString error;
    {
        LockedFile other(home.db(), true);
        QVERIFY(other.held());
        error = DataClearing(home.db()).run(command, "2015-01-01", "2015-01-31");
    }
    QVERIFY2(error.startsWith(DataText::Busy), qPrintable(error));
    QCOMPARE(contents(home.db()), before);
}

void TstClearing::periodDialogByKeyboard()
{
    TFrmSelecetVisitDelete dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("자료 삭제 "));
    QCOMPARE(dlg.findChild<QGroupBox *>()->title(), QStringLiteral("기간 선택"));
    QCOMPARE(dlg.btnOk->text(), QStringLiteral("적용"));
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("취소"));
    QVERIFY(dlg.StartDate->text().isEmpty() && dlg.EndDate->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), dlg.StartDate->edit());
    KeyInput::type(dlg.StartDate->edit(), "2015-01-01");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.EndDate->edit());
    KeyInput::type(dlg.EndDate->edit(), "2015-01-31");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.btnOk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.startDate(), QStringLiteral("2015-01-01"));
    QCOMPARE(dlg.endDate(), QStringLiteral("2015-01-31"));

    TFrmSelecetVisitDelete again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    KeyInput::type(again.StartDate->edit(), "2015-01-01");
    QTest::keyClick(again.StartDate->edit(), Qt::Key_Escape);
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QVERIFY(!again.isVisible());
}

void TstClearing::rebuildKeepsRowsAndShrinks()
{
    TestHome home;
    Database &db = home.db();
    seed(db);
    {
        Transaction tx(db);
        const QString memo(400, QLatin1Char('x'));
        for (int i = 0; i < 3000; ++i)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO Inout3 (Gono, GDate, SangPumName) VALUES (?, ?, ?)"),
                            {QString::number(90000 + i), "2010-01-01", memo}));
        QVERIFY(tx.commit());
    }
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Inout3 WHERE GDate = '2010-01-01'")));
    const auto rows = contents(db);
    // The file's own schema text and size; a server store has neither.
    const bool file = !db.isPostgres();
    const QStringList schema = file ? column(db, "SELECT type || name || sql FROM sqlite_master ORDER BY name") : QStringList();
    const qint64 sizeBefore = file ? QFileInfo(db.fileName()).size() : 0;

    DataRebuild rebuild(db);
    const QStringList tables = rebuild.tables();
    for (const char *left : {"Setup", "Zipcode", "RoadZipcode"})
        QVERIFY(!tables.contains(QString::fromLatin1(left), Qt::CaseInsensitive));
    QVERIFY(tables.contains(QStringLiteral("Gomast")) && tables.contains(QStringLiteral("Inout3")));
    QList<int> steps;
    QCOMPARE(rebuild.run([&](int done, int count) {
        QCOMPARE(count, tables.size());
        steps << done;
    }),
             QString());
    QCOMPARE(steps.size(), tables.size());
    QCOMPARE(steps.last(), tables.size());
    if (file) {
        QVERIFY2(QFileInfo(db.fileName()).size() < sizeBefore / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(QFileInfo(db.fileName()).size())));
        QCOMPARE(column(db, "SELECT type || name || sql FROM sqlite_master ORDER BY name"), schema);
    }
    QCOMPARE(contents(db), rows);
    QCOMPARE(db.integrityProblems(), QStringList());
    for (const Schema::Table &t : Schema::tables())
        QCOMPARE(db.columns(t.name).size(), t.fields.size());
    // Still usable for the next command.
    QVERIFY(db.insert(QStringLiteral("Visit"), {{"Gono", "00002"}, {"InDate", "2015-03-01"}}) > 0);
}

void TstClearing::rebuildDialog_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("done") << false;
    QTest::newRow("another desk holds the file") << true;
}

void TstClearing::rebuildDialog()
{
    QFETCH(bool, locked);
    TestHome home;
    seed(home.db());
    const auto rows = contents(home.db());
    ScriptedPrompter prompter;
    TFrmDataRebuild dlg(home.db());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("데이터 정리  실행"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dlg.Label1->text(), QStringLiteral("데이터를 검사하고  정리 합니다"));
    QCOMPARE(dlg.btnOk->text(), QStringLiteral("정리"));
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("닫기"));
    dlg.show();
    {
        std::unique_ptr<LockedFile> other;
        if (locked)
            other = std::make_unique<LockedFile>(home.db(), true);
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    QVERIFY(!dlg.btnOk->isEnabled());
    QVERIFY(dlg.btnCancel->isEnabled());
    if (locked) {
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY2(prompter.last().startsWith(DataText::Busy), qPrintable(prompter.last()));
        QCOMPARE(dlg.Label1->text(), QStringLiteral("데이터를 검사하고  정리 합니다"));
    } else {
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(dlg.Label1->text(), QStringLiteral("자료 정리가 완료 되었습니다."));
        QCOMPARE(dlg.Progressbar->value(), dlg.Progressbar->maximum());
    }
    QCOMPARE(contents(home.db()), rows);
    QVERIFY(home.db().insert(QStringLiteral("Visit"), {{"Gono", "00002"}, {"InDate", "2015-03-01"}}) > 0);
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(TstClearing)
#include "tst_clearing.moc"
