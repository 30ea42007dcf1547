#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Program-wide values and routines of Talvern, shared by its two screens.
namespace TalvernEnv {

QString title();          // "메세지전송모듈", also the single-instance key
QString settingsFile();   // programDir + "talvern.ini"
QString tempFolder();     // the system's temporary folder with a trailing '/'
QString versionText();    // the same text Corvane shows, of this build
bool internetConnected();

// "0" without arguments, else the first one (arguments without the program name).
QString appParamFrom(const QStringList &arguments);

// Split at ';' only; blanks stay part of the fields, empty fields count.
QStringList splitFields(const QString &text);

// The automatic update check; empty until the updater installs one. Runs only when connected.
using UpdateCheck = std::function<void()>;
void setConnectionTest(std::function<bool()> test); // empty restores internetConnected()
void setUpdateCheck(UpdateCheck check);
bool runUpdateCheck(); // true when a check was started
// The updater's two moments: before an upgrade begins (the main object disarms its first
// screen) and after it started the new program (this one must end).
void setBeginUpgrade(std::function<void()> hook);
void beginUpgrade();
void setUpdateRestarted(bool restarted);
bool updateRestarted();

// Test aid: with TALVERN_REPORT naming a file, Talvern appends one line per visible step
// (screen shown, rows loaded, brought to front), so a test in another process can follow it.
void report(const QString &line);

} // namespace TalvernEnv
