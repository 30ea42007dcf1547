/*
 * Saves a grid to a file: run asks for a name and a type, and save adds the type's extension,
 * writes the table and shows any failure message, returning the path only on success.
 */
#include "ExportDialog.h"

#include "core/Prompter.h"
#include "tableexport/GridTable.h"

#include <QDir>
#include <QFileDialog>

namespace ExportDialog {

QString save(const GridTable &table, const QString &fileName, TableExport::Format format)
{
    const QString path = TableExport::withExtension(fileName, format);
    // An empty error string means the write succeeded.
    const QString error = TableExport::write(table, path, format);
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        return {};
    }
    return path;
}

QString run(QWidget *parent, const GridTable &table, const QString &suggestedName)
{
    // The first filter starts out selected; getSaveFileName overwrites filter with the user's
    // choice, and that choice picks the format.
    QString filter = TableExport::filters().first();
    const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("저장"),
                                                      QDir::home().filePath(suggestedName),
                                                      TableExport::filters().join(QStringLiteral(";;")), &filter);
    // A cancelled dialog returns an empty name and nothing is written.
    if (file.isEmpty())
        return {};
    return save(table, file, TableExport::formatOfFilter(filter));
}

} // namespace ExportDialog
