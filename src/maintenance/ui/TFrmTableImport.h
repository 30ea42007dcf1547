#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

class Database;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// "기존 자료 가져오기": builds the club from a folder of older table files (.DB), only while the
// club holds nothing yet; the report follows in its own window.
class TFrmTableImport : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTableImport(Database &db, QWidget *parent = nullptr);

    QLineEdit *edtFolder;
    QPushButton *btnBrowse;
    QTreeWidget *lvTables; // one row per table file, with its progress bar
    QPushButton *btnImport;
    QPushButton *btnClose;
    QLabel *StatusBar;

    // Picks the folder; an empty name cancels. The folder dialog unless replaced.
    std::function<QString()> chooseFolder;

    void btnBrowseClick();
    void btnImportClick();
    QProgressBar *bar(const QString &table) const; // by base name, any letter case

private:
    void listTables();
    void setStatus(const QString &text);
    void follow(const QString &table, int done, int total);

    Database &m_db;
    QHash<QString, QProgressBar *> m_bars; // lower-case base name
};
