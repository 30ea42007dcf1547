#pragma once

#include <QString>
#include <functional>

class QObject;

// Announces that a command changed many rows of a table at once (bulk clearing, rebuild), so
// every open screen showing that table reloads instead of showing rows that are gone.
namespace TableChanges {
// The table's base name, e.g. "Visit".
void announce(const QString &table);
// Calls react for every announcement while context lives.
void listen(QObject *context, std::function<void(const QString &table)> react);
} // namespace TableChanges
