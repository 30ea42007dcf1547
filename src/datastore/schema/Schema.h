#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The table definitions drive creation, upgrade, the cut of text to its width on write, and
// the column types and labels the grids and the report viewer show.
namespace Schema {

enum class FieldType { Alpha, Number, Long, AutoInc, Logical, Memo };

struct Field {
    QString name;
    FieldType type;
    int size = 0;        // bytes of CP949 for Alpha
    QString label;       // caption a grid shows, empty when the field has none
};

struct IndexPart {
    QString field;
    bool descending = false;
};

struct Index {
    QString name;        // as the system names it, e.g. "IGono_Gdate"
    QList<IndexPart> parts;
};

struct Table {
    QString fileName;    // "Gomast.DB"
    QString name;        // base name used in SQL, "Gomast"
    QList<Field> fields;
    QString primaryKey;  // empty: none
    QList<Index> indexes;

    const Field *field(const QString &name) const; // case-insensitive
    QString sqlIndexName(const Index &index) const; // index names are global in SQLite
};

const int CurrentVersion = 330;

// All 26 tables, in the order they are created.
const QList<Table> &tables();
const Table *table(const QString &name); // by base or file name, case-insensitive

// SQL text of a column declaration and of the whole CREATE TABLE / CREATE INDEX statements.
QString columnSql(const Field &field, bool primaryKey);
QString createTableSql(const Table &table, const QString &sqlName = {});
QStringList createIndexSql(const Table &table);

// A value as the field stores it: text cut to the field's width in CP949 bytes.
QVariant fit(const Field &field, const QVariant &value);
void fit(const Table &table, QVariantMap &values);

bool isMoney(const Field &field); // number fields shown with thousands separators

} // namespace Schema
