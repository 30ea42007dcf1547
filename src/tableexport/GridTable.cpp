#include "GridTable.h"

#include <QAbstractItemModel>
#include <QLocale>

GridCell GridCell::money(double value)
{
    static const QLocale c(QLocale::English);
    return {c.toString(qRound64(value)), true, value};
}

namespace {
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

GridTable GridTable::fromModel(QAbstractItemModel &model, const QList<int> &columns)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
    QList<int> cols = columns;
    if (cols.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            cols << c;
    GridTable t;
    for (int c : cols) {
        t.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        bool right = false;
        if (model.rowCount() > 0) {
            const int a = model.data(model.index(0, c), Qt::TextAlignmentRole).toInt();
            right = (a & Qt::AlignRight) != 0;
        }
        t.rightAligned << right;
    }
    t.rows.reserve(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<GridCell> row;
        row.reserve(cols.size());
        for (int c : cols) {
            const QModelIndex idx = model.index(r, c);
            GridCell cell = GridCell::of(model.data(idx, Qt::DisplayRole).toString());
            const QVariant raw = model.data(idx, Qt::EditRole);
            if (isNumeric(raw) && !cell.text.isEmpty()) {
                cell.isNumber = true;
                cell.number = raw.toDouble();
            }
            row << cell;
        }
        t.rows << row;
    }
    return t;
}
