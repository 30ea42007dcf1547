/*
 * Data-driven Qt Test cases that pin down the text helpers (left/right cuts, k-th match positions,
 * removing, stripping, replacing, integer checks) and the phone helpers (formatting, splitting,
 * layout while typing, refused keys). Each *_data slot builds a table, and the slot of the same
 * name reads it through QFETCH and QTEST, so the column names and types there must match exactly.
 * No test shares state with another.
 */
#include "textutil/Phone.h"
#include "textutil/TextRoutines.h"

#include <QTest>

using namespace TextRoutines;

class TstTextRoutines : public QObject
{
    Q_OBJECT
private slots:
    void leftRight();
    void positions_data();
    void positions();
    void removeStripReplace();
    void isInteger_data();
    void isInteger();
    void formatTel_data();
    void formatTel();
    void splitTel_data();
    void splitTel();
    void liveLayout_data();
    void liveLayout();
    void refused();
};

void TstTextRoutines::leftRight()
{
    // When the string is shorter than n, or n is zero or negative, the result is empty rather than
    // the whole string. Counting is by QChar, so each Hangul syllable counts as one.
    QCOMPARE(LeftStr("abcdef", 3), QString("abc"));
    QCOMPARE(LeftStr("abc", 3), QString("abc"));
    QCOMPARE(LeftStr("ab", 3), QString());      // shorter than n
    QCOMPARE(LeftStr("abc", 0), QString());
    QCOMPARE(RightStr("abcdef", 2), QString("ef"));
    QCOMPARE(RightStr("ab", 3), QString());
    QCOMPARE(RightStr("abc", -1), QString());
    QCOMPARE(LeftStr("가나다", 2), QString("가나"));
}

void TstTextRoutines::positions_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("rpos");
    // pos is the 1-based start of the k-th match counted from the left, and rpos the k-th counted
    // from the right, with 0 for none. In "a-b-c" the dashes sit at 2 and 4, so k=1 gives 2 from
    // the left and 4 from the right.
    QTest::newRow("first") << "a-b-c" << "-" << 1 << 2 << 4;
    QTest::newRow("second") << "a-b-c" << "-" << 2 << 4 << 2;
    QTest::newRow("none-left") << "a-b-c" << "-" << 3 << 0 << 0;
    // Matches do not overlap: "aa" in "aaaa" starts at 1 and 3, so the second from the left is 3
    // and the second from the right is 1. A third match would need an overlap, so it gives 0.
    QTest::newRow("not-overlapping") << "aaaa" << "aa" << 2 << 3 << 1;
    QTest::newRow("overlap-would-be-third") << "aaaa" << "aa" << 3 << 0 << 0;
    QTest::newRow("absent") << "abc" << "x" << 1 << 0 << 0;
    // A zero k and an empty sub both give 0 instead of matching everywhere.
    QTest::newRow("k-zero") << "abc" << "a" << 0 << 0 << 0;
    QTest::newRow("empty-sub") << "abc" << "" << 1 << 0 << 0;
    QTest::newRow("hangul") << "가-나-다" << "-" << 2 << 4 << 2;
}

void TstTextRoutines::positions()
{
    QFETCH(QString, s);
    QFETCH(QString, sub);
    QFETCH(int, k);
    QTEST(PosN(s, sub, k), "pos");
    QTEST(RPosN(s, sub, k), "rpos");
}

void TstTextRoutines::removeStripReplace()
{
    QCOMPARE(RemoveAll("010-1234-5678", "-"), QString("01012345678"));
    QCOMPARE(RemoveAll("abc", ""), QString("abc"));
    // The third argument caps how many repeats are cut: two zeros leave "0123", while a cap of 9
    // stops at the first non-match. "abab-x" loses two "ab" prefixes.
    QCOMPARE(StripPrefix("000123", "0", 2), QString("0123"));
    QCOMPARE(StripPrefix("000123", "0", 9), QString("123"));
    QCOMPARE(StripPrefix("abab-x", "ab", 5), QString("-x"));
    QCOMPARE(StripSuffix("1.000", "0", 2), QString("1.0"));
    QCOMPARE(StripSuffix("x--", "-", 5), QString("x"));
    QCOMPARE(ReplaceAll("aaa", "a", "aa"), QString("aaaaaa")); // replaced text is not rescanned
    QCOMPARE(ReplaceAll("{{성명}}님 {{성명}}", "{{성명}}", "홍길동"), QString("홍길동님 홍길동"));
}

void TstTextRoutines::isInteger_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("result");
    QTest::newRow("plain") << "12345" << true;
    QTest::newRow("negative") << "-42" << true;
    // These two rows are the signed 64-bit limits, and the next row is one past the maximum, so it
    // is refused.
    QTest::newRow("max") << "9223372036854775807" << true;
    QTest::newRow("min") << "-9223372036854775808" << true;
    QTest::newRow("overflow") << "9223372036854775808" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign-only") << "-" << false;
    QTest::newRow("decimal") << "1.5" << false;
    QTest::newRow("letters") << "12a" << false;
    // Leading blanks are not trimmed, so " 12" fails.
    QTest::newRow("blank") << " 12" << false;
}

void TstTextRoutines::isInteger()
{
    QFETCH(QString, s);
    QTEST(IsInteger(s), "result");
}

void TstTextRoutines::formatTel_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // The default area goes in front only when the digits carry none of their own. A Seoul "02"
    // number keeps its own area even when another default is given.
    QTest::newRow("home-without-area") << "031" << "5557788" << "031-555-7788";
    QTest::newRow("seoul-own-area") << "031" << "0298765432" << "02-9876-5432";
    QTest::newRow("mobile") << "" << "01098765432" << "010-9876-5432";
    // Six digits are too few to form a number, so the result is empty.
    QTest::newRow("too-short") << "031" << "987654" << "";
    QTest::newRow("separators-dropped") << "" << "(031) 555.7788" << "031-555-7788";
    QTest::newRow("no-area-no-default") << "" << "5557788" << "555-7788";
    // "0130" is taken as a four-digit prefix.
    QTest::newRow("0130") << "" << "01301234567" << "0130-123-4567";
}

void TstTextRoutines::formatTel()
{
    QFETCH(QString, area);
    QFETCH(QString, text);
    QTEST(Phone::FormatTel(area, text), "result");
}

void TstTextRoutines::splitTel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("last");
    // ok is false when the middle part has 2 or 5 digits, but the parts are still filled. Input
    // too short to split leaves all three parts empty.
    QTest::newRow("seoul-4") << "02-9876-5432" << true << "02" << "9876" << "5432";
    QTest::newRow("mobile-bare") << "01098765432" << true << "010" << "9876" << "5432";
    QTest::newRow("regional-3") << "031-555-7788" << true << "031" << "555" << "7788";
    QTest::newRow("no-area") << "555-7788" << true << "" << "555" << "7788";
    QTest::newRow("middle-2") << "031-55-7788" << false << "031" << "55" << "7788";
    QTest::newRow("middle-5") << "010-12345-6789" << false << "010" << "12345" << "6789";
    QTest::newRow("too-short") << "55-7788" << false << "" << "" << "";
    QTest::newRow("empty") << "" << false << "" << "" << "";
}

void TstTextRoutines::splitTel()
{
    QFETCH(QString, text);
    const Phone::TelParts p = Phone::SplitTel(text);
    QTEST(p.ok, "ok");
    QTEST(p.area, "area");
    QTEST(p.middle, "middle");
    QTEST(p.last, "last");
}

void TstTextRoutines::liveLayout_data()
{
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("laid");
    // Layout follows the digit count. A local number is split 3+rest up to 7 digits and 4+4 at 8,
    // and at 9 it is left bare. "02" and mobile prefixes get their own group first. Seoul stops at
    // 11 digits and mobile at 12, where the digits are returned unformatted.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("local-3") << "555" << "555";
    QTest::newRow("local-4") << "5557" << "555-7";
    QTest::newRow("local-7") << "5557788" << "555-7788";
    QTest::newRow("local-8") << "55577889" << "5557-7889";
    QTest::newRow("local-9") << "555778899" << "555778899";
    QTest::newRow("seoul-2") << "02" << "02";
    QTest::newRow("seoul-3") << "025" << "02-5";
    QTest::newRow("seoul-5") << "02555" << "02-555";
    QTest::newRow("seoul-6") << "025557" << "02-555-7";
    QTest::newRow("seoul-9") << "025557788" << "02-555-7788";
    QTest::newRow("seoul-10") << "0255577889" << "02-5557-7889";
    QTest::newRow("seoul-11") << "02555778899" << "02555778899";
    QTest::newRow("mobile-3") << "010" << "010";
    QTest::newRow("mobile-4") << "0109" << "010-9";
    QTest::newRow("mobile-6") << "010987" << "010-987";
    QTest::newRow("mobile-7") << "0109876" << "010-987-6";
    QTest::newRow("mobile-10") << "0109876543" << "010-987-6543";
    QTest::newRow("mobile-11") << "01098765432" << "010-9876-5432";
    QTest::newRow("mobile-12") << "010987654321" << "010987654321";
}

void TstTextRoutines::liveLayout()
{
    QFETCH(QString, bare);
    QTEST(Phone::liveLayout(bare), "laid");
}

void TstTextRoutines::refused()
{
    // Punctuation and Latin letters are refused. Digits, the space, a Hangul syllable and a jamo
    // are allowed. The message names the failing character.
    for (const QChar ch : QStringLiteral("-()./,+*#aZ~`@[_{"))
        QVERIFY2(Phone::refusedInEdit(ch), qPrintable(QString(ch)));
    for (const QChar ch : QStringLiteral("0 9가ㄱ"))
        QVERIFY2(!Phone::refusedInEdit(ch), qPrintable(QString(ch)));
}

QTEST_MAIN(TstTextRoutines)
#include "tst_textroutines.moc"
