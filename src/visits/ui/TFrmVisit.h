#pragma once

#include "VisitWindow.h"

// "방문 체크": the check-in of a period member.
class TFrmVisit : public VisitWindow
{
    Q_OBJECT
public:
    explicit TFrmVisit(const QString &gono, QWidget *parent = nullptr);
};
