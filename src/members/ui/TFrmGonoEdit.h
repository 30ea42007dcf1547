#pragma once

#include <QDialog>

class QLineEdit;

// "고객번호변경": gives a member a new number; every detail row, the locker and the photo
// follow in one transaction. A member not stored yet only takes the number.
class TFrmGonoEdit : public QDialog
{
    Q_OBJECT
public:
    TFrmGonoEdit(const QString &oldGono, qint64 memberNo, QWidget *parent = nullptr);

    QString newGono() const { return m_newGono; }
    QString newImgPath() const { return m_imgpath; }

    QLineEdit *edtOld = nullptr;
    QLineEdit *edtNew = nullptr;

public slots:
    void btnChangeClick();

private:
    qint64 m_memberNo;
    QString m_newGono;
    QString m_imgpath;
};
