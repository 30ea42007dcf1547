#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Recipient lists from files, for the group screen's imports.
namespace ListImport {

// One recipient of a text file.
struct Person
{
    QString name;
    QString phone;
    bool operator==(const Person &o) const { return name == o.name && phone == o.phone; }
};

// "성명:전화번호;" per line: the name before the first ":", the rest after it with one trailing
// ";" removed; lines without ":" are skipped. Empty text on success, else a Korean reason.
QString readText(const QString &path, QList<Person> &people);
QList<Person> parseText(const QString &text);

// The first worksheet of an .xls (BIFF) or .xlsx workbook as texts, row by row; numbers
// without needless decimals. Empty text on success, else a Korean reason.
QString readSheet(const QString &path, QList<QStringList> &rows);
QString readXls(const QString &path, QList<QStringList> &rows);
QString readXlsx(const QString &path, QList<QStringList> &rows);

// .xls workbooks are read by talvern-xls beside the program, in a process of its own. Tests
// name the reader they built; timeoutMs bounds one read.
void setXlsReader(const QString &program, int timeoutMs = 120000);

constexpr int MaxRows = 1048576;

} // namespace ListImport
