/*
 * Runs the two whole-club batches, the telephone clean-up and this year's birthday refresh,
 * against a fresh TestHome. It checks each member's stored fields, the progress callbacks and the
 * prompts. A BatchProgress carries three callbacks: the total once, each row number, and the end;
 * the tests record what each one receives. ScriptedPrompter records every message and supplies
 * queued inputs. The screen test drives TFrmBirthDayCalcu with the Clock fixed and clears it at
 * the end.
 */
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "members/BirthdayRefresh.h"
#include "members/PhoneCleanup.h"
#include "members/ui/TFrmBirthDayCalcu.h"

#include <QProgressBar>
#include <QPushButton>

#include <QSqlQuery>
#include <QTest>

// The two menu batches over every member: this year's birthdays and the telephone clean-up.
class TstBatches : public QObject
{
    Q_OBJECT
private slots:
    void phoneCleanup_data();
    void phoneCleanup();
    void phoneCleanupCancelled();
    void birthdayRefresh();
    void birthdayRefreshEmpty();
    void birthdayScreen();
};

// The name is derived from the number, e.g. 회원00001. A failed QVERIFY here returns from this
// helper only, though the test is still marked failed.
static void addMember(Database &db, const QString &gono, const QVariantMap &more)
{
    QVariantMap v = more;
    v.insert("Gono", gono);
    v.insert("Name", "회원" + gono);
    QVERIFY(db.insert("Gomast", v) > 0);
}

// The column name is pasted into the SQL, and only the number is bound, so callers pass fixed
// column names.
static QString field(Database &db, const QString &gono, const QString &name)
{
    return db.scalar("SELECT " + name + " FROM Gomast WHERE Gono = ?", {gono}).toString();
}

void TstBatches::phoneCleanup_data()
{
    // The typed area code is 031 in every row. A home number with no area code gets it prepended,
    // e.g. 5557788 becomes 031-555-7788. A number with its own code or a mobile is only regrouped
    // with dashes, while a two-digit middle part or too short a number is left as it is.
    QTest::addColumn<QString>("tel1");
    QTest::addColumn<QString>("handPhone");
    QTest::addColumn<QString>("newTel1");
    QTest::addColumn<QString>("newHandPhone");
    QTest::newRow("home-without-area") << "555-7788" << "" << "031-555-7788" << "";
    QTest::newRow("home-bare") << "5557788" << "" << "031-555-7788" << "";
    QTest::newRow("home-own-area-kept") << "02 9876 5432" << "" << "02-9876-5432" << "";
    QTest::newRow("mobile-bare") << "" << "01098765432" << "" << "010-9876-5432";
    QTest::newRow("mobile-spaced") << "" << "010 987 6543" << "" << "010-987-6543";
    QTest::newRow("middle-2-left-alone") << "031-55-7788" << "010-12-3456" << "031-55-7788" << "010-12-3456";
    QTest::newRow("short-left-alone") << "55-77" << "미입력" << "55-77" << "미입력";
}

void TstBatches::phoneCleanup()
{
    QFETCH(QString, tel1);
    QFETCH(QString, handPhone);
    TestHome home;
    addMember(home.db(), "00001", {{"Tel1", tel1}, {"HandPhone", handPhone}});
    addMember(home.db(), "00002", {{"Tel1", "031-777-1234"}, {"HandPhone", "010-1111-2222"}});
    ScriptedPrompter p;
    // The queued input answers the area-code question.
    p.inputs << "031";
    int total = -1, last = 0;
    bool ended = false;
    BatchProgress progress{[&](int t) { total = t; }, [&](int row) { last = row; }, [&] { ended = true; }};
    QVERIFY(PhoneCleanup::run(home.db(), progress));
    QCOMPARE(p.shown, QStringList({"지역번호를 입력하세요.", "완료하였습니다."}));
    QCOMPARE(p.kinds.last(), Prompter::Kind::Information);
    // Both members are counted, including the already tidy second one, and the last row reported
    // is 2, so rows are numbered from 1.
    QCOMPARE(total, 2);
    QCOMPARE(last, 2);
    QVERIFY(ended);
    QTEST(field(home.db(), "00001", "Tel1"), "newTel1");
    QTEST(field(home.db(), "00001", "HandPhone"), "newHandPhone");
    QCOMPARE(field(home.db(), "00002", "Tel1"), QString("031-777-1234"));
    QCOMPARE(field(home.db(), "00002", "HandPhone"), QString("010-1111-2222"));
}

void TstBatches::phoneCleanupCancelled()
{
    TestHome home;
    addMember(home.db(), "00001", {{"Tel1", "5557788"}});
    ScriptedPrompter p; // no input queued: the box is cancelled
    bool begun = false;
    // A cancelled question makes run return false before the total callback is called, with no
    // completion message and no change.
    QVERIFY(!PhoneCleanup::run(home.db(), {[&](int) { begun = true; }, {}, {}}));
    QVERIFY(!begun);
    QCOMPARE(p.shown, QStringList({"지역번호를 입력하세요."}));
    QCOMPARE(field(home.db(), "00001", "Tel1"), QString("5557788"));
}

void TstBatches::birthdayRefresh()
{
    TestHome home;
    Database &db = home.db();
    // Each member covers one case: solar 02-29, lunar 12-20, a birthday that is no date, lunar
    // 04-30 in a month of 29 days, a blank calendar kind, and an empty birthday.
    addMember(db, "00001", {{"BirthDay", "1980-02-29"}, {"bEm", "양"}, {"yBirthDay", "2018-02-29"}});
    addMember(db, "00002", {{"BirthDay", "1970-12-20"}, {"bEm", "음"}});
    addMember(db, "00003", {{"BirthDay", "1985-02-30"}, {"bEm", "음"}, {"yBirthDay", "2018-04-15"}}); // not a date
    addMember(db, "00004", {{"BirthDay", "1985-04-30"}, {"bEm", "음"}, {"yBirthDay", "2018-05-14"}, {"Nai", 1}});
    addMember(db, "00005", {{"BirthDay", "1990-05-05"}, {"bEm", ""}, {"yBirthDay", "2018-05-05"}});
    addMember(db, "00006", {{"BirthDay", ""}, {"bEm", "양"}, {"yBirthDay", "2018-01-01"}, {"Nai", 7}});
    ScriptedPrompter p;
    QList<int> rows;
    int total = 0;
    // 2023: lunar 12-20 falls in January 2024, month 4 has 29 days.
    QVERIFY(BirthdayRefresh::run(db, QDate(2023, 6, 1), {[&](int t) { total = t; }, [&](int r) { rows << r; }, {}}));
    QCOMPARE(total, 6);
    QCOMPARE(rows, QList<int>({1, 2, 3, 4, 5, 6}));
    // The impossible lunar date is shown once as an error naming the month, and the completion
    // message follows, so the batch does not stop on it.
    QCOMPARE(p.shown, QStringList({"2023-4월은 29일 까지 입니다.", "완료 되었습니다."}));
    QCOMPARE(p.kinds.first(), Prompter::Kind::Error);

    // The solar birthday only takes the current year, kept as text even though 2023 has no
    // February 29. Nai is 2023 - 1980 + 1 = 44.
    QCOMPARE(field(db, "00001", "yBirthDay"), QString("2023-02-29"));
    QCOMPARE(field(db, "00001", "Nai").toInt(), 44);
    // The lunar 12-20 is stored as 2023-01-11, a date inside 2023. Nai is 2023 - 1970 + 1 = 54.
    QCOMPARE(field(db, "00002", "yBirthDay"), QString("2023-01-11"));
    QCOMPARE(field(db, "00002", "Nai").toInt(), 54);
    QCOMPARE(field(db, "00003", "yBirthDay"), QString("2018-04-15"));
    QCOMPARE(field(db, "00004", "yBirthDay"), QString());       // shown and left empty; the run went on
    // Nai is still refreshed, 2023 - 1985 + 1 = 39, even though yBirthDay was cleared.
    QCOMPARE(field(db, "00004", "Nai").toInt(), 39);
    QCOMPARE(field(db, "00005", "yBirthDay"), QString("2018-05-05")); // neither 양 nor 음: kept
    QCOMPARE(field(db, "00005", "Nai").toInt(), 34);
    // With no birthday, both yBirthDay and Nai keep their old values.
    QCOMPARE(field(db, "00006", "yBirthDay"), QString("2018-01-01"));
    QCOMPARE(field(db, "00006", "Nai").toInt(), 7);
}

void TstBatches::birthdayRefreshEmpty()
{
    TestHome home;
    ScriptedPrompter p;
    bool begun = false;
    // With no members the run still succeeds, but the total callback is never called and nothing
    // is shown.
    QVERIFY(BirthdayRefresh::run(home.db(), QDate(2023, 6, 1), {[&](int) { begun = true; }, {}, {}}));
    QVERIFY(!begun);
    QVERIFY(p.shown.isEmpty());
}

void TstBatches::birthdayScreen()
{
    TestHome home;
    addMember(home.db(), "00001", {{"BirthDay", "1980-02-29"}, {"bEm", "양"}});
    addMember(home.db(), "00002", {{"BirthDay", "1990-08-15"}, {"bEm", "음"}});
    ScriptedPrompter p;
    // The fixed clock makes the screen work in 2024. The gauge's maximum is set to the member
    // count on show, and the click runs the batch to that count.
    Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(10, 0)));
    TFrmBirthDayCalcu frm;
    QCOMPARE(frm.objectName(), QString("FrmBirthDayCalcu"));
    QCOMPARE(frm.windowTitle(), QString("금년 생일 정리"));
    frm.show();
    QCOMPARE(frm.gauge()->maximum(), 2);
    QCOMPARE(frm.okButton()->text(), QString("정리하기"));
    QTest::mouseClick(frm.okButton(), Qt::LeftButton);
    QCOMPARE(frm.gauge()->value(), 2);
    QCOMPARE(p.shown, QStringList({"완료 되었습니다."}));
    // Lunar 08-15 for 2024 is expected as 2024-09-17.
    QCOMPARE(field(home.db(), "00002", "yBirthDay"), QString("2024-09-17"));
    // This class has no cleanup slot, so the test clears the fixed clock itself.
    Clock::setFixed({});
}

QTEST_MAIN(TstBatches)
#include "tst_batches.moc"
