// talvern-xls FILE: the first worksheet of an .xls workbook, cell by cell, on standard output.
// freexl reads past its buffers on some damaged workbooks, so Talvern runs it in this separate
// process: whatever a hostile file does here, Talvern itself only sees a failed read.
#include "sender/XlsCells.h"

#include <QByteArray>
#include <QFile>

#include <freexl.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return XlsCells::NotReadable;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return XlsCells::NotReadable;
    const void *handle = nullptr;
    if (freexl_open(argv[1], &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return XlsCells::NotReadable;
    }
    unsigned int maxRow = 0;
    unsigned short maxCol = 0;
    int status = XlsCells::Done;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &maxRow, &maxCol) != FREEXL_OK) {
        status = XlsCells::NotReadable;
    } else if (maxRow > unsigned(XlsCells::MaxRows)) {
        status = XlsCells::TooManyRows;
    } else {
        for (unsigned int r = 0; r < maxRow && status == XlsCells::Done; ++r) {
            for (unsigned short c = 0; c < maxCol; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                    status = XlsCells::NotReadable;
                    break;
                }
                QByteArray text;
                switch (cell.type) {
                case FREEXL_CELL_INT: text = QByteArray::number(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = XlsCells::numberText(cell.value.double_value).toUtf8(); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: text = cell.value.text_value ? QByteArray(cell.value.text_value) : QByteArray(); break;
                default: break;
                }
                if (!text.isEmpty() && !out.write(XlsCells::encode(r, c, text))) {
                    status = XlsCells::NotReadable;
                    break;
                }
            }
        }
    }
    freexl_close(handle);
    out.flush();
    return status;
}
