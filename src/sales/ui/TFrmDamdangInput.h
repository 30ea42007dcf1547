#pragma once

#include "CatalogueEntry.h"

class QLineEdit;
class QRadioButton;

// "트레이너 [추가/수정]": name, birthday with its calendar and this year's birthday, telephones.
class TFrmDamdangInput : public CatalogueEntry
{
    Q_OBJECT
public:
    explicit TFrmDamdangInput(qint64 no, QWidget *parent = nullptr);

    QLineEdit *edtName() const { return m_name; }
    QLineEdit *edtBirthDay() const { return m_birthDay; }
    QRadioButton *rbSolar() const { return m_solar; }
    QRadioButton *rbLunar() const { return m_lunar; }
    QLineEdit *edtYBirthDay() const { return m_yBirthDay; }
    QLineEdit *edtTel(int i) const { return m_tels[i]; }

protected:
    QVariantMap values() const override;

private:
    QString em() const;
    void recomputeBirthday();

    QLineEdit *m_name = nullptr;
    QLineEdit *m_juno = nullptr;
    QLineEdit *m_birthDay = nullptr;
    QRadioButton *m_solar = nullptr;
    QRadioButton *m_lunar = nullptr;
    QLineEdit *m_yBirthDay = nullptr;
    QLineEdit *m_tels[3] = {};
};
