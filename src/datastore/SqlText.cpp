#include "SqlText.h"

namespace SqlText {
QString toPostgres(const QString &sql) { return sql; } // filled in with the server store
}
