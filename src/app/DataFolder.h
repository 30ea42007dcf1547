#pragma once

#include <QString>

// The data folder named in Corvane.ini, checked before the start creates any table.
namespace DataFolder {

QString emptyFolderQuestion(const QString &dir);

// An existing entry that names a folder without data is more often a mistyped path or an
// unplugged drive than a new club, so an empty club is made there only after Yes. True when
// the start may go on: no entry yet (first start), data found, or Yes.
bool confirmUse();

} // namespace DataFolder
