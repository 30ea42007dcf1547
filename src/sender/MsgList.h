#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One saved message of the group screen.
struct SavedMessage
{
    int num = 0;        // auto-increment, from 1
    QString title;      // STITLE, at most 20 characters
    QString message;    // SMESSAGE
    bool operator==(const SavedMessage &o) const
    {
        return num == o.num && title == o.title && message == o.message;
    }
};

// The saved messages file "msglist.db": UTF-8 text with CR LF, a table definition header and
// one quoted line per message.
namespace MsgList {

QString fileName(); // "msglist.db"
constexpr int TitleChars = 20;
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024; // far above any real list of messages

QByteArray encode(const QList<SavedMessage> &messages);
// Empty text on success, else a Korean reason; list is left empty on failure.
QString decode(const QByteArray &bytes, QList<SavedMessage> &messages);

// A missing file reads as no messages.
QString read(const QString &path, QList<SavedMessage> &messages);
// The whole file or nothing; empty text on success, else a Korean reason.
QString write(const QString &path, const QList<SavedMessage> &messages);

// %c CR, %n LF, %0 NUL, %% the percent sign.
QString escape(const QString &text);
// false on a lone or unknown "%" sequence.
bool unescape(const QString &text, QString &out);

int nextNum(const QList<SavedMessage> &messages);

} // namespace MsgList
