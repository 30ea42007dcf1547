#pragma once

#include <QString>

// Small probes and routines of the running environment.
namespace Environment {

// "버전 : 3.3.0  빌드 : 15"
QString versionText(int major, int minor, int release, int build);
QString versionText(); // of this build

// The update choice in [UPDATE] AUTO: 1 check at start, 0 do not, -1 not asked yet.
int askUpdateChoice();      // asks, writes 1 or 0 and returns it
int readUpdateChoice();     // asks when not yet asked; after No the result stays -1
void writeUpdateChoice(int choice);
bool checkForUpdatesNow();  // connected and the read choice is 1

// Whether the computer has a usable network connection to the outside.
bool internetConnected();

// Copies dir/fileName into dir/backup/, replacing an older copy.
bool keepCopy(const QString &dir, const QString &fileName);

} // namespace Environment
