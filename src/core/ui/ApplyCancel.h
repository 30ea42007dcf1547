#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// "적용" and "취소" at the right end of a row, as every entry dialog ends. The dialog connects
// them to what they do.
struct ApplyCancel {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr;

    // okIsDefault: Enter on a button-less field presses "적용".
    static ApplyCancel create(QDialog *dialog, bool okIsDefault = false);
};
