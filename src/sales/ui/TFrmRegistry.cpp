#include "TFrmRegistry.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/DateBox.h"
#include "core/ui/FieldLimit.h"
#include "SalesEntry.h"

#include "sales/AmountInput.h"
#include "sales/MemberAccount.h"
#include "sales/SalesText.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFrmRegistry::TFrmRegistry(QWidget *parent, const QString &gono, qint64 no)
    : QDialog(parent), m_gono(gono), m_no(no), m_order(new SalesEntry::FieldOrder(this))
{
    setObjectName(QStringLiteral("FrmRegistry"));
    setWindowTitle(no == 0 ? QStringLiteral("프로그램 등록") : QStringLiteral("등록 내용 수정"));

    if (no != 0) {
        m_loaded = Registrations::load(Database::current(), no);
        if (m_loaded)
            m_form = *m_loaded;
        const QString rowGono = Registrations::gonoOf(Database::current(), no);
        if (!rowGono.isEmpty())
            m_gono = rowGono;
    } else {
        m_form = Registrations::fresh();
    }
    const std::optional<MemberAccount> member = MemberAccount::load(Database::current(), m_gono);

    auto readOnly = [this](const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    // Every date of the dialog is typed or picked in the same box.
    auto dateBox = [this](const QString &text, const QString &name) {
        auto *box = new DateBox(this);
        box->setObjectName(name);
        box->setText(text);
        return box;
    };
    auto timeBox = [this](const QString &text) {
        auto *e = new QLineEdit(this);
        e->setInputMask(QStringLiteral("00:00;_"));
        e->setText(text);
        e->setMaximumWidth(70);
        return e;
    };

    const QDate gdate = DateText::toDate(m_form.gdate);
    DateBox *gdateBox = dateBox(DateText::fromDate(gdate.isValid() ? gdate : Clock::today()), QStringLiteral("boxGDate"));
    DateBox *startBox = dateBox(m_form.startDate, QStringLiteral("boxStartDate"));
    DateBox *endBox = dateBox(m_form.endDate, QStringLiteral("boxEndDate"));
    edtGDate = gdateBox->edit();
    edtStartDate = startBox->edit();
    edtEndDate = endBox->edit();
    // A day chosen in the start date's calendar proposes the end date.
    connect(startBox, &DateBox::picked, this, [this] { startDateChosen(DateText::toDate(edtStartDate->text())); });
    edtProgram = new QLineEdit(m_form.programName, this);
    edtProgram->setReadOnly(true);
    edtDamdang = new QLineEdit(m_form.damdangName, this);
    FieldLimit::bind(edtDamdang, QStringLiteral("Registry"), QStringLiteral("DamdangName"));
    edtStartTime = timeBox(m_form.startTime);
    edtEndTime = timeBox(m_form.endTime);
    edtOutPay = new SalesEntry::AmountEdit(this);
    edtOutPay->setText(m_form.outPay);
    cmbPayGubun = new QComboBox(this);
    cmbPayGubun->addItems({SalesText::Cash, SalesText::Card});
    cmbPayGubun->setCurrentText(m_form.payGubun);
    edtInPay = new SalesEntry::AmountEdit(this);
    edtInPay->setText(m_form.inPay);
    edtMiPay = new SalesEntry::AmountEdit(this);
    edtMiPay->setReadOnly(true);
    edtMiPay->setFocusPolicy(Qt::NoFocus);
    edtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    edtProgram->setObjectName(QStringLiteral("edtProgram"));
    edtDamdang->setObjectName(QStringLiteral("edtDamdang"));

    auto *grid = new QGridLayout;
    int r = 0;
    auto row = [&](const QString &label, QWidget *a, QWidget *b = nullptr) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(a, r, 1);
        if (b)
            grid->addWidget(b, r, 2);
        ++r;
    };
    row(QStringLiteral("회원번호"), readOnly(m_gono), readOnly(member ? member->name : QString()));
    // The notes wrap inside a fixed width instead of widening the dialog past its edge.
    auto note = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setFixedWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("담당 트레이너를 선택할 수 있습니다.")) + 24);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    row(QStringLiteral("등 록 일"), gdateBox);
    row(QStringLiteral("프로그램"), edtProgram, note(QStringLiteral("<-- 공백상태에서 엔터하면\n      프로그램을 선택할 수 있습니다.")));
    row(QStringLiteral("트레이너"), edtDamdang, note(QStringLiteral("<-- 공백상태에서 엔터하면\n      담당 트레이너를 선택할 수 있습니다.")));
    auto *period = new QHBoxLayout;
    period->addWidget(startBox);
    period->addWidget(new QLabel(QStringLiteral("~"), this));
    period->addWidget(endBox);
    period->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("유효기간"), this), r, 0);
    grid->addLayout(period, r++, 1, 1, 2);
    auto *hours = new QHBoxLayout;
    hours->addWidget(edtStartTime);
    hours->addWidget(new QLabel(QStringLiteral("~"), this));
    hours->addWidget(edtEndTime);
    hours->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("이용시간"), this), r, 0);
    grid->addLayout(hours, r++, 1, 1, 2);
    row(QStringLiteral("금액"), edtOutPay);
    row(QStringLiteral("입금구분"), cmbPayGubun);
    row(QStringLiteral("입금액"), edtInPay);
    row(QStringLiteral("잔금"), edtMiPay);

    const ApplyCancel buttons = ApplyCancel::create(this);
    QPushButton *ok = buttons.ok;
    connect(ok, &QPushButton::clicked, this, &TFrmRegistry::btnOkClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    m_order->setFields({edtGDate, edtProgram, edtDamdang, edtStartDate, edtEndDate, edtStartTime, edtEndTime,
                        edtOutPay, cmbPayGubun, edtInPay, ok});
    m_order->onEnter = [this](QWidget *w) { return enterPressed(w); };
    // A typed trainer name is no longer the trainer picked from the list.
    connect(edtDamdang, &QLineEdit::textEdited, this, [this] { m_form.damdangNo.clear(); });
    connect(edtOutPay, &QLineEdit::textChanged, this, &TFrmRegistry::showOutstanding);
    connect(edtInPay, &QLineEdit::textChanged, this, &TFrmRegistry::showOutstanding);
    showOutstanding();
    edtProgram->setFocus();
}

RegistrationForm TFrmRegistry::form() const
{
    RegistrationForm f = m_form;
    f.gdate = edtGDate->text().trimmed();
    f.damdangName = edtDamdang->text().trimmed();
    f.startDate = edtStartDate->text();
    f.endDate = edtEndDate->text();
    f.startTime = edtStartTime->text();
    f.endTime = edtEndTime->text();
    f.outPay = edtOutPay->text();
    f.inPay = edtInPay->text();
    f.payGubun = cmbPayGubun->currentText();
    return f;
}

void TFrmRegistry::takeProgram(const QVariantMap &p)
{
    if (p.isEmpty())
        return;
    auto s = [&p](const char *f) { return p.value(QString::fromLatin1(f)).toString(); };
    m_form.programCode = s("ProgramCode");
    m_form.programName = s("ProgramName");
    m_form.gubunCode = s("GubunCode");
    m_form.gubun = s("Gubun");
    m_form.weekCode = s("WeekCode");
    m_form.week = s("Week");
    m_form.timeCode = s("TimeCode");
    m_form.programTime = p.value(QStringLiteral("ProgramTime")).toInt();
    m_form.daesangCode = s("DaesangCode");
    m_form.daesang = s("Daesang");
    edtProgram->setText(m_form.programName);
    const double pay = p.value(QStringLiteral("Pay")).toDouble();
    edtOutPay->setAmount(pay);
    edtInPay->setAmount(pay);
    edtDamdang->setFocus();
}

void TFrmRegistry::takeTrainer(const QVariantMap &t)
{
    if (t.isEmpty())
        return;
    m_form.damdangNo = t.value(QStringLiteral("DamdangNo")).toString();
    edtDamdang->setText(t.value(QStringLiteral("DamdangName")).toString());
    edtStartDate->setFocus();
}

void TFrmRegistry::proposeEnd()
{
    const QDate start = DateText::toDate(edtStartDate->text());
    if (!start.isValid())
        return;
    // Without a program picked, an edited registration keeps to its own period in months.
    if (m_form.programCode.isEmpty() && m_form.programName.isEmpty() && m_form.programTime == 0)
        return;
    edtEndDate->setText(DateText::fromDate(Registrations::proposedEnd(start, m_form.programTime)));
}

void TFrmRegistry::startDateChosen(const QDate &day)
{
    edtStartDate->setText(DateText::fromDate(day));
    proposeEnd();
    edtEndDate->setFocus();
}

bool TFrmRegistry::enterPressed(QWidget *field)
{
    if (field == edtProgram) {
        // No programs to choose from: move on, as with the trainers below.
        if (!Database::current().scalar(QStringLiteral("SELECT 1 FROM Program LIMIT 1")).isValid())
            return false;
        const QVariantMap p = SalesEntry::PickList::pick(this, QStringLiteral("Program"),
                                                         QStringLiteral("프로그램 선택"), QStringLiteral("ProgramCode"));
        if (p.isEmpty())
            edtProgram->setFocus();
        else
            takeProgram(p);
        return true;
    }
    if (field == edtDamdang && edtDamdang->text().trimmed().isEmpty()) {
        // No trainers to choose from: an empty list would only come back on every ENTER.
        if (!Database::current().scalar(QStringLiteral("SELECT 1 FROM DamDang LIMIT 1")).isValid())
            return false;
        const QVariantMap t = SalesEntry::PickList::pick(this, QStringLiteral("DamDang"),
                                                         QStringLiteral("담당 트레이너 선택"), QStringLiteral("DamdangNo"));
        if (t.isEmpty())
            edtDamdang->setFocus();
        else
            takeTrainer(t);
        return true;
    }
    if (field == edtStartDate)
        proposeEnd(); // then on to the end date
    return false;
}

void TFrmRegistry::showOutstanding()
{
    if (const std::optional<double> owed = Registrations::outstanding(form()))
        edtMiPay->setAmount(*owed);
    else
        edtMiPay->clear();
}

void TFrmRegistry::btnOkClick()
{
    // Without a program the registration admits every weekday; a missed pick is asked about.
    const RegistrationForm f = form();
    if (f.programCode.trimmed().isEmpty() && f.programName.trimmed().isEmpty()
        && !Prompter::current().confirm(SalesText::NoProgram)) {
        edtProgram->setFocus();
        return;
    }
    // An edit saves only over the registration it showed, so another desk's change is never
    // written over; one that could not be read when the dialog opened is not saved over at all.
    QString error = m_no != 0 && !m_loaded ? RowCheck::ChangedRefusal : QString();
    if (!error.isEmpty()
        || !Registrations::save(Database::current(), m_gono, m_no, f, error, &m_savedNo, m_loaded ? &*m_loaded : nullptr)) {
        Prompter::current().warning(error);
        if (error == RowCheck::ChangedRefusal) {
            m_closedAsChanged = true;
            reject();
            return;
        }
        if (error == SalesText::BadStartDate)
            edtStartDate->setFocus();
        else if (error == SalesText::BadEndDate)
            edtEndDate->setFocus();
        return;
    }
    accept();
}
