#pragma once

#include "CatalogueListScreen.h"

// "프로그램  구성": the programs the club sells.
class TFrmProgram : public CatalogueListScreen
{
    Q_OBJECT
public:
    explicit TFrmProgram(QWidget *parent = nullptr);

protected:
    qint64 openEntry(qint64 no) override;
};
