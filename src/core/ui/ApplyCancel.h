#pragma once

#include <QList>
#include <QString>

class EntryKeys;
class QDialog;
class QHBoxLayout;
class QLayout;
class QWidget;
class QPushButton;

// "적용" and "취소" at the right end of a row, as every entry dialog ends. The dialog connects
// them to what they do.
struct ApplyCancel {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr;
    EntryKeys *keys = nullptr; // entryForm only

    // The confirm button is the dialog's default: Enter on it, or on a box that lets Enter
    // through, confirms. Enter on a focused "취소" cancels.
    static ApplyCancel create(QDialog *dialog, const QString &okCaption = QStringLiteral("적용"));

    // The whole entry dialog: the form above the row, Enter walking the fields in order up to
    // "적용", "취소" rejecting. The caller connects `ok` to its save.
    static ApplyCancel entryForm(QDialog *dialog, QLayout *form, const QList<QWidget *> &fields);
};
