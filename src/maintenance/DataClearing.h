#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QString>

class Database;

// The bulk clearing commands of the "자료관리" menu: each one SQL statement over one table, with
// the period passed as bound text dates (both bounds inclusive). Member counters and totals are
// left as they are; the confirmation tells the user so.
class DataClearing
{
public:
    enum class Command { Visit, Regist, Ticket, SalesList, CustomerPay, CustomerJuno };
    static QList<Command> all();

    static bool needsPeriod(Command command);
    // The question the user answers before the statement runs, and the box it is shown in.
    static QString confirmation(Command command, const QString &sDate = {}, const QString &eDate = {});
    static Prompter::Kind confirmationKind(Command command);
    static QString statement(Command command);
    static QString table(Command command); // the one table the statement changes

    explicit DataClearing(Database &db);
    // Runs the statement in its own transaction. Returns the error text for the screen, empty
    // when done; nothing is written when the transaction could not begin.
    QString run(Command command, const QString &sDate = {}, const QString &eDate = {});

private:
    Database &m_db;
};
