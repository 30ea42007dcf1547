/*
 * Checks TSolarLunar conversions across its table, from solar 1881-01-30 to 2051-02-10, along with
 * the exact error texts, the stateful converter object and Birthday::thisYear. The static
 * solarToLunar and lunarToSolar return false and fill an optional error string. The object instead
 * shows each error once through the prompter, empties the opposite date and emits OnChange only on
 * success. Clock::setFixed gives the object a known starting day and is cleared at the end of
 * converterObject.
 */
#include "ScriptedPrompter.h"
#include "core/Clock.h"
#include "members/Birthday.h"
#include "members/TSolarLunar.h"

#include <QSignalSpy>
#include <QTest>

// Solar <-> lunar conversion over the whole table, and this year's birthday.
class TstSolarLunar : public QObject
{
    Q_OBJECT
private slots:
    void knownDates_data();
    void knownDates();
    void rangeEnds();
    void leapMonths();
    void lunarErrors_data();
    void lunarErrors();
    void roundTripEveryDay();
    void converterObject();
    void birthdays_data();
    void birthdays();
};

// Renders YYYY-MM-DD with a trailing L for a leap month, so one string comparison covers all four
// fields.
static QString lunarText(const TSolarLunar::Lunar &l)
{
    return QString::asprintf("%04d-%02d-%02d", l.year, l.month, l.day) + (l.leap ? "L" : "");
}

void TstSolarLunar::knownDates_data()
{
    // Seollal and Chuseok as the Korean calendar has them; "L" marks the leap month.
    QTest::addColumn<QDate>("solar");
    QTest::addColumn<QString>("lunar");
    // The range ends map to the table's bounds: the first solar day is lunar 1881-01-01 and the
    // last is lunar 2050-12-29.
    QTest::newRow("first-day") << QDate(1881, 1, 30) << "1881-01-01";
    QTest::newRow("seollal-1970") << QDate(1970, 2, 6) << "1970-01-01";
    QTest::newRow("seollal-1990") << QDate(1990, 1, 27) << "1990-01-01";
    QTest::newRow("seollal-2000") << QDate(2000, 2, 5) << "2000-01-01";
    QTest::newRow("seollal-2015") << QDate(2015, 2, 19) << "2015-01-01";
    QTest::newRow("chuseok-2015") << QDate(2015, 9, 27) << "2015-08-15";
    QTest::newRow("seollal-2020") << QDate(2020, 1, 25) << "2020-01-01";
    QTest::newRow("leap4-2020") << QDate(2020, 5, 23) << "2020-04-01L";
    QTest::newRow("chuseok-2020") << QDate(2020, 10, 1) << "2020-08-15";
    QTest::newRow("seollal-2023") << QDate(2023, 1, 22) << "2023-01-01";
    QTest::newRow("leap2-2023") << QDate(2023, 3, 22) << "2023-02-01L";
    QTest::newRow("seollal-2024-no-leap-year") << QDate(2024, 2, 10) << "2024-01-01";
    QTest::newRow("chuseok-2024") << QDate(2024, 9, 17) << "2024-08-15";
    QTest::newRow("seollal-2025") << QDate(2025, 1, 29) << "2025-01-01";
    QTest::newRow("last-day") << QDate(2051, 2, 10) << "2050-12-29";
}

void TstSolarLunar::knownDates()
{
    QFETCH(QDate, solar);
    QFETCH(QString, lunar);
    TSolarLunar::Lunar l;
    // Each row is checked both ways: solar to lunar, then back to the same solar date.
    QVERIFY(TSolarLunar::solarToLunar(solar, l));
    QCOMPARE(lunarText(l), lunar);
    QDate back;
    QVERIFY(TSolarLunar::lunarToSolar(l.year, l.month, l.day, l.leap, back));
    QCOMPARE(back, solar);
}

void TstSolarLunar::rangeEnds()
{
    QString error;
    TSolarLunar::Lunar l;
    QVERIFY(!TSolarLunar::solarToLunar(QDate(1881, 1, 29), l, &error));
    QCOMPARE(error, QString("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다."));
    error.clear();
    QVERIFY(!TSolarLunar::solarToLunar(QDate(2051, 2, 11), l, &error));
    QCOMPARE(error, QString("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다."));

    QDate s;
    QVERIFY(!TSolarLunar::lunarToSolar(1880, 12, 1, false, s, &error));
    QCOMPARE(error, QString("음력의 입력범위는 1881년 ~ 2050년 입니다."));
    QVERIFY(!TSolarLunar::lunarToSolar(2051, 1, 1, false, s, &error));
    QCOMPARE(error, QString("음력의 입력범위는 1881년 ~ 2050년 입니다."));
    // The last lunar month of the range has 29 days, so day 30 gives the day-limit message instead
    // of the range message.
    QVERIFY(!TSolarLunar::lunarToSolar(2050, 12, 30, false, s, &error));
    QCOMPARE(error, QString("2050-12월은 29일 까지 입니다."));
    // Both anchors and the total agree with the table's year lengths.
    int days = 0;
    for (int y = 1881; y <= 1965; ++y)
        days += TSolarLunar::lunarYearLength(y);
    QCOMPARE(QDate(1881, 1, 30).addDays(days), QDate(1966, 1, 22));
    for (int y = 1966; y <= 2050; ++y)
        days += TSolarLunar::lunarYearLength(y);
    // The sum covers every lunar day through 2050-12-29. Adding it to the start lands on the day
    // after the last, hence the - 1.
    QCOMPARE(QDate(1881, 1, 30).addDays(days - 1), QDate(2051, 2, 10));
}

void TstSolarLunar::leapMonths()
{
    QDate plain, leap;
    // 1984: a 29-day leap month follows month 10.
    QVERIFY(TSolarLunar::lunarToSolar(1984, 10, 15, false, plain));
    QVERIFY(TSolarLunar::lunarToSolar(1984, 10, 15, true, leap));
    QCOMPARE(plain, QDate(1984, 11, 7));
    QCOMPARE(leap, QDate(1984, 12, 7));
    TSolarLunar::Lunar l;
    QVERIFY(TSolarLunar::solarToLunar(plain, l));
    // Plain 10-15 falls on 1984-11-07 and leap 10-15 on 1984-12-07, 30 days apart. So plain month
    // 10 must be reported as large.
    QCOMPARE(plain.daysTo(leap), l.large ? 30 : 29);
    QVERIFY(TSolarLunar::solarToLunar(leap, l));
    QCOMPARE(lunarText(l), QString("1984-10-15L"));

    // 2012: the leap month after month 3 has 30 days.
    QVERIFY(TSolarLunar::lunarToSolar(2012, 3, 30, true, leap));
    QCOMPARE(leap, QDate(2012, 5, 20));
    QVERIFY(TSolarLunar::solarToLunar(leap, l));
    QCOMPARE(lunarText(l), QString("2012-03-30L"));
    QVERIFY(l.large);
    // Day 30 of leap month 3 exists in 2012, and the very next day is plain 04-01.
    QVERIFY(TSolarLunar::solarToLunar(leap.addDays(1), l));
    QCOMPARE(lunarText(l), QString("2012-04-01"));
}

void TstSolarLunar::lunarErrors_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("error");
    QTest::newRow("2019-02-30") << 2019 << 2 << 30 << false << "2019-2월은 29일 까지 입니다.";
    // A leap flag on a month without a leap month gets its own message, apart from the day limit.
    QTest::newRow("no-leap-year") << 2024 << 1 << 1 << true << "2024-1월은 윤달이 없습니다";
    QTest::newRow("leap-other-month") << 1984 << 9 << 1 << true << "1984-9월은 윤달이 없습니다";
    QTest::newRow("leap-1984-30") << 1984 << 10 << 30 << true << "1984-10월은 29일 까지 입니다.";
    // A month outside 1 to 12 gives the general invalid-date message.
    QTest::newRow("month-13") << 2000 << 13 << 1 << false << "입력된 날자가 올바르지 않습니다.";
}

void TstSolarLunar::lunarErrors()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    QDate s;
    QString error;
    QVERIFY(!TSolarLunar::lunarToSolar(year, month, day, leap, s, &error));
    QTEST(error, "error");
}

void TstSolarLunar::roundTripEveryDay()
{
    // Every day of the range: back and forth agree, and the lunar days run on one by one,
    // a month ending on day 29 or 30 as LargeMonthBool says, leap flags only in leap months.
    const QDate first = TSolarLunar::firstSolarDay(), last = TSolarLunar::lastSolarDay();
    QCOMPARE(first, QDate(1881, 1, 30));
    QCOMPARE(last, QDate(2051, 2, 10));
    TSolarLunar::Lunar prev;
    int days = 0, leapDays = 0, yearsWithLeap = 0;
    // Walks all 62103 days, checking each one both ways and against the day before it.
    for (QDate d = first; d <= last; d = d.addDays(1), ++days) {
        TSolarLunar::Lunar l;
        QString error;
        if (!TSolarLunar::solarToLunar(d, l, &error))
            QFAIL(qPrintable(d.toString(Qt::ISODate) + " " + error));
        QDate back;
        if (!TSolarLunar::lunarToSolar(l.year, l.month, l.day, l.leap, back, &error) || back != d)
            QFAIL(qPrintable(d.toString(Qt::ISODate) + " -> " + lunarText(l) + " -> " + back.toString(Qt::ISODate) + error));
        if (d == first) {
            QCOMPARE(lunarText(l), QString("1881-01-01"));
        } else if (l.day != 1) {
            if (l.year != prev.year || l.month != prev.month || l.leap != prev.leap || l.day != prev.day + 1)
                QFAIL(qPrintable(d.toString(Qt::ISODate) + " " + lunarText(prev) + " -> " + lunarText(l)));
        } else {
            // A month ends after day 30 when the previous day says large, and after day 29
            // otherwise.
            QCOMPARE(prev.day, prev.large ? 30 : 29);
            // Only the end of plain month 12 starts a new year. Month m is followed either by leap
            // m or by month m + 1.
            const bool nextYear = prev.month == 12 && !prev.leap;
            QCOMPARE(l.year, nextYear ? prev.year + 1 : prev.year);
            if (nextYear)
                QCOMPARE(l.month, 1);
            else if (l.leap)
                QCOMPARE(l.month, prev.month); // the leap month repeats the month before it
            else
                QCOMPARE(l.month, prev.month + 1);
            // A leap month never directly follows another leap month.
            QVERIFY(!(l.leap && prev.leap));
            if (l.leap)
                ++yearsWithLeap;
        }
        if (l.leap)
            ++leapDays;
        prev = l;
    }
    QCOMPARE(days, 62103);
    QCOMPARE(prev.year, 2050);
    // 63 leap months in 1881-2050, as the table's letters count them.
    QCOMPARE(yearsWithLeap, 63);
    // With the bounds strict, the 63 leap months total neither 63 x 29 = 1827 nor 63 x 30 = 1890
    // days, so both month lengths occur among them.
    QVERIFY(leapDays > 63 * 29 && leapDays < 63 * 30);
}

void TstSolarLunar::converterObject()
{
    ScriptedPrompter p;
    // Fixes the clock so the new object starts on 2024-02-10, lunar new year of a year without a
    // leap month.
    Clock::setFixed(QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    TSolarLunar sl;
    QCOMPARE(sl.SolarDate(), QString("2024-02-10"));
    QCOMPARE(sl.LunarDate(), QString("2024-01-01"));
    QVERIFY(!sl.IntercalaryMoon()); // a year without a leap month
    QCOMPARE(sl.WeekDayStr(), QString("토요일"));
    // Counts OnChange emissions. It must rise only on successful conversions.
    QSignalSpy changed(&sl, &TSolarLunar::OnChange);

    sl.setSolarDate("1984-12-07");
    QCOMPARE(sl.LunarDate(), QString("1984-10-15"));
    // LunarDate carries no L: the leap month shows only through IntercalaryMoon.
    QVERIFY(sl.IntercalaryMoon());
    QVERIFY(!sl.LargeMonthBool());
    QCOMPARE(sl.WeekDayStr(), QString("금요일"));
    QCOMPARE(changed.count(), 1);

    // Clearing the leap flag reconverts the lunar date one month earlier.
    sl.setIntercalaryMoon(false);
    QCOMPARE(sl.SolarDate(), QString("1984-11-07"));
    QVERIFY(!sl.IntercalaryMoon());
    QCOMPARE(changed.count(), 2);

    sl.setLunarDate("2012-03-30");
    // Plain 03-30 of 2012 is solar 04-20, 30 days before leap 03-30 on 05-20, so month 3 is large.
    QCOMPARE(sl.SolarDate(), QString("2012-04-20"));
    QCOMPARE(sl.LunarDate(), QString("2012-03-30"));
    QVERIFY(sl.LargeMonthBool());
    QCOMPARE(changed.count(), 3);
    QVERIFY(p.shown.isEmpty());

    // Errors: shown once, the opposite date emptied, no change signal.
    sl.setLunarDate("2019-02-30");
    QCOMPARE(sl.SolarDate(), QString());
    QCOMPARE(p.last(), QString("2019-2월은 29일 까지 입니다."));
    QCOMPARE(p.kinds.last(), Prompter::Kind::Error);
    sl.setSolarDate("2051-02-11");
    QCOMPARE(sl.LunarDate(), QString());
    QCOMPARE(p.last(), QString("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다."));
    sl.setSolarDate("2023-02-30");
    // The text has 10 characters but is no real date, so the general invalid-date message appears.
    QCOMPARE(p.last(), QString("입력된 날자가 올바르지 않습니다."));
    // Three errors give three messages, and the change count stays at 3.
    QCOMPARE(p.shown.size(), 3);
    QCOMPARE(changed.count(), 3);

    // A text that is not 10 characters only empties the other side.
    sl.setSolarDate("2024-2-10");
    QCOMPARE(sl.LunarDate(), QString());
    QCOMPARE(p.shown.size(), 3);
    // Clears the fixed clock again, so later code sees the real time.
    Clock::setFixed({});
}

void TstSolarLunar::birthdays_data()
{
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<QString>("em");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("yBirthDay");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("nai");
    // em is "양" for a solar birthday and "음" for a lunar one. nai is today's year minus the birth
    // year plus one: 2015 - 1975 + 1 = 41.
    QTest::newRow("solar") << "1975-07-04" << "양" << QDate(2015, 3, 1) << true << false << "2015-07-04" << "" << 41;
    // February 29 in a common year is kept as the text 2023-02-29 even though no such date exists.
    QTest::newRow("solar-feb29-common-year") << "1980-02-29" << "양" << QDate(2023, 5, 1) << true << false << "2023-02-29" << "" << 44;
    QTest::newRow("lunar") << "1990-08-15" << "음" << QDate(2024, 1, 5) << true << false << "2024-09-17" << "" << 35;
    // Lunar 2023-12-20 is solar 2024-01-30: the previous lunar year's 12-20 lies in 2023.
    QTest::newRow("lunar-december-previous-year") << "1970-12-20" << "음" << QDate(2023, 6, 1) << true << false << "2023-01-11" << "" << 54;
    // Lunar month 4 of 2019 has only 29 days. There is no date, the error is set, and the result
    // still counts as valid with an age.
    QTest::newRow("lunar-30th-missing") << "1985-04-30" << "음" << QDate(2019, 6, 1) << true << false << "" << "2019-4월은 29일 까지 입니다." << 35;
    // A mark that is neither solar nor lunar sets keep and gives no date.
    QTest::newRow("other-mark-keeps") << "1985-02-03" << "" << QDate(2019, 6, 1) << true << true << "" << "" << 35;
    QTest::newRow("blanks-removed") << " 1985-02-03" << "양" << QDate(2019, 6, 1) << true << false << "2019-02-03" << "" << 35;
    // An impossible month or an empty text gives valid false and age 0.
    QTest::newRow("not-a-date") << "1985-13-03" << "양" << QDate(2019, 6, 1) << false << false << "" << "" << 0;
    QTest::newRow("empty") << "" << "음" << QDate(2019, 6, 1) << false << false << "" << "" << 0;
}

void TstSolarLunar::birthdays()
{
    QFETCH(QString, birthDay);
    QFETCH(QString, em);
    QFETCH(QDate, today);
    QFETCH(QString, error);
    ScriptedPrompter p;
    const Birthday::Result r = Birthday::thisYear(birthDay, em, today);
    QTEST(r.valid, "valid");
    QTEST(r.keep, "keep");
    QTEST(r.yBirthDay, "yBirthDay");
    QCOMPARE(r.error, error);
    QTEST(r.nai, "nai");
    // The error, when there is one, must have been shown through the prompter exactly once.
    QCOMPARE(p.shown, error.isEmpty() ? QStringList() : QStringList{error});
}

QTEST_MAIN(TstSolarLunar)
#include "tst_solarlunar.moc"
