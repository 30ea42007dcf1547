#pragma once

#include "tableexport/TableExport.h"

#include <QString>

class QWidget;
struct GridTable;

// "저장" of any grid: asks for a file and a type, appends the type's extension when missing,
// writes the whole table and reports a failure. Returns the written file, empty otherwise.
namespace ExportDialog {

QString run(QWidget *parent, const GridTable &table, const QString &suggestedName = {});

// The part after the file dialog: extension, writing, the message on failure.
QString save(const GridTable &table, const QString &fileName, TableExport::Format format);

} // namespace ExportDialog
