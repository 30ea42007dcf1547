#pragma once

#include <QString>

// Backup and restore's unpack timed against the zip and unzip tools on the same files.
int archiveBench(const QString &programDir, const QString &self);
// One side of ours in this process, so its peak memory is that operation's alone.
int archiveOne(const QString &what, const QString &programDir, const QString &archive);
