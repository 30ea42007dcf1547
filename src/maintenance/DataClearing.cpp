#include "DataClearing.h"

#include "datastore/Database.h"

#include <QVariantMap>

namespace {
// The dates stand in "[P~Q]"; the two sentences are split by CR LF.
QString periodQuestion(const QString &before, const QString &p, const QString &q, const QString &after,
                       const QString &ask)
{
    return before + p + QLatin1Char('~') + q + after + QStringLiteral("\r\n") + ask;
}
} // namespace

QList<DataClearing::Command> DataClearing::all()
{
    return {Command::Visit, Command::Regist, Command::Ticket, Command::SalesList, Command::CustomerPay,
            Command::CustomerJuno};
}

bool DataClearing::needsPeriod(Command command)
{
    return command != Command::CustomerPay && command != Command::CustomerJuno;
}

QString DataClearing::confirmation(Command command, const QString &p, const QString &q)
{
    switch (command) {
    case Command::Visit:
        return periodQuestion(QStringLiteral("방문 자료 ["), p, q, QStringLiteral("]을 삭제합니다."), QStringLiteral("삭제할까요?"));
    case Command::Regist:
        return periodQuestion(QStringLiteral("등록 자료 ["), p, q, QStringLiteral("]의 금액을 \"0\" 으로 초기화 합니다."),
                              QStringLiteral("실행할까요?"));
    case Command::Ticket:
        return periodQuestion(QStringLiteral("입장권 판매 자료 ["), p, q, QStringLiteral("]를 삭제합니다."), QStringLiteral("삭제할까요?"));
    case Command::SalesList:
        return periodQuestion(QStringLiteral("상품 판매 자료 ["), p, q, QStringLiteral("]를 삭제합니다."), QStringLiteral("삭제할까요?"));
    case Command::CustomerPay:
        return QStringLiteral("고객의 매출금액 \"0\"으로 초기화합니다.\r\r초기화 할까요?");
    case Command::CustomerJuno:
        return QStringLiteral("고객의 주민등록번호 정보를 삭제 합니다.\r\r삭제 할까요?");
    }
    return {};
}

Prompter::Kind DataClearing::confirmationKind(Command command)
{
    return needsPeriod(command) ? Prompter::Kind::Warning : Prompter::Kind::Confirmation;
}

QString DataClearing::statement(Command command)
{
    switch (command) {
    case Command::Visit:
        return QStringLiteral("DELETE FROM visit WHERE ( Indate >= :sDate) AND( Indate <= :eDate)");
    case Command::Regist:
        return QStringLiteral("UPDATE Registry set OutPay = 0, Inpay= 0, Mipay=0, Point=0 WHERE (gdate >= :sDate) AND(gdate <= :eDate)");
    case Command::Ticket:
        return QStringLiteral("DELETE FROM Inout2 WHERE (gdate >= :sDate) AND(gdate <= :eDate)");
    case Command::SalesList:
        return QStringLiteral("DELETE FROM Inout WHERE (gdate >= :sDate) AND(gdate <= :eDate)");
    case Command::CustomerPay:
        return QStringLiteral("UPDATE Gomast SET OutPay = 0");
    case Command::CustomerJuno:
        return QStringLiteral("UPDATE Gomast SET juno = ''");
    }
    return {};
}

QString DataClearing::table(Command command)
{
    switch (command) {
    case Command::Visit:
        return QStringLiteral("Visit");
    case Command::Regist:
        return QStringLiteral("Registry");
    case Command::Ticket:
        return QStringLiteral("Inout2");
    case Command::SalesList:
        return QStringLiteral("Inout");
    case Command::CustomerPay:
    case Command::CustomerJuno:
        return QStringLiteral("Gomast");
    }
    return {};
}

DataClearing::DataClearing(Database &db) : m_db(db) {}

QString DataClearing::run(Command command, const QString &sDate, const QString &eDate)
{
    Transaction tx(m_db);
    if (!tx.ok() || !m_db.lockTables({table(command)}))
        return m_db.lastError();
    QVariantMap period;
    if (needsPeriod(command))
        period = {{QStringLiteral(":sDate"), sDate}, {QStringLiteral(":eDate"), eDate}};
    if (!m_db.exec(statement(command), period) || !tx.commit())
        return m_db.lastError();
    return {};
}
