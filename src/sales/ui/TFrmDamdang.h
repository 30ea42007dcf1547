#pragma once

#include "CatalogueListScreen.h"

// "트레이너": the trainers (staff in charge).
class TFrmDamdang : public CatalogueListScreen
{
    Q_OBJECT
public:
    explicit TFrmDamdang(QWidget *parent = nullptr);

protected:
    qint64 openEntry(qint64 no) override;
};
