#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// One cell as a grid shows it; amounts keep their number for the spreadsheet formats.
struct GridCell
{
    QString text;
    bool isNumber = false;
    double number = 0;

    static GridCell of(const QString &text) { return {text, false, 0}; }
    static GridCell money(double value); // text with thousands separators
};

// What a grid shows: column titles and rows, in the grid's order. The input of every export.
struct GridTable
{
    QString name;                  // sheet name / document title
    QStringList titles;
    QList<bool> rightAligned;      // per column
    QList<QList<GridCell>> rows;

    int columnCount() const { return titles.size(); }
    bool isRight(int column) const { return column < rightAligned.size() && rightAligned[column]; }

    // Reads every row of a model (fetching lazily loaded rows) in the given column order,
    // all columns when empty. Display texts as shown; numeric edit values become numbers.
    static GridTable fromModel(QAbstractItemModel &model, const QList<int> &columns = {});
};
