#pragma once

#include <QString>

// The import of older table files: the club of programDir written as .DB files, then
// TableImport::createClub timed against pxlib reading the same files alone.
int tableImportBench(const QString &programDir);
