#include "TSolarLunar.h"

#include "core/Clock.h"
#include "core/Prompter.h"

#include <array>

namespace {

// One entry per lunar year 1881..2050: year-length code, leap month letter ('A'+n: 29-day leap
// month after month n, lowercase: 30 days, blank: none), 12 month bits as three hex digits.
const char *const YearTable[170] = {
    "5H57A", "3 55B", "2 25D", "5F95B", "2 92B", "2 A95", "5ED95", "2 B4A", "3 B55",                 // 1881-1889
    "5C6D5", "3 55B", "5G277", "2 257", "2 52B", "4FAAA", "3 E95", "2 6AA", "5DBAA", "3 AB5",        // 1890-
    "5I4BD", "2 4AE", "3 A57", "4F54D", "2 D26", "3 D95", "5e655", "2 56A", "3 9AD", "5C55D",        // 1900-
    "2 4AE", "5GA5B", "2 A4D", "2 D25", "5FDA9", "3 B55", "2 56A", "5CADA", "3 95D", "5H4BB",        // 1910-
    "2 49B", "2 A4B", "5FB4B", "2 6A9", "2 AD4", "6EBB5", "2 2B6", "3 95B", "5C537", "2 497",        // 1920-
    "4G656", "2 E4A", "3 EA5", "5f6A9", "3 5B5", "2 2B6", "5d8AE", "2 92E", "5hC8D", "2 C95",        // 1930-
    "2 D4A", "5gD8A", "3 B69", "3 56D", "5e25B", "2 25D", "2 92D", "5CD2B", "2 A95", "5HD55",        // 1940-
    "2 B4A", "3 B55", "5f555", "3 4DB", "2 25B", "5d857", "2 52B", "5IA9B", "2 695", "2 6AA",        // 1950-
    "5GAEA", "3 AB5", "2 4B6", "5EAAE", "3 A57", "2 527", "4D726", "3 D95", "5H6B5", "2 56A",        // 1960-
    "3 9AD", "5F4DD", "2 4AE", "2 A4E", "5ED4D", "2 D25", "5ID59", "2 B54", "3 D6A", "5g95A",        // 1970-
    "3 95B", "2 49B", "5EA9B", "2 A4B", "5KB27", "2 6A5", "2 6D4", "6GB75", "2 2B6", "3 95B",        // 1980-
    "5F4B7", "2 497", "2 64B", "4D74A", "3 EA5", "5I6D9", "3 5AD", "2 2B6", "5F96E", "2 92E",        // 1990-
    "2 C96", "5EE95", "2 D4A", "3 DA5", "5C755", "2 56C", "6HABB", "2 25D", "2 92D", "5FCAB",        // 2000-
    "2 A95", "2 B4A", "5dB4A", "3 B55", "5J55D", "2 4BA", "3 A5B", "5F557", "2 52B", "2 A95",        // 2010-
    "5EB95", "2 6AA", "3 AD5", "5C6B5", "2 4B6", "5GA6E", "3 A57", "2 527", "4F6A6", "3 D93",        // 2020-
    "2 5AA", "5DB6A", "3 96D", "5L4AF", "2 4AE", "2 A4D", "5gD0D", "2 D25", "2 D52", "5FDD4",        // 2030-
    "3 B6A", "3 96D", "5C55B", "2 49B", "5HA57", "2 A4B", "2 B25", "5fB25", "2 6D4", "3 ADA",        // 2040-
    "5d8B6",                                                                                        // 2050
};

constexpr int FirstYear = 1881;
constexpr int LastYear = 2050;
// Day counts from 1899-12-30 (= 0), as the old date serials.
const QDate SerialZero(1899, 12, 30);
constexpr int FirstSerial = -6908;  // lunar 1881-01-01 = solar 1881-01-30
constexpr int LastSerial = 55194;   // last day of lunar 2050 = solar 2051-02-10
constexpr int MidYear = 1966;
constexpr int MidAnchor = 24128;    // lunar 1966-01-01 is serial 24129

struct Year {
    std::array<int, 13> months{}; // lengths in position order
    int count = 12;
    int leapAfter = 0;             // n: the leap month follows month n; 0 for none
    int length = 0;
};

Year decode(int year)
{
    const char *e = YearTable[year - FirstYear];
    Year y;
    const int bits = QByteArray(e + 2, 3).toInt(nullptr, 16);
    const char leap = e[1];
    int p = 0;
    for (int m = 1; m <= 12; ++m) {
        y.months[p++] = (bits & (1 << (12 - m))) ? 30 : 29;
        if (leap != ' ' && m == (leap | 0x20) - 'a') {
            y.leapAfter = m;
            y.months[p++] = (leap >= 'a') ? 30 : 29;
        }
    }
    y.count = p;
    for (int i = 0; i < p; ++i)
        y.length += y.months[i];
    return y;
}

const std::array<Year, LastYear - FirstYear + 1> &years()
{
    static const auto table = [] {
        std::array<Year, LastYear - FirstYear + 1> t;
        for (int y = FirstYear; y <= LastYear; ++y)
            t[y - FirstYear] = decode(y);
        return t;
    }();
    return table;
}

const Year &yearOf(int y) { return years()[y - FirstYear]; }

const QString WeekDays[7] = {QStringLiteral("일요일"), QStringLiteral("월요일"), QStringLiteral("화요일"),
                             QStringLiteral("수요일"), QStringLiteral("목요일"), QStringLiteral("금요일"),
                             QStringLiteral("토요일")};

QString dateText(int y, int m, int d)
{
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
}

// Year in characters 1-4, month in 6-7, day in 9-10; false when one is not a number.
bool parseDate(const QString &text, int &y, int &m, int &d)
{
    bool okY = false, okM = false, okD = false;
    y = text.mid(0, 4).toInt(&okY);
    m = text.mid(5, 2).toInt(&okM);
    d = text.mid(8, 2).toInt(&okD);
    return okY && okM && okD;
}

} // namespace

namespace LunarText {
QString noLeapMonth(int year, int month)
{
    return QStringLiteral("%1-%2월은 윤달이 없습니다").arg(year).arg(month);
}
QString monthLength(int year, int month, int days)
{
    return QStringLiteral("%1-%2월은 %3일 까지 입니다.").arg(year).arg(month).arg(days);
}
} // namespace LunarText

int TSolarLunar::lunarYearLength(int year)
{
    return (year < FirstYear || year > LastYear) ? 0 : yearOf(year).length;
}

QDate TSolarLunar::firstSolarDay() { return SerialZero.addDays(FirstSerial); }
QDate TSolarLunar::lastSolarDay() { return SerialZero.addDays(LastSerial); }

bool TSolarLunar::solarToLunar(const QDate &solar, Lunar &lunar, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!solar.isValid())
        return fail(LunarText::BadDate);
    const qint64 s = SerialZero.daysTo(solar);
    if (s < FirstSerial || s > LastSerial)
        return fail(LunarText::SolarRange);

    // Whole years from the nearer anchor, then months; r is the 1-based day in the year.
    int year = s < MidAnchor + 1 ? FirstYear : MidYear;
    qint64 r = s < MidAnchor + 1 ? s + 6909 : s - MidAnchor;
    while (r > yearOf(year).length) {
        r -= yearOf(year).length;
        ++year;
    }
    const Year &y = yearOf(year);
    int p = 0; // 0-based position
    while (r > y.months[p]) {
        r -= y.months[p];
        ++p;
    }
    lunar.year = year;
    lunar.day = int(r);
    lunar.large = y.months[p] == 30;
    // A year without a leap month has no leap position: month 1 is a regular month there.
    lunar.leap = y.leapAfter > 0 && p == y.leapAfter;
    lunar.month = (y.leapAfter > 0 && p >= y.leapAfter) ? p : p + 1;
    return true;
}

bool TSolarLunar::lunarToSolar(int year, int month, int day, bool leap, QDate &solar, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (year < FirstYear || year > LastYear)
        return fail(LunarText::LunarRange);
    if (month < 1 || month > 12 || day < 1)
        return fail(LunarText::BadDate);
    const Year &y = yearOf(year);
    if (leap && y.leapAfter != month)
        return fail(LunarText::noLeapMonth(year, month));
    // 0-based position of the month in the year's sequence.
    const int target = leap ? y.leapAfter : ((y.leapAfter > 0 && month > y.leapAfter) ? month : month - 1);
    if (day > y.months[target])
        return fail(LunarText::monthLength(year, month, y.months[target]));

    int first = year <= MidYear - 1 ? FirstYear : MidYear;
    qint64 serial = (year <= MidYear - 1 ? -6909 : MidAnchor) + day;
    for (int i = first; i < year; ++i)
        serial += yearOf(i).length;
    for (int p = 0; p < target; ++p)
        serial += y.months[p];
    solar = SerialZero.addDays(serial);
    return true;
}

TSolarLunar::TSolarLunar(QObject *parent)
    : QObject(parent)
{
    setSolarDate(dateText(Clock::today().year(), Clock::today().month(), Clock::today().day()));
}

void TSolarLunar::setSolarDate(const QString &date)
{
    if (date.size() != 10) {
        m_lunar.clear();
        return;
    }
    m_solar = date;
    int y = 0, m = 0, d = 0;
    QString error = LunarText::BadDate;
    Lunar lunar;
    const QDate solar = parseDate(date, y, m, d) ? QDate(y, m, d) : QDate();
    if (!solarToLunar(solar, lunar, &error)) {
        m_lunar.clear();
        Prompter::current().error(error);
        return;
    }
    m_lunar = dateText(lunar.year, lunar.month, lunar.day);
    m_leap = lunar.leap;
    m_large = lunar.large;
    m_weekDay = WeekDays[solar.dayOfWeek() % 7];
    emit OnChange();
}

void TSolarLunar::setLunarDate(const QString &date)
{
    if (date.size() != 10) {
        m_solar.clear();
        return;
    }
    m_lunar = date;
    int y = 0, m = 0, d = 0;
    QString error = LunarText::BadDate;
    QDate solar;
    if (!parseDate(date, y, m, d) || !lunarToSolar(y, m, d, m_leap, solar, &error)) {
        m_solar.clear();
        Prompter::current().error(error);
        return;
    }
    setSolarDate(dateText(solar.year(), solar.month(), solar.day()));
}

void TSolarLunar::setIntercalaryMoon(bool leap)
{
    m_leap = leap;
    setLunarDate(m_lunar);
}
