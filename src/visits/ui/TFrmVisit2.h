#pragma once

#include "VisitWindow.h"

// "쿠폰 회원 방문체크": the check-in of a coupon member.
class TFrmVisit2 : public VisitWindow
{
    Q_OBJECT
public:
    explicit TFrmVisit2(const QString &gono, QWidget *parent = nullptr);
};
