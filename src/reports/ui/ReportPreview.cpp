/*
 * Shows a banded report in a print preview, unless a handler set through setHandler takes the
 * report instead. The preview prints on full-page A4 portrait with zero margins and renders the
 * report on every repaint.
 */
#include "ReportPreview.h"

#include "core/ui/ScreenFit.h"
#include "reports/BandedReport.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ReportPreview {

namespace {
Handler &handler()
{
    // Lives for the whole program and starts empty, so the preview window is the default.
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h) { handler() = std::move(h); }

void exec(QWidget *parent, const BandedReport &report, const QString &title)
{
    // An empty std::function tests false, so clearing the handler brings the preview back.
    if (handler()) {
        handler()(parent, report, title);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(title);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(title);
    // The captured report reference is used only while dlg.exec runs inside this call.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&report](QPrinter *p) { report.render(p); });
    ScreenFit::place(&dlg, QSize(900, 1000));
    dlg.exec();
}

} // namespace ReportPreview
