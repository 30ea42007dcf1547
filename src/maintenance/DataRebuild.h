#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;

// "자료 정리": checks the store, rebuilds every table's indexes and compacts the file, so the space
// of deleted rows is given back. Rows and indexes stay as they are.
class DataRebuild
{
public:
    explicit DataRebuild(Database &db);

    // The tables rebuilt one by one, in the order they are created; the settings row and the
    // two postal code tables are left alone.
    QStringList tables();

    // Returns the error text for the screen, empty when done. progress(done, count) follows the
    // tables. A failed check changes nothing.
    QString run(const std::function<void(int done, int count)> &progress = {});

private:
    Database &m_db;
};
