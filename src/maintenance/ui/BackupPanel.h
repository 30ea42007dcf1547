#pragma once

#include "maintenance/Backup.h"

#include <QWidget>

class Database;
class QLabel;
class QProgressBar;
class QTreeWidget;

// What both backup dialogs show while an archive is written: where it goes, the two bars,
// the entries with their sizes and the red note about photos.
class BackupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit BackupPanel(const QString &pathCaption, QWidget *parent = nullptr);

    QLabel *dspSavePath;
    QProgressBar *AbProgressBar1; // compressing, fed by the archive writer
    QProgressBar *AbProgressBar2; // full once the archive stands under its name
    QTreeWidget *AbZipView;
    QLabel *note;

    // Writes the archive, keeping the window painting; the error is not shown here.
    Backup::Result run(Database &db, Backup::Options options);
};
