#pragma once

#include <QString>
#include <optional>

// Where Corvane's files live. The program directory is the executable's folder, or
// CORVANE_HOME when that is set (tests and portable installs). Every other folder derives
// from it or from the data directory named in Corvane.ini.
namespace Paths {

QString programDir();                 // with a trailing '/'
void setProgramDir(const QString &dir); // overrides CORVANE_HOME and the executable's folder

QString settingsFile();               // programDir + "Corvane.ini"
QString saleInfoFile();               // programDir + "SaleInfo.ini"
QString defaultDataDir();             // programDir + "Data"
QString defaultBackupDir();           // programDir + "Backup"
QString picFile(const QString &name); // programDir + "pic/" + name

// The data directory of [Quorda] PATH= in Corvane.ini. The entry is created with the default
// when missing and never overwritten; a section or key named like Quorda / PATH in another
// case or with blanks around it counts as the entry.
QString dataDir();
// The entry's text as written, backslashes and all; none without a Quorda section.
std::optional<QString> dataDirEntry();
// Either separator; a relative entry lies below the program directory, not the working one.
QString resolveDataDir(const QString &entry);
QString ensureDataDirEntry();

QString databaseFile();               // dataDir + "/corvane.sqlite"

// The photo ("Images") and voice-prompt ("sound") folders lie beside the data directory whatever
// its name ("…/Data" gives "…/Images"), so photos never mix with the tables and the prompt
// download, which empties its folder, never touches the data directory.
QString imageDir();
QString soundDir();
QString besideDataDir(const QString &dataDir, const QString &name);

// The executable names of the two programs on this platform.
QString talvernExecutable();
QString utilityExecutable();

} // namespace Paths
