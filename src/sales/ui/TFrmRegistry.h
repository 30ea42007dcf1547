#pragma once

#include "sales/Registrations.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
namespace SalesEntry {
class AmountEdit;
class FieldOrder;
}

// "프로그램 등록" / "등록 내용 수정": one registration of a period member. Collects the
// boxes; "적용" hands them to Registrations::save, which writes the row and the member together.
class TFrmRegistry : public QDialog
{
    Q_OBJECT
public:
    // no == 0: a new registration.
    TFrmRegistry(QWidget *parent, const QString &gono, qint64 no = 0);

    qint64 savedNo() const { return m_savedNo; }
    // The save was refused because another desk changed or removed the registration meanwhile;
    // the dialog said so and closed.
    bool closedAsChanged() const { return m_closedAsChanged; }
    RegistrationForm form() const;

    // Copies a program row (as the program list gives it) and puts the cursor on the trainer.
    void takeProgram(const QVariantMap &program);
    void takeTrainer(const QVariantMap &trainer);
    // The end date proposed from the start date box, when it holds a date.
    void proposeEnd();
    // A day chosen in the start date's calendar.
    void startDateChosen(const QDate &day);

    QLineEdit *edtGDate, *edtProgram, *edtDamdang, *edtStartDate, *edtEndDate, *edtStartTime, *edtEndTime;
    SalesEntry::AmountEdit *edtOutPay, *edtInPay, *edtMiPay;
    QComboBox *cmbPayGubun;

public slots:
    void btnOkClick();

private:
    bool enterPressed(QWidget *field);
    void showOutstanding();

    QString m_gono;
    qint64 m_no;
    qint64 m_savedNo = 0;
    RegistrationForm m_form; // the program and trainer fields not shown in boxes
    std::optional<RegistrationForm> m_loaded; // an edited registration as it was loaded
    bool m_closedAsChanged = false;
    SalesEntry::FieldOrder *m_order;
};
