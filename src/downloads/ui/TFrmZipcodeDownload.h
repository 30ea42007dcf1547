#pragma once

#include "TFrmDownloadBase.h"

#include <QList>
#include <QPair>
#include <functional>

class QListWidget;
class QTabWidget;

// "우편번호 다운로드": one region's road-name postal codes. The archive lands in the program
// directory, the importer loads it, and it is deleted after success.
class TFrmZipcodeDownload : public TFrmDownloadBase
{
    Q_OBJECT
public:
    explicit TFrmZipcodeDownload(QWidget *parent = nullptr);

    // Region name and its archive's file name, in the list's order.
    static QList<QPair<QString, QString>> regions();

    // Loads an archive; empty when done, else the reason. Installed by the main program
    // (the store is its business, not this dialog's).
    using Importer = std::function<QString(const QString &archive)>;
    static void setImporter(Importer importer);

    QTabWidget *PageControl = nullptr;
    QListWidget *lstSido = nullptr; // "시도선택"

protected:
    void btnStartClick() override;
};
