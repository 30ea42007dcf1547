#pragma once

#include <QDate>
#include <QObject>
#include <QString>

// Converts between solar dates and the Korean lunar calendar for lunar years 1881 to 2050
// (solar 1881-01-30 to 2051-02-10). Dates are "YYYY-MM-DD" texts. A failed conversion shows
// its error through the Prompter and leaves the opposite date empty.
class TSolarLunar : public QObject
{
    Q_OBJECT
public:
    explicit TSolarLunar(QObject *parent = nullptr); // starts at today

    QString SolarDate() const { return m_solar; }
    QString LunarDate() const { return m_lunar; }
    bool IntercalaryMoon() const { return m_leap; }
    bool LargeMonthBool() const { return m_large; }
    QString WeekDayStr() const { return m_weekDay; }

    void setSolarDate(const QString &date);
    void setLunarDate(const QString &date);
    void setIntercalaryMoon(bool leap);

    // The conversions themselves, without state or messages. On failure they return false and
    // put the error text in *error.
    struct Lunar {
        int year = 0, month = 0, day = 0;
        bool leap = false;  // the leap month (윤달)
        bool large = false; // the month has 30 days
    };
    static bool solarToLunar(const QDate &solar, Lunar &lunar, QString *error = nullptr);
    static bool lunarToSolar(int year, int month, int day, bool leap, QDate &solar, QString *error = nullptr);

    // Length in days of lunar year 1881..2050; 0 outside.
    static int lunarYearLength(int year);
    static QDate firstSolarDay();  // 1881-01-30
    static QDate lastSolarDay();   // 2051-02-10

signals:
    void OnChange(); // after every successful solar-to-lunar conversion

private:
    QString m_solar;
    QString m_lunar;
    bool m_leap = false;
    bool m_large = false;
    QString m_weekDay;
};

namespace LunarText {
inline const QString BadDate = QStringLiteral("입력된 날자가 올바르지 않습니다.");
inline const QString SolarRange = QStringLiteral("양력의 입력범위는 1881-01-30 ~ 2051-02-10 입니다.");
inline const QString LunarRange = QStringLiteral("음력의 입력범위는 1881년 ~ 2050년 입니다.");
QString noLeapMonth(int year, int month);            // "Y-M월은 윤달이 없습니다"
QString monthLength(int year, int month, int days);  // "Y-M월은 N일 까지 입니다."
} // namespace LunarText
