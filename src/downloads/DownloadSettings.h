#pragma once

#include <QString>
#include <QUrl>

// Where the download and update server lives: the key [Download] Server= of the program's INI
// file (Corvane.ini, talvern.ini), e.g. "https://downloads.example.org" or
// "http://192.168.0.10:8080". Paths like "/upfile/Talvern.exe" are joined to it.
namespace DownloadSettings {

// Empty with *error set when the key is missing, empty or not an http(s) address.
QUrl serverUrl(const QString &iniPath, QString *error = nullptr);
// The server address joined with path ("/help/corvane.chm"); empty with *error as above.
QUrl fileUrl(const QString &iniPath, const QString &path, QString *error = nullptr);
// The same join for a known server address.
QUrl join(const QUrl &server, const QString &path);

QString notConfiguredText();

} // namespace DownloadSettings
