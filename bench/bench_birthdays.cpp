// Timings of the lunar calendar: every day of the range converted both ways, and this year's
// birthdays of a 50,000-member club. One figure per line.
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "members/BirthdayRefresh.h"
#include "members/TSolarLunar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

static void fillClub(Database &db, int members)
{
    Transaction tx(db);
    QSqlQuery q(db.handle());
    q.prepare("INSERT INTO Gomast (Gono, Name, BirthDay, bEm) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < members; ++i) {
        const QDate born = QDate(1940, 1, 1).addDays((i * 7919) % 25000);
        q.addBindValue(QString::number(i + 1).rightJustified(5, '0'));
        q.addBindValue(QStringLiteral("회원%1").arg(i));
        // Lunar days up to 29 so that every birthday exists in every year.
        q.addBindValue(QStringLiteral("%1-%2-%3").arg(born.year()).arg(born.month(), 2, 10, QChar('0'))
                           .arg(qMin(born.day(), 29), 2, 10, QChar('0')));
        q.addBindValue(i % 3 == 0 ? QStringLiteral("양") : QStringLiteral("음"));
        q.exec();
    }
    tx.commit();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer t;

    t.start();
    qint64 checksum = 0;
    for (QDate d = TSolarLunar::firstSolarDay(); d <= TSolarLunar::lastSolarDay(); d = d.addDays(1)) {
        TSolarLunar::Lunar l;
        QDate back;
        TSolarLunar::solarToLunar(d, l);
        TSolarLunar::lunarToSolar(l.year, l.month, l.day, l.leap, back);
        checksum += back.day();
    }
    std::printf("lunar_every_day_both_ways_ms %lld\n", static_cast<long long>(t.elapsed()));

    TestHome home;
    ScriptedPrompter p;
    fillClub(home.db(), 50000);
    t.restart();
    BirthdayRefresh::run(home.db(), QDate(2024, 6, 1));
    std::printf("birthday_refresh_50000_members_ms %lld\n", static_cast<long long>(t.elapsed()));
    return checksum > 0 ? 0 : 1;
}
