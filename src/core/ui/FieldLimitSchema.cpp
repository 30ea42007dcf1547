#include "FieldLimit.h"

#include "datastore/schema/Schema.h"

#include <QComboBox>

// The widths that come from the schema; the rest of the box helpers need no store.
namespace FieldLimit {

int width(const QString &table, const QString &field)
{
    const Schema::Table *t = Schema::table(table);
    const Schema::Field *f = t ? t->field(field) : nullptr;
    return f && f->type == Schema::FieldType::Alpha ? f->size : 0;
}

int bind(QLineEdit *box, const QString &table, const QString &field)
{
    const int bytes = width(table, field);
    Q_ASSERT_X(bytes > 0, "FieldLimit::bind", qPrintable(table + QLatin1Char('.') + field));
    bind(box, bytes);
    return bytes;
}

int bind(QComboBox *box, const QString &table, const QString &field)
{
    return box ? bind(box->lineEdit(), table, field) : 0;
}

} // namespace FieldLimit
