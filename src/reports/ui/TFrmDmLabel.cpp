#include "TFrmDmLabel.h"

#include "core/ui/ScreenFit.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

void keepPainting(QProgressBar *bar, int done, int total)
{
    bar->setMaximum(qMax(1, total));
    bar->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void showPreview(TFrmDmLabel *owner, const QList<LabelRow> &)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(owner->windowTitle());
    QPrintPreviewDialog dlg(&printer, owner);
    dlg.setWindowTitle(owner->windowTitle());
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, owner, &TFrmDmLabel::paint);
    ScreenFit::place(&dlg, QSize(900, 1000));
    dlg.exec();
}

} // namespace

TFrmDmLabel::Preview TFrmDmLabel::preview = showPreview;

TFrmDmLabel::TFrmDmLabel(const QList<QSqlRecord> &mailing, QWidget *parent) : QDialog(parent), m_mailing(mailing)
{
    setObjectName(QStringLiteral("FrmDmLabel"));
    setWindowTitle(QStringLiteral("DM 라벨 출력"));
    edtSpace = new QSpinBox(this);
    edtSpace->setRange(0, 9999);
    edtSpace->setValue(0);
    pbRows = new QProgressBar(this);
    pbPages = new QProgressBar(this);
    for (QProgressBar *bar : {pbRows, pbPages}) {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnPrint->setDefault(true);
    btnClose->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("라벨 공란수"), edtSpace);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(pbRows);
    lay->addWidget(pbPages);
    lay->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmDmLabel::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edtSpace->setFocus();
    edtSpace->selectAll();
}

bool TFrmDmLabel::open(QWidget *parent, const QList<QSqlRecord> &mailing)
{
    if (mailing.isEmpty())
        return false;
    TFrmDmLabel dlg(mailing, parent);
    dlg.exec();
    return true;
}

void TFrmDmLabel::btnPrintClick()
{
    edtSpace->interpretText();
    pbPages->setValue(0);
    m_rows = AddressLabels::rows(m_mailing, edtSpace->value(),
                                 [this](int done, int total) { keepPainting(pbRows, done, total); });
    if (preview)
        preview(this, m_rows);
}

void TFrmDmLabel::paint(QPagedPaintDevice *device)
{
    AddressLabels::render(device, m_rows, [this](int done, int total) { keepPainting(pbPages, done, total); });
}

void TFrmDmLabel::done(int r)
{
    m_rows.clear();
    QDialog::done(r);
}
