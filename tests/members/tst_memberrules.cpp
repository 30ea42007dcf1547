/*
 * Checks member numbering, card-number cutting, the MemberStore commands that change a member
 * across every table keyed by Gono, search, row tones, visit refusals, totals, permissions and the
 * cloth toggle. Each test builds a fresh TestHome and seeds it with the Fixture helpers. The ids
 * those helpers return feed MemberStore::load and the commands. contents() snapshots four tables
 * as text, so the locked-file tests can show a failed command changed nothing. Each _data slot
 * supplies the rows its test of the same name fetches.
 */
#include "LockedFile.h"
#include "MemberFixture.h"
#include "TableRows.h"
#include "TestHome.h"
#include "core/Paths.h"
#include "members/MemberNumber.h"
#include "members/MemberRules.h"
#include "members/MemberSearch.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Fixture;

class TstMemberRules : public QObject
{
    Q_OBJECT
private slots:
    void nextNumber_data();
    void nextNumber();
    void cutCardNumber_data();
    void cutCardNumber();
    void deleteMemberTakesItsRowsAndFreesTheLocker();
    void deleteVisit_data();
    void deleteVisit();
    void renumberMovesEverything();
    void renumberRefusals_data();
    void renumberRefusals();
    void saveCopiesNameToSixTables();
    void saveRefusesNewNumberInUse();
    void search_data();
    void search();
    void searchNumber_data();
    void searchNumber();
    void rowTone_data();
    void rowTone();
    void visitRefusal();
    void totalsAndPermissions();
    void clothToggle();
    void lockedFileWritesNothing_data();
    void lockedFileWritesNothing();
    void numberLongerThanItsField_data();
    void numberLongerThanItsField();
};

namespace {
// The member and the rows the commands below touch, as text.
QStringList contents(Database &db)
{
    // Gomast, Inout, Inout2 and Visit are the tables the locked-file commands write to.
    return tableRows(db, {QStringLiteral("Gomast"), QStringLiteral("Inout"), QStringLiteral("Inout2"), QStringLiteral("Visit")});
}
} // namespace

void TstMemberRules::nextNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("expected");
    // The next number is the largest all-ASCII-digit Gono by value plus one, zero-padded to
    // readEnd digits: 41 and 7 give 000042. Past the mask the number grows (999999 gives 1000000).
    // Value beats text order: 100000 is above 99999, giving 100001. Letters, blanks, inner spaces
    // and full-width digits are skipped.
    QTest::newRow("next") << QStringList{"000041", "000007"} << 6 << "000042";
    QTest::newRow("none") << QStringList{} << 6 << "000001";
    QTest::newRow("carry-widens") << QStringList{"999999"} << 6 << "1000000";
    QTest::newRow("by-value-not-text") << QStringList{"99999", "100000"} << 5 << "100001";
    QTest::newRow("letters-ignored") << QStringList{"000041", "A9999", "12AB"} << 6 << "000042";
    QTest::newRow("shorter-number-by-value") << QStringList{"41", "000007"} << 6 << "000042";
    // A mask of 0 means no padding, and 26 is too wide to pad, so an empty club gets plain "1"
    // there. With letters only, counting starts from 1 padded to 001.
    QTest::newRow("no-mask") << QStringList{"41"} << 0 << "42";
    QTest::newRow("mask-too-wide") << QStringList{} << 26 << "1";
    QTest::newRow("only-letters") << QStringList{"ABC"} << 3 << "001";
    QTest::newRow("blank-and-spaced-ignored") << QStringList{"", "9 99", " 999", "000041"} << 6 << "000042";
    QTest::newRow("non-ascii-digits-ignored") << QStringList{"９９９", "000041"} << 6 << "000042";
}

void TstMemberRules::nextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(int, readEnd);
    QFETCH(QString, expected);
    TestHome home;
    for (const QString &g : existing)
        member(home.db(), g, QStringLiteral("회원"));
    const auto a = MemberNumber::next(home.db(), readEnd);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.number, expected);
}

void TstMemberRules::cutCardNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // start is 1-based: "5819" from 2 for 3 gives "819". A number shorter than the cut is used
    // whole, a start past the end gives "", and length 0 keeps everything from start.
    QTest::newRow("2-3") << "5819" << 2 << 3 << "819";
    QTest::newRow("short-used-whole") << "1234" << 1 << 8 << "1234";
    QTest::newRow("start-past-end") << "12" << 3 << 2 << "";
    QTest::newRow("length-0-keeps-rest") << "98765" << 2 << 0 << "8765";
}

void TstMemberRules::cutCardNumber()
{
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(MemberNumber::cutCardNumber(typed, start, length), expected);
}

void TstMemberRules::deleteMemberTakesItsRowsAndFreesTheLocker()
{
    TestHome home;
    Database &db = home.db();
    // The deleted member has a photo and holds locker 7, which the Raca row below also records.
    const qint64 no = member(db, "000001", "김철수", "기간회원", {{"imgpath", "000001.jpg"}, {"RacaNo", "7"}});
    member(db, "000002", "이영희");
    row(db, "Raca", "000001", "김철수", {{"RacaNo", 7}, {"sDate", "2015-01-01"}, {"eDate", "2015-12-31"},
                                          {"Pay", 10000}, {"prePay", 5000}, {"Status", 1}});
    row(db, "Raca", "000002", "이영희", {{"RacaNo", 8}, {"Status", 1}, {"Pay", 1}});
    // Each of these tables gets two rows for the deleted member and one for the other, so the
    // counts show exactly the member's rows go.
    const QStringList tables = {"RacaUsed", "Registry", "Inout", "Inout3", "Visit"};
    for (const QString &t : tables) {
        row(db, t, "000001", "김철수");
        row(db, t, "000001", "김철수");
        row(db, t, "000002", "이영희");
    }
    // An Inout2 row without a Gono must survive the delete.
    row(db, "Inout2", QString(), QString(), {{"GDate", "2015-03-01"}, {"OutPay", 5000}});
    QDir().mkpath(Paths::imageDir());
    home.writeFile("Images/000001.jpg", "jpeg");
    home.writeFile("Images/000002.jpg", "jpeg");

    const auto r = MemberStore::deleteMember(db, no);
    QVERIFY2(r.ok, qPrintable(r.error));

    QCOMPARE(count(db, "Gomast"), 1);
    for (const QString &t : tables) {
        QCOMPARE(count(db, t, "Gono = ?", {"000001"}), 0);
        QCOMPARE(count(db, t, "Gono = ?", {"000002"}), 1);
    }
    QCOMPARE(count(db, "Inout2"), 1);
    // Locker 7 is kept but emptied: Gono, Name and both dates blank, Pay and prePay 0, Status 0.
    // Locker 8 stays with its holder.
    QCOMPARE(count(db, "Raca"), 2);
    QSqlQuery q = db.select("SELECT Gono, Name, sDate, eDate, Pay, prePay, Status FROM Raca WHERE RacaNo = 7");
    QVERIFY(q.next());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(q.value(i).toString(), QString());
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QCOMPARE(q.value(5).toDouble(), 0.0);
    QCOMPARE(q.value(6).toInt(), 0);
    QCOMPARE(count(db, "Raca", "RacaNo = 8 AND Gono = '000002' AND Status = 1"), 1);
    // Only the deleted member's photo is removed from the image folder.
    QVERIFY(!QFile::exists(Paths::imageDir() + "/000001.jpg"));
    QVERIFY(QFile::exists(Paths::imageDir() + "/000002.jpg"));
}

void TstMemberRules::deleteVisit_data()
{
    QTest::addColumn<QString>("gubun");
    QTest::addColumn<double>("jancount");
    QTest::addColumn<double>("incountBefore");
    QTest::addColumn<double>("incountAfter");
    // A coupon member gets a use back in Jancount (3 to 4), and Incount falls by one for every
    // kind but stops at 0. LastDate is not recomputed, though the deleted visit was on it.
    QTest::newRow("coupon-gets-use-back") << "쿠폰회원" << 4.0 << 5.0 << 4.0;
    QTest::newRow("period-only-count-falls") << "기간회원" << 3.0 << 5.0 << 4.0;
    QTest::newRow("count-already-zero") << "기간회원" << 3.0 << 0.0 << 0.0;
}

void TstMemberRules::deleteVisit()
{
    QFETCH(QString, gubun);
    QFETCH(double, jancount);
    QFETCH(double, incountBefore);
    TestHome home;
    Database &db = home.db();
    const qint64 no = member(db, "0042", "박민수", gubun,
                             {{"Incount", incountBefore}, {"Jancount", 3}, {"LastDate", "2015-03-02"}});
    const qint64 visit = row(db, "Visit", "0042", "박민수", {{"InDate", "2015-03-02"}});
    row(db, "Visit", "0042", "박민수", {{"InDate", "2015-03-01"}});
    const auto r = MemberStore::deleteVisit(db, visit);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QVariantMap m = MemberStore::load(db, no);
    QTEST(m.value("Incount").toDouble(), "incountAfter");
    QCOMPARE(m.value("Jancount").toDouble(), jancount);
    QCOMPARE(m.value("LastDate").toString(), QString("2015-03-02"));
    QCOMPARE(count(db, "Visit"), 1);
}

void TstMemberRules::renumberMovesEverything()
{
    TestHome home;
    Database &db = home.db();
    const qint64 no = member(db, "000005", "최수진", "기간회원", {{"imgpath", "000005.jpg"}});
    member(db, "000006", "다른이");
    // Two rows per table move to the new number, and the other member's row must not.
    const QStringList tables = {"Inout", "Inout3", "Visit", "Registry", "RacaUsed"};
    for (const QString &t : tables) {
        row(db, t, "000005", "최수진");
        row(db, t, "000005", "최수진");
        row(db, t, "000006", "다른이");
    }
    row(db, "Raca", "000005", "최수진", {{"RacaNo", 3}, {"Status", 1}});
    home.writeFile("Images/000005.jpg", "photo-bytes");

    const auto r = MemberStore::renumber(db, no, "A77");
    QVERIFY2(r.ok, qPrintable(r.error));
    for (const QString &t : tables) {
        QCOMPARE(count(db, t, "Gono = ?", {"A77"}), 2);
        QCOMPARE(count(db, t, "Gono = ?", {"000005"}), 0);
        QCOMPARE(count(db, t, "Gono = ?", {"000006"}), 1);
    }
    QCOMPARE(count(db, "Raca", "Gono = 'A77' AND RacaNo = 3"), 1);
    const QVariantMap m = MemberStore::load(db, no);
    QCOMPARE(m.value("Gono").toString(), QString("A77"));
    // Both imgpath and the file on disk follow the new number, with the photo's bytes unchanged.
    QCOMPARE(m.value("imgpath").toString(), QString("A77.jpg"));
    QVERIFY(!QFile::exists(Paths::imageDir() + "/000005.jpg"));
    QFile moved(Paths::imageDir() + "/A77.jpg");
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("photo-bytes"));
}

void TstMemberRules::renumberRefusals_data()
{
    QTest::addColumn<QString>("newGono");
    QTest::addColumn<QString>("message");
    // Refused: a number in use, one that differs only in case (b1 against B1), the member's own
    // number, an empty or blank one, and 21 characters. Each refusal leaves the Gono and the Visit
    // row as they were.
    QTest::newRow("in-use") << "000006" << MemberText::NumberInUse;
    QTest::newRow("in-use-other-case") << "b1" << MemberText::NumberInUse;
    QTest::newRow("own-number") << "000005" << MemberText::NumberInUse;
    QTest::newRow("empty") << "" << MemberText::NumberEmpty;
    QTest::newRow("blank") << "   " << MemberText::NumberEmpty;
    QTest::newRow("too-long") << "123456789012345678901" << MemberText::NumberTooLong;
}

void TstMemberRules::renumberRefusals()
{
    QFETCH(QString, newGono);
    QFETCH(QString, message);
    TestHome home;
    Database &db = home.db();
    const qint64 no = member(db, "000005", "최수진");
    member(db, "000006", "다른이");
    member(db, "B1", "비원");
    row(db, "Visit", "000005", "최수진");
    const auto r = MemberStore::renumber(db, no, newGono);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, message);
    QCOMPARE(MemberStore::load(db, no).value("Gono").toString(), QString("000005"));
    QCOMPARE(count(db, "Visit", "Gono = '000005'"), 1);
}

void TstMemberRules::saveCopiesNameToSixTables()
{
    TestHome home;
    Database &db = home.db();
    const qint64 no = member(db, "000010", "옛이름");
    member(db, "000011", "남");
    const QStringList tables = {"Inout", "Inout3", "Raca", "RacaUsed", "Registry", "Visit"};
    for (const QString &t : tables) {
        row(db, t, "000010", "옛이름");
        row(db, t, "000011", "남");
    }
    QVariantMap rec = MemberStore::load(db, no);
    // The name carries quotes, %, and _ so a name copied by building SQL text would break or match
    // wrongly. The counts bind it as a parameter.
    const QString name = QStringLiteral("O'Neil \"김\" %_");
    rec["Name"] = name;
    const auto r = MemberStore::save(db, rec);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Saving an existing record returns the same row number it was loaded with.
    QCOMPARE(r.no, no);
    QCOMPARE(count(db, "Gomast", "Name = ?", {name}), 1);
    for (const QString &t : tables) {
        QCOMPARE(count(db, t, "Gono = '000010' AND Name = ?", {name}), 1);
        QCOMPARE(count(db, t, "Gono = '000011' AND Name = '남'"), 1);
    }
}

void TstMemberRules::saveRefusesNewNumberInUse()
{
    TestHome home;
    Database &db = home.db();
    member(db, "000001", "있는이");
    // A new record with a number in use is refused before any insert, so Gomast keeps one row.
    const auto r = MemberStore::save(db, MemberStore::newRecord("000001", "새사람"));
    QVERIFY(!r.ok);
    QCOMPARE(r.error, MemberText::NumberInUse);
    QCOMPARE(count(db, "Gomast"), 1);
    const auto ok = MemberStore::save(db, MemberStore::newRecord("000002", "새사람"));
    QVERIFY(ok.ok);
    const QVariantMap m = MemberStore::load(db, ok.no);
    // A new member is saved with these defaults; StartDate is a single space, not empty.
    QCOMPARE(m.value("Status").toString(), QString("F"));
    QCOMPARE(m.value("StartDate").toString(), QString(" "));
    QCOMPARE(m.value("Dmto").toString(), QString("자택"));
    QCOMPARE(m.value("Dmyn").toString(), QString("발송함"));
}

void TstMemberRules::search_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<QStringList>("found");
    // Criterion 0 searches the home telephone, 1 the mobile, 2 the name and 3 NameEng. clean trims
    // blanks and drops single quotes: " '철수' " gives 철수. % and _ match literally, so 100% misses
    // 1000회원 and a_b misses axb. Telephones match on digits across separators, but 12345678 under
    // criterion 0 must not find member 2's mobile.
    QTest::newRow("syllable") << 2 << "철" << "철" << QStringList{"1", "3"};
    QTest::newRow("quotes-removed") << 2 << " '철수' " << "철수" << QStringList{"1"};
    QTest::newRow("percent-literal") << 2 << "100%" << "100%" << QStringList{"4"};
    QTest::newRow("underscore-literal") << 3 << "a_b" << "a_b" << QStringList{"5"};
    QTest::newRow("double-quote") << 2 << "\"" << "\"" << QStringList{"6"};
    QTest::newRow("backslash") << 3 << "c\\d" << "c\\d" << QStringList{"7"};
    QTest::newRow("mobile") << 1 << "1234" << "1234" << QStringList{"2"};
    QTest::newRow("home-tel") << 0 << "02-" << "02-" << QStringList{"1"};
    QTest::newRow("mobile-digits-only") << 1 << "01012345678" << "01012345678" << QStringList{"2"};
    QTest::newRow("mobile-other-separators") << 1 << "(010) 1234.5678" << "(010) 1234.5678" << QStringList{"2"};
    QTest::newRow("mobile-part-across-dash") << 1 << "0101234" << "0101234" << QStringList{"2"};
    QTest::newRow("home-tel-digits-only") << 0 << "025551111" << "025551111" << QStringList{"1"};
    QTest::newRow("home-tel-not-mobile") << 0 << "12345678" << "12345678" << QStringList{};
}

void TstMemberRules::search()
{
    QFETCH(int, criterion);
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QFETCH(QStringList, found);
    TestHome home;
    Database &db = home.db();
    member(db, "1", "김철수", "기간회원", {{"Tel1", "02-555-1111"}});
    member(db, "2", "이영희", "기간회원", {{"HandPhone", "010-1234-5678"}});
    member(db, "3", "박철민");
    member(db, "4", "100%회원");
    member(db, "5", "영문", "기간회원", {{"NameEng", "a_b"}});
    member(db, "8", "영문2", "기간회원", {{"NameEng", "axb"}});
    member(db, "6", "큰\"따옴표");
    member(db, "7", "역", "기간회원", {{"NameEng", "c\\d"}});
    member(db, "9", "1000회원");
    const QString text = MemberSearch::clean(typed);
    QCOMPARE(text, cleaned);
    QSqlQuery q = MemberSearch::search(db, MemberSearch::Criterion(criterion), text);
    QVERIFY(q.isActive());
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, found);
}

void TstMemberRules::searchNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("number");
    // Digits are padded to the mask, a longer number is kept whole, and a mask above 20 pads to 20
    // only: 19 zeros and 1. Non-digits give "" with isInt false.
    QTest::newRow("padded") << "42" << 6 << true << "000042";
    QTest::newRow("longer-kept") << "1234567" << 6 << true << "1234567";
    QTest::newRow("mask-at-most-20") << "1" << 25 << true << QString(19, '0') + "1";
    QTest::newRow("not-integer") << "4a" << 6 << false << "";
}

void TstMemberRules::searchNumber()
{
    QFETCH(QString, typed);
    QFETCH(int, readEnd);
    QFETCH(bool, ok);
    QFETCH(QString, number);
    // isInt starts opposite to the expected result, so the check proves numberFor set it.
    bool isInt = !ok;
    QCOMPARE(MemberSearch::numberFor(typed, readEnd, &isInt), number);
    QCOMPARE(isInt, ok);
}

void TstMemberRules::rowTone_data()
{
    QTest::addColumn<QString>("gubun");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("jan");
    QTest::addColumn<int>("tone");
    const int normal = int(MemberRules::Tone::Normal), blue = int(MemberRules::Tone::Blue), red = int(MemberRules::Tone::Red);
    // Today is 2015-03-10. A general member is Blue. A period member stays Normal up to and
    // including its end date, and is Red after it or with blank dates. A coupon member is Red once
    // Jancount is 0, and any other kind is Normal.
    QTest::newRow("general") << "일반회원" << "" << "" << 0.0 << blue;
    QTest::newRow("period-running") << "기간회원" << "2015-03-01" << "2015-03-31" << 0.0 << normal;
    QTest::newRow("period-last-day") << "기간회원" << "2015-03-01" << "2015-03-10" << 0.0 << normal;
    QTest::newRow("period-ended") << "기간회원" << "2015-02-01" << "2015-03-09" << 0.0 << red;
    QTest::newRow("period-blank") << "기간회원" << " " << " " << 0.0 << red;
    QTest::newRow("coupon-left") << "쿠폰회원" << "" << "" << 1.0 << normal;
    QTest::newRow("coupon-used-up") << "쿠폰회원" << "" << "" << 0.0 << red;
    QTest::newRow("other") << "" << "" << "" << 0.0 << normal;
}

void TstMemberRules::rowTone()
{
    QFETCH(QString, gubun);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, jan);
    QFETCH(int, tone);
    QCOMPARE(int(MemberRules::toneOf(gubun, start, end, jan, "2015-03-10")), tone);
}

void TstMemberRules::visitRefusal()
{
    // Only a period member is checked: a blank start gives BadStartDate, and a malformed end like
    // 2015-1 gives BadEndDate.
    QCOMPARE(MemberRules::visitRefusal("기간회원", " ", "2015-12-31"), MemberText::BadStartDate);
    QCOMPARE(MemberRules::visitRefusal("기간회원", "2015-01-01", "2015-1"), MemberText::BadEndDate);
    QCOMPARE(MemberRules::visitRefusal("기간회원", "2015-01-01", "2015-12-31"), QString());
    QCOMPARE(MemberRules::visitRefusal("쿠폰회원", " ", " "), QString());
}

void TstMemberRules::totalsAndPermissions()
{
    TestHome home;
    Database &db = home.db();
    member(db, "1", "가", "기간회원", {{"StartDate", "2015-03-01"}, {"EndDate", "2015-03-31"}});
    member(db, "2", "나", "기간회원", {{"StartDate", "2015-01-01"}, {"EndDate", "2015-02-28"}});
    member(db, "3", "다", "쿠폰회원", {{"Jancount", 2}});
    member(db, "4", "라", "쿠폰회원", {{"Jancount", 0}});
    // With the flag set, period counts members whose range covers 2015-03-10 (only member 1), and
    // coupon counts Jancount above 0. With it off, both come back -1 while members is still
    // counted.
    const auto t = MemberRules::totals(db, true, "2015-03-10");
    QCOMPARE(t.members, 4);
    QCOMPARE(t.period, 1);
    QCOMPARE(t.coupon, 1);
    const auto off = MemberRules::totals(db, false, "2015-03-10");
    QCOMPARE(off.period, -1);
    QCOMPARE(off.coupon, -1);

    const auto restricted = MemberRules::permissionsFor("기능제한");
    QVERIFY(!restricted.remove && !restricted.totals && !restricted.editRegistration && restricted.periodReadOnly);
    QVERIFY(restricted.newMember && restricted.sale);
    const auto minimal = MemberRules::permissionsFor("최소권한");
    QVERIFY(!minimal.newMember && !minimal.edit && !minimal.sale && !minimal.lockerBoard && !minimal.message);
    // An unknown permission name gets the full set.
    const auto unknown = MemberRules::permissionsFor("");
    QVERIFY(unknown.remove && unknown.newMember && !unknown.periodReadOnly);
}

void TstMemberRules::clothToggle()
{
    TestHome home;
    Database &db = home.db();
    const qint64 a = member(db, "1", "가");
    const qint64 b = member(db, "2", "나", "기간회원", {{"Cloth", "기타"}});
    // Toggling switches between empty and 대여, but a value like 기타 is left alone and the call still
    // succeeds.
    QVERIFY(MemberStore::toggleCloth(db, a).ok);
    QCOMPARE(MemberStore::load(db, a).value("Cloth").toString(), QString("대여"));
    QVERIFY(MemberStore::toggleCloth(db, a).ok);
    QCOMPARE(MemberStore::load(db, a).value("Cloth").toString(), QString());
    QVERIFY(MemberStore::toggleCloth(db, b).ok);
    QCOMPARE(MemberStore::load(db, b).value("Cloth").toString(), QString("기타"));
}


// Another desk holds the file and lets go just as the wait ends: the command must report the
// lock and must not have written anything on its own. Mid-commit the desk holds even reads off,
// so a command that reads first must not take a failed read for a missing row.
void TstMemberRules::lockedFileWritesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("midCommit");
    // Every command runs twice: once with the lock plainly held and once mid-commit, when reads
    // fail too.
    for (const char *c : {"toggleCloth", "deleteTicketRow", "deleteSaleRow", "copyName", "save", "renumber",
                          "deleteVisit", "deleteMember"}) {
        QTest::newRow(c) << c << false;
        QTest::addRow("%s-mid-commit", c) << c << true;
    }
}

void TstMemberRules::lockedFileWritesNothing()
{
    QFETCH(QString, command);
    QFETCH(bool, midCommit);
    TestHome home;
    Database &db = home.db();
    // A coupon member with Incount 1 gives deleteVisit and toggleCloth something to change.
    const qint64 no = member(db, "000001", "홍길동", "쿠폰회원", {{"Incount", 1}});
    // The record is loaded before the lock is taken, as an open form would hold it.
    QVariantMap edited = MemberStore::load(db, no); // as the form holds it
    edited["Name"] = "김철수";
    const qint64 sale = row(db, "Inout", "000001", "홍길동");
    const qint64 ticket = row(db, "Inout2", QString(), QString(), {{"SangPumName", "1일권"}});
    const qint64 visit = row(db, "Visit", "000001", "홍길동");
    const QStringList before = contents(db);
    MemberStore::Result r;
    {
        // The other desk's hold lasts only for this block, so the snapshot below is read after it
        // lets go.
        LockedFile other(db, true, midCommit);
        QVERIFY(other.held());
        if (command == "toggleCloth") {
            r = MemberStore::toggleCloth(db, no);
        } else if (command == "deleteTicketRow") {
            r = MemberStore::deleteRow(db, "Inout2", ticket);
        } else if (command == "deleteSaleRow") {
            r = MemberStore::deleteRow(db, "Inout", sale);
        } else if (command == "copyName") {
            r.ok = MemberStore::copyName(db, "000001", "김철수");
            // copyName returns only a bool, so the error text is taken from the database.
            r.error = db.lastError();
        } else if (command == "save") {
            r = MemberStore::save(db, edited);
        } else if (command == "renumber") {
            r = MemberStore::renumber(db, no, "000002");
        } else if (command == "deleteVisit") {
            r = MemberStore::deleteVisit(db, visit);
        } else {
            r = MemberStore::deleteMember(db, no);
        }
    }
    QVERIFY(!r.ok);
    // The error begins with DataText::Busy, and the snapshot must equal the one taken before the
    // lock.
    QVERIFY2(r.error.startsWith(DataText::Busy), qPrintable(r.error));
    QCOMPARE(contents(db), before);
}

// The field keeps 20 bytes: a longer number would be stored cut, as another member's number.
void TstMemberRules::numberLongerThanItsField_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    // Each typed number is one character longer than an existing one. The mixed row has exactly 20
    // characters, so counting characters alone would let it through.
    QTest::newRow("digits") << "12345678901234567890" << "123456789012345678901";
    QTest::newRow("hangul") << "가나다라마바사아자차" << "가나다라마바사아자차카";
    QTest::newRow("mixed") << "1234567890123456789" << "1234567890123456789가";
}

void TstMemberRules::numberLongerThanItsField()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    TestHome home;
    Database &db = home.db();
    member(db, existing, "있는이");
    // The save is refused as too long, and no second Gomast row is written.
    const auto r = MemberStore::save(db, MemberStore::newRecord(typed, "새사람"));
    QVERIFY(!r.ok);
    QCOMPARE(r.error, MemberText::NumberTooLong);
    QCOMPARE(count(db, "Gomast"), 1);
}

QTEST_MAIN(TstMemberRules)
#include "tst_memberrules.moc"
