#pragma once

#include <QList>
#include <QString>

// The entries of a written ZIP archive with their sizes, for the lists of the backup dialogs.
struct ArchiveEntry {
    QString name;
    qint64 compressed = 0;
    qint64 size = 0;
};

// Empty when the archive cannot be opened.
QList<ArchiveEntry> archiveContents(const QString &archive);
