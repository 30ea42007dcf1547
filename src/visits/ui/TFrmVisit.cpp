/*
 * The shared check-in window in period-member mode, with its own name and title.
 */
#include "TFrmVisit.h"

TFrmVisit::TFrmVisit(const QString &gono, QWidget *parent) : VisitWindow(CheckIn::Kind::Period, gono, parent)
{
    setObjectName(QStringLiteral("FrmVisit"));
    setWindowTitle(QStringLiteral("방문 체크"));
}
