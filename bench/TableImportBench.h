#pragma once

#include <QString>

// The import of older table files: the club of programDir written as .DB files, then
// TableImport::createClub timed against pxlib reading the same files alone. The files are
// written into a temporary folder, or into `keep` once and read from there on later runs.
int tableImportBench(const QString &programDir, const QString &keep = {});
