#pragma once

#include <QDialog>
#include <functional>

class Database;
class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// "자료 불러오기 ": puts a chosen backup archive in place of the current data on "불러오기".
class TFrmRestore : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRestore(Database &db, QWidget *parent = nullptr);

    QLabel *dspFilePath;
    QProgressBar *AbProgressBar1; // the safety archive being compressed
    QProgressBar *AbProgressBar2; // the safety archive being written
    QProgressBar *AbProgressBar3; // the chosen archive being unpacked
    QProgressBar *AbProgressBar4; // older table files of the archive being imported
    QTreeWidget *AbListView;
    QPushButton *btnOpen;
    QPushButton *btnQuit;
    QLabel *StatusBar;
    QLabel *lblNote;

    // Picks the archive; an empty name cancels. The file dialog unless replaced.
    std::function<QString()> chooseFile;
    // Backups and archives of older table files alike, named in either letter case.
    static const QString FileFilter;

    void btnOpenClick();

private:
    void setStatus(const QString &text);
    void showEntries(const QString &archive);

    Database &m_db;
    QFormLayout *m_form;
};
