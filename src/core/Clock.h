#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Today and now for every rule. Tests pin the clock to a fixed moment.
namespace Clock {

QDateTime now();
QDate today();
QTime time();

void setFixed(const QDateTime &moment); // an invalid moment returns to the system clock

} // namespace Clock
