#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The one settings row of Setup and the update choice that the "기초설정" dialog edits.
namespace BasicSettings {

inline const QString PortClash = QStringLiteral("포트가 중복설정되었습니다.\r\r포트설정을 다시 하세요");

// A number field of the row outside what its readers can use, with the message that names
// its box. Empty field when every number is fine.
struct Refusal {
    QString field;
    QString message;
};
Refusal checkNumbers(const QVariantMap &row);

QStringList readerModels();   // "KBTYPE" .. "NONE"
QStringList ports();          // "COM1" .. "COM8", "NONE"
QStringList printerModels();  // "SRP-350", "SEEID", "NONE"

// The row as the dialog opens it: the stored row, or a new one with the usual defaults when
// the table is empty (saved only by apply). An empty BackupPath becomes the program folder's
// "Backup". "No" is absent for a row not saved yet. asStored gets the row before the empty
// BackupPath was filled: what apply compares with.
QVariantMap open(QVariantMap *asStored = nullptr);

// "적용": an empty BackupDate becomes today (also in row, as the dialog keeps it); the reader
// and printer may not share a port other than "NONE"; the numbers must pass checkNumbers (a
// null value is an empty box). Returns the message to show, empty when
// the row was saved.
// Only the fields that differ from loaded (open's asStored; empty: every field) are written,
// so what another desk changed in the others stays. A row deleted since it was loaded is
// refused with RowCheck::ChangedRefusal; a row another desk made while the table was empty
// gets the changed fields.
QString apply(QVariantMap &row, const QVariantMap &loaded = {});

// Every close of the dialog saves the update choice, also after "취소".
void writeUpdateChoice(bool checkAtStart);

} // namespace BasicSettings
