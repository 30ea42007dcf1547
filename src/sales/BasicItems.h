#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class Database;

// The four lists a program is described from: class, target group, period (months) and
// usable weekdays. Rows are added and renamed through one-line prompts of the Prompter.
namespace BasicItems {

enum class List { Gubun, Daesang, Period, Week };

struct Info {
    QString table;       // "Gubun"
    QString codeField;   // "GubunCode"
    QString nameField;   // "Gubun"; for the period "ProgramTime" (whole months)
    QString heading;     // heading of the list on the screen
    QString addCaption, addPrompt;
    QString editCaption, editPrompt;
    QString deleteQuestion;
};

const Info &info(List list);

// Checks a period text: a whole number of months (blanks around it allowed).
bool parsePeriod(const QString &text, int *months);

// Each returns the No of the row added or changed, or -1 when nothing was stored (cancelled,
// refused with a message, or failed with the store's message shown). edit refuses a row that
// another desk renamed or deleted while its prompt was open.
qint64 add(Database &db, List list);
qint64 edit(Database &db, List list, qint64 no);
// Asks the list's question; Yes deletes. False when nothing was deleted.
bool remove(Database &db, List list, qint64 no, const QVariantMap &shown = {});

// Deletes row no of a catalogue table after the Yes/No question; the store's error is shown.
// shown (field -> value as the list showed the row) must still hold, else the row is kept and
// the refusal shown.
bool removeAsked(Database &db, const QString &table, qint64 no, const QString &question, const QVariantMap &shown = {});

} // namespace BasicItems
