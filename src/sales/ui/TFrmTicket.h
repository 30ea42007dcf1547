#pragma once

#include "CatalogueListScreen.h"

// "입장권 등록": the one-day ticket kinds.
class TFrmTicket : public CatalogueListScreen
{
    Q_OBJECT
public:
    explicit TFrmTicket(QWidget *parent = nullptr);

protected:
    qint64 openEntry(qint64 no) override;
};
