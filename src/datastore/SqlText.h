#pragma once

#include <QString>

// Statement text as PostgreSQL reads it. The rules write their SQL once, in the form SQLite
// reads; on PostgreSQL the tables keep the schema's mixed-case spelling (quoted), so every
// table, field and index name is written as "Spelling", and the few SQLite-only words are
// replaced:
//  - names: bare or quoted, any case, matched against the schema; `AS alias` keeps its first
//    spelling (quoted) and later bare uses of the alias take it;
//  - LIKE -> ILIKE; IFNULL -> COALESCE; COLLATE NOCASE and INDEXED BY x dropped;
//  - ORDER BY terms get SQLite's null order (ASC NULLS FIRST, DESC NULLS LAST), except on
//    key fields, so the key index still serves them;
//  - string literals, comments and ?/:name parameters are left as they are.
// Pure and cached per text.
namespace SqlText {
QString toPostgres(const QString &sql);
}
