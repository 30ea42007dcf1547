/*
 * Builds the member screen's card reader and caller-ID unit as children of the screen, so they are
 * freed with it. Their events reach the screen over queued connections. Both devices share one log
 * that appends to the screen's log box.
 */
#include "FrontDeskDevices.h"

#include "datastore/Database.h"
#include "members/ui/TFrmCustomer.h"
#include "visits/SerialDevices.h"

#include <QPlainTextEdit>

namespace FrontDeskDevices {

void attach(TFrmCustomer *screen)
{
    Devices::Log log;
    log.add = [screen](const QString &line) { screen->appendLog(line); };
    // The screen may have no log box, so its absence counts as not visible.
    log.visible = [screen] { return screen->log() && screen->log()->isVisibleTo(screen); };
    Database &db = Database::current();
    auto *reader = new TReaderInfo(screen, db, log);
    reader->setObjectName(QStringLiteral("ReaderInfo"));
    auto *cid = new TSeeid(screen, db, log);
    cid->setObjectName(QStringLiteral("Seeid"));
    // Queued: the screen may open a check-in window, and the port's handler must return first.
    QObject::connect(reader, &TReaderInfo::OnReadDataEvent, screen, &TFrmCustomer::OnReaderCard, Qt::QueuedConnection);
    QObject::connect(cid, &TSeeid::OnReadDataEvent, screen, &TFrmCustomer::OnCallerId, Qt::QueuedConnection);
}

} // namespace FrontDeskDevices
