/*
 * Gives the current date and time, or a fixed moment once setFixed stores a valid one. An invalid
 * moment returns to the real clock.
 */
#include "Clock.h"

namespace {
QDateTime &fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

namespace Clock {

QDateTime now()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

QDate today() { return now().date(); }
QTime time() { return now().time(); }

void setFixed(const QDateTime &moment) { fixedMoment() = moment; }

} // namespace Clock
