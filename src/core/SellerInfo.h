#pragma once

#include <QString>

// The dealer of this installation, from "SaleInfo.ini" [SalesInfo].
struct TSalerInfo {
    QString FHomepage;
    QString FEmail;
    QString FSangho;
    QString FTel;
    QString FNotice;
};

namespace SellerInfo {
TSalerInfo read();          // read once per process, then kept
TSalerInfo readFile(const QString &path); // no caching; for tests
void forget();              // drop the kept record
} // namespace SellerInfo
