#include "TFrmRaca.h"

#include "core/DateText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
QDateEdit *dateBox(const QString &text, QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    // An empty date shows as the special "minimum" and stays empty when saved.
    e->setMinimumDate(QDate(1900, 1, 1));
    e->setSpecialValueText(QStringLiteral(" "));
    const QDate d = DateText::toDate(text);
    e->setDate(d.isValid() ? d : e->minimumDate());
    return e;
}
QString dateText(const QDateEdit *e) { return e->date() == e->minimumDate() ? QString() : DateText::fromDate(e->date()); }

QLineEdit *readOnly(const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TFrmRaca::TFrmRaca(const Lockers::Locker &locker, bool rented, QWidget *parent)
    : QDialog(parent), m_locker(locker), m_rented(rented)
{
    setObjectName(QStringLiteral("FrmRaca"));
    setWindowTitle(QStringLiteral("라카"));
    setModal(true);

    m_start = dateBox(locker.sDate, this);
    m_end = dateBox(locker.eDate, this);
    m_fee = new QLineEdit(formatMoney(locker.pay), this);
    m_deposit = new QLineEdit(formatMoney(locker.prePay), this);
    for (QLineEdit *e : {m_fee, m_deposit}) {
        e->setAlignment(Qt::AlignRight);
        e->setValidator(nullptr);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("라카번호"), readOnly(QString::number(locker.racaNo), this));
    form->addRow(QStringLiteral("회원번호"), readOnly(locker.gono, this));
    form->addRow(QStringLiteral("회원성명"), readOnly(locker.name, this));
    form->addRow(QStringLiteral("대여시작"), m_start);
    form->addRow(QStringLiteral("대여만료"), m_end);
    form->addRow(QStringLiteral("대여료"), m_fee);
    form->addRow(QStringLiteral("보증금"), m_deposit);

    m_left = new QPushButton(rented ? QStringLiteral("회수") : QStringLiteral("부여"), this);
    m_right = new QPushButton(rented ? QStringLiteral("변경") : QStringLiteral("취소"), this);
    connect(m_left, &QPushButton::clicked, this, &TFrmRaca::btnLeftClick);
    connect(m_right, &QPushButton::clicked, this, &TFrmRaca::btnRightClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_left);
    buttons->addWidget(m_right);

    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);

    for (QWidget *w : std::initializer_list<QWidget *>{m_start, m_end, m_fee, m_deposit})
        w->installEventFilter(this);
    m_start->setFocus();
}

Lockers::Locker TFrmRaca::edited() const
{
    Lockers::Locker l = m_locker;
    l.sDate = dateText(m_start);
    l.eDate = dateText(m_end);
    Lockers::readFees(m_fee->text(), m_deposit->text(), l);
    return l;
}

bool TFrmRaca::read(Lockers::Locker &l)
{
    l = edited();
    const QString refusal = Lockers::readFees(m_fee->text(), m_deposit->text(), l);
    if (refusal.isEmpty())
        return true;
    Prompter::current().warning(refusal);
    m_fee->setFocus();
    return false;
}

void TFrmRaca::finish(const QString &error)
{
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        return;
    }
    accept();
}

// Another desk got there first: what this dialog shows is stale, so it closes and the board is
// read again.
bool TFrmRaca::closedAsStale(const QString &error)
{
    if (error != Lockers::LockerChangedRefusal && error != Lockers::SecondLockerRefusal)
        return false;
    Prompter::current().error(error);
    m_changed = true;
    reject();
    return true;
}

void TFrmRaca::btnLeftClick()
{
    Database &db = Database::current();
    Lockers::Locker l;
    if (!read(l))
        return;
    if (!m_rented) {
        const QString error = Lockers::assign(db, l);
        if (closedAsStale(error))
            return;
        m_changed = error.isEmpty();
        finish(error);
        return;
    }
    bool changed = false;
    const QString error = Lockers::takeBack(db, m_locker, l, &changed);
    if (closedAsStale(error))
        return;
    m_changed = changed;
    if (error.isEmpty() && !changed) {
        reject(); // the member was gone and the locker is kept
        return;
    }
    finish(error);
}

void TFrmRaca::btnRightClick()
{
    if (!m_rented) {
        reject();
        return;
    }
    Lockers::Locker l;
    if (!read(l))
        return;
    const QString error = Lockers::change(Database::current(), m_locker, l);
    if (closedAsStale(error))
        return;
    m_changed = error.isEmpty();
    finish(error);
}

bool TFrmRaca::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // Up and Down move between fields, except inside the date boxes where they step the date.
        if (qobject_cast<QLineEdit *>(watched) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace LockerDialog {

bool run(QWidget *owner, int racaNo, const QString &currentGono)
{
    const Lockers::Opening o = Lockers::open(Database::current(), racaNo, currentGono);
    if (!o.refusal.isEmpty()) {
        Prompter::current().info(o.refusal);
        return false;
    }
    if (!o.open)
        return false;
    TFrmRaca dlg(o.locker, o.rented, owner);
    dlg.exec();
    return dlg.changed();
}

} // namespace LockerDialog
