#pragma once

#include "ClubGenerator.h"

#include <QDir>
#include <QFile>
#include <QString>

// The small generated club the command-line tests work on: made once per test executable,
// copied afresh for each case that changes it.
namespace GeneratedClub {

inline bool make(const QString &dir, QString *error)
{
    if (!ClubGenerator::generate(dir, ClubSize::scaled(0.001), error))
        return false;
    QFile::remove(dir + QStringLiteral("/Corvane.ini")); // it names the folder it was made in
    return true;
}

inline QString copyInto(const QString &club, const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/Data"));
    QFile::copy(club + QStringLiteral("/Data/corvane.sqlite"), dir + QStringLiteral("/Data/corvane.sqlite"));
    return dir;
}

} // namespace GeneratedClub
