#pragma once

class QWidget;

// A report command of the main menu: asks what the report needs, then shows it in the viewer.
namespace ReportLauncher {

void open(QWidget *parent, int number, int days);

} // namespace ReportLauncher
