#pragma once

#include "CatalogueListScreen.h"

// "상품등록": the goods, with the name search ("검색" or Space).
class TFrmSangpum : public CatalogueListScreen
{
    Q_OBJECT
public:
    explicit TFrmSangpum(QWidget *parent = nullptr);
    void btnSearchClick();

protected:
    qint64 openEntry(qint64 no) override;
    void search() override { btnSearchClick(); }
};
