#pragma once

#include <QString>
#include <functional>

class BandedReport;
class QWidget;

// Shows a banded report in a print preview on A4 portrait, from which it can be printed.
namespace ReportPreview {
void exec(QWidget *parent, const BandedReport &report, const QString &title);

// Tests put a handler in place of the preview window (for example one that writes a PDF);
// an empty handler brings the preview back.
using Handler = std::function<void(QWidget *parent, const BandedReport &report, const QString &title)>;
void setHandler(Handler handler);
} // namespace ReportPreview
