#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the update server offers for one program: the version number and the files that make
// it up. Read from a small INI text (docs/updates.md); anything odd is refused, because the
// text arrives over the network and names files that will replace the running program.
struct UpdateFile {
    QString name;      // relative to the program directory, '/' between folders
    QString path;      // server path of the file
    QString signature; // server path of its detached signature
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

struct UpdateInfo {
    int version = 0;
    QList<UpdateFile> files;

    enum class Status { Ok, Malformed, Outside, NotNewer };
    struct Parsed;
    // runningVersion: the version of the program asking; only a greater number is an update.
    static Parsed parse(const QByteArray &text, int runningVersion);

    // Empty when name stays inside the program directory, else why not.
    static QString checkName(const QString &name);
    // The server path of an info file: "/update/" + the program's name, lower case, ".inf".
    static QString infoPath(const QString &program);
};

struct UpdateInfo::Parsed {
    Status status = Status::Malformed;
    UpdateInfo info;
    QString error; // Korean, for the user; empty when Ok
    bool ok() const { return status == Status::Ok; }
};
