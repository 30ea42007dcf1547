#pragma once

#include "reports/AddressLabels.h"

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <functional>

class QProgressBar;
class QPushButton;
class QSpinBox;

// "DM 라벨 출력": address labels for the rows of a mailing list, with blank places to skip
// the used labels of a partly used sheet.
class TFrmDmLabel : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDmLabel(const QList<QSqlRecord> &mailing, QWidget *parent = nullptr);

    // Runs the dialog on the mailing rows; nothing happens (false) when there are none.
    static bool open(QWidget *parent, const QList<QSqlRecord> &mailing);

    // Shows the labels; the print preview unless replaced (tests write a PDF instead).
    using Preview = std::function<void(TFrmDmLabel *owner, const QList<LabelRow> &rows)>;
    static Preview preview;

    QSpinBox *edtSpace;
    QProgressBar *pbRows;
    QProgressBar *pbPages;
    QPushButton *btnPrint;
    QPushButton *btnClose;

    void btnPrintClick();
    // Draws the labels on a preview's printer, moving the sheet progress bar.
    void paint(QPagedPaintDevice *device);
    const QList<LabelRow> &labels() const { return m_rows; }

protected:
    void done(int r) override;

private:
    QList<QSqlRecord> m_mailing;
    QList<LabelRow> m_rows;
};
