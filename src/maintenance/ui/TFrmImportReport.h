#pragma once

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

// The report of an import of older table files, read-only, kept as a text file on request.
// Shown after "기존 자료 가져오기" and after a restore that imported such files.
class TFrmImportReport : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmImportReport(const QString &report, QWidget *parent = nullptr);

    QPlainTextEdit *memReport;
    QPushButton *btnSave;
    QPushButton *btnClose;

    // Asks where to save; an empty name cancels. The save dialog unless replaced.
    std::function<QString(const QString &suggested)> chooseFile;

    void btnSaveClick();

    // Opens the report over `owner` without blocking it; the window deletes itself when closed.
    static TFrmImportReport *showOver(const QString &report, QWidget *owner);
};
