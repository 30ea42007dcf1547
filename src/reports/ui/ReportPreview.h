#pragma once

#include <QString>

class BandedReport;
class QWidget;

// Shows a banded report in a print preview on A4 portrait, from which it can be printed.
namespace ReportPreview {
void exec(QWidget *parent, const BandedReport &report, const QString &title);
} // namespace ReportPreview
