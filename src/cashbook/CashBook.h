#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Database;

// One entry of the cash book (table Account).
struct CashEntry
{
    qint64 num = 0;
    QString date;   // GDate
    QString code;   // GaejungCode
    QString name;   // GaejungName
    QString text;   // InOutText
    double inpay = 0;
    double outpay = 0;
    double janpay = 0;
};

// An account category (table GAEJUNG).
struct CashAccount
{
    qint64 no = 0;
    QString code;   // GaejungCode, four digits
    QString name;   // GaejungName
    QString kind;   // InorOut: "수입" or "지출"
};

// An amount as typed: blanks and thousands separators allowed, nothing else but digits (and
// one leading minus); whole won within the money limit. Empty is 0.
bool parseAmount(const QString &text, double *value);

// Period of the cash book screen when it opens: this week, Monday to Sunday.
void currentWeek(const QDate &today, QString *start, QString *end);

// The cash book rules. Every write is one transaction; failures leave the table as it was and
// return false with lastError() set.
class CashBook
{
public:
    explicit CashBook(Database &db);

    QList<CashEntry> list(const QString &start, const QString &end) const;
    CashEntry entry(qint64 num) const; // num 0 when absent

    // Saves one entry as it is (Janpay as given); returns its Num or -1. An entry whose date is
    // no calendar day or whose amounts are not whole won within the limit is refused.
    qint64 add(const CashEntry &entry);
    // Writes the entry's fields, Janpay 0, and recomputes every balance. shown is the entry as
    // the screen read it (num 0: the caller showed none): an entry another desk changed or
    // deleted since is refused, nothing written (refusedAsChanged()); without shown, only a
    // deleted one is.
    bool update(const CashEntry &entry, const CashEntry &shown = {});
    // Asks the Yes/No question, deletes the entry and recomputes; false on No, failure or an
    // entry another desk changed or deleted since the screen showed it (as update).
    bool remove(qint64 num, const CashEntry &shown = {});
    // Checks the dates, asks, deletes the period and appends its carry-over entry dated today,
    // then recomputes. False when refused, declined or failed (message shown).
    bool deletePeriod(const QString &start, const QString &end);

    // The running balance over the whole table in GDate, Num order. progress(done, total) is
    // called now and then while rows are rewritten.
    bool recompute(const std::function<void(int done, int total)> &progress = {});
    int count() const;

    QString lastError() const { return m_error; }
    // The last update or remove was refused because the entry is no longer as shown.
    bool refusedAsChanged() const { return m_stale; }

private:
    bool fail();
    bool stillAsShown(qint64 num, const CashEntry &shown); // false with the refusal set
    bool lockBook(); // the running balance spans the whole book: one writer at a time
    bool refuse(const CashEntry &entry); // true with the message set when the entry is refused
    Database &m_db;
    QString m_error;
    bool m_stale = false;
};

// The account categories.
class CashAccounts
{
public:
    explicit CashAccounts(Database &db);

    QList<CashAccount> list() const; // by code
    QString nextCode() const;         // highest code + 1 as "0000"; "0001" when empty
    // Inserts when no is 0; returns no or -1. An existing category gets only the name and kind
    // that differ from shown (as the screen read it; a shown of another no writes both), so
    // another desk's change of the other stays; a category deleted meanwhile is refused.
    qint64 save(const CashAccount &account, const CashAccount &shown = {});
    // Asks first; a category another desk changed or deleted since shown is refused (shown of
    // another no: only a deleted one).
    bool remove(qint64 no, const CashAccount &shown = {});
    QString lastError() const { return m_error; }
    bool refusedAsChanged() const { return m_stale; }

private:
    Database &m_db;
    QString m_error;
    bool m_stale = false;
};
