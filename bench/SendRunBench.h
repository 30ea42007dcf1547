#pragma once

#include <QString>

// A group send of count recipients through our SMS library to the gateway simulator on
// 127.0.0.1, against the same requests posted directly with libcurl.
int sendRunBench(const QString &simulator, int count);
