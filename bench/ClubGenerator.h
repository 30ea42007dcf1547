#pragma once

#include <QString>

// A synthetic club of a chosen size, written through the table store so every screen and
// rule can work on it. scale 1.0 is a large club of ten years' standing.
struct ClubSize {
    int members = 50000;
    int visits = 2000000;
    int registrations = 200000;
    int ledgerRows = 500000; // goods sales, payments and coupons
    int lockers = 1620;
    int cashEntries = 100000;

    static ClubSize scaled(double scale);
    QString key() const; // names the cached club
};

namespace ClubGenerator {
// Creates programDir/Data/corvane.sqlite (and Corvane.ini) filled with the club.
bool generate(const QString &programDir, const ClubSize &size, QString *error);
} // namespace ClubGenerator
