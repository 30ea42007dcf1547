/*
 * The shared check-in window in coupon-member mode, with its own name and title.
 */
#include "TFrmVisit2.h"

TFrmVisit2::TFrmVisit2(const QString &gono, QWidget *parent) : VisitWindow(CheckIn::Kind::Coupon, gono, parent)
{
    setObjectName(QStringLiteral("FrmVisit2"));
    setWindowTitle(QStringLiteral("쿠폰 회원 방문체크"));
}
