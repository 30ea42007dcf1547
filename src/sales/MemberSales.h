#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// Goods sale "고객 매출": the boxes as typed.
struct GoodsSaleForm {
    QString gdate;
    QString sangCode, sangPumName;
    QString danga, su = QStringLiteral("1"), inPay;
    QString payGubun = QStringLiteral("현금");
};

// Coupon sale "쿠폰 판매".
struct CouponSaleForm {
    QString gdate, sangPumName;
    QString outPay, cnt;
    QString payGubun = QStringLiteral("현금");
};

// Payment of arrears "미수금 입금".
struct PaymentForm {
    QString gdate, sangPumName;
    QString inPay;
    QString payGubun = QStringLiteral("현금");
};

struct PointRates {
    double cash = 0, credit = 0; // percent
    static PointRates load(Database &db); // the settings row
};

// Each save writes its row and moves the member's totals in one transaction; each remove
// reverses exactly the row's stored effect and deletes it. On refusal or failure error says why
// and nothing is written. A missing row on remove changes nothing (false, empty error).
// A remove is given the row as the screen's grid showed it (field -> value); when another desk
// changed the row since, it is refused with RowCheck::ChangedRefusal. Without it (a caller that
// did not read the row) nothing is compared.
namespace MemberSales {

// Points a goods sale earns (or, paid with points, spends: negative).
double pointsFor(const QString &payGubun, double paid, const PointRates &rates);

bool saveGoods(Database &db, const QString &gono, const GoodsSaleForm &form, QString &error, qint64 *savedNo = nullptr);
bool saveCoupon(Database &db, const QString &gono, const CouponSaleForm &form, QString &error, qint64 *savedNo = nullptr);
bool savePayment(Database &db, const QString &gono, const PaymentForm &form, QString &error, qint64 *savedNo = nullptr);

bool removeInout(Database &db, qint64 no, QString &error, const QVariantMap &shown = {}); // a goods sale or a payment
bool removeCoupon(Database &db, qint64 no, QString &error, const QVariantMap &shown = {});

} // namespace MemberSales
