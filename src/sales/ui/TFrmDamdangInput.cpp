#include "TFrmDamdangInput.h"

#include "core/Clock.h"
#include "members/ui/TPhoneDBEdit.h"
#include "core/DateText.h"
#include "core/ui/FieldLimit.h"
#include "sales/TrainerBirthday.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const QString Solar = QStringLiteral("양");
const QString Lunar = QStringLiteral("음");

QLineEdit *phoneEdit(QWidget *parent, const QString &field)
{
    auto *edit = new TPhoneDBEdit(parent);
    edit->setFieldName(field);
    FieldLimit::bind(edit, QStringLiteral("DamDang"), field);
    return edit;
}
} // namespace

TFrmDamdangInput::TFrmDamdangInput(qint64 no, QWidget *parent)
    : CatalogueEntry(Catalogue::Kind::Trainer, no, QStringLiteral("트레이너 [추가/수정]"), QStringLiteral("FrmDamdangInput"),
                     parent)
{
    codeBox(QStringLiteral("코드"));
    m_name = new QLineEdit(m_row.value(QStringLiteral("DamdangName")).toString(), this);
    m_name->setObjectName(QStringLiteral("edtDamdangName"));
    FieldLimit::bind(m_name, QStringLiteral("DamDang"), QStringLiteral("DamdangName"));
    form()->addRow(QStringLiteral("담당성명"), m_name);

    m_juno = new QLineEdit(m_row.value(QStringLiteral("Juno")).toString(), this);
    m_juno->setObjectName(QStringLiteral("edtJuno"));
    m_juno->setReadOnly(true);
    m_juno->setFocusPolicy(Qt::NoFocus);
    form()->addRow(QStringLiteral("주민번호"), m_juno);

    m_birthDay = new QLineEdit(m_row.value(QStringLiteral("BirthDay")).toString(), this);
    m_birthDay->setObjectName(QStringLiteral("edtBirthDay"));
    FieldLimit::bind(m_birthDay, QStringLiteral("DamDang"), QStringLiteral("BirthDay"));
    m_birthDay->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_solar = new QRadioButton(Solar, this);
    m_solar->setObjectName(QStringLiteral("rbSolar"));
    m_lunar = new QRadioButton(Lunar, this);
    m_lunar->setObjectName(QStringLiteral("rbLunar"));
    auto *calendar = new QButtonGroup(this);
    calendar->addButton(m_solar);
    calendar->addButton(m_lunar);
    const QString stored = m_row.value(QStringLiteral("Em")).toString();
    if (stored == Lunar)
        m_lunar->setChecked(true);
    else if (stored == Solar || no < 0)
        m_solar->setChecked(true);
    auto *birth = new QHBoxLayout;
    birth->addWidget(m_birthDay);
    birth->addWidget(m_solar);
    birth->addWidget(m_lunar);
    form()->addRow(QStringLiteral("생년월일"), birth);

    m_yBirthDay = new QLineEdit(m_row.value(QStringLiteral("yBirthDay")).toString(), this);
    m_yBirthDay->setObjectName(QStringLiteral("edtYBirthDay"));
    m_yBirthDay->setReadOnly(true);
    m_yBirthDay->setFocusPolicy(Qt::NoFocus); // computed; Tab passes it by
    form()->addRow(QStringLiteral("금년생일"), m_yBirthDay);

    for (int i = 0; i < 3; ++i) {
        const QString field = QStringLiteral("Tel%1").arg(i + 1);
        m_tels[i] = phoneEdit(this, field);
        m_tels[i]->setObjectName(QStringLiteral("edt") + field);
        m_tels[i]->setText(m_row.value(field).toString());
        form()->addRow(QStringLiteral("전화%1").arg(i + 1), m_tels[i]);
    }

    connect(m_solar, &QRadioButton::toggled, this, [this](bool) { recomputeBirthday(); });
    // A birthday typed anew must not leave last year's reckoning behind.
    connect(m_birthDay, &QLineEdit::editingFinished, this, [this] {
        if (m_birthDay->isModified()) {
            m_birthDay->setModified(false);
            recomputeBirthday();
        }
    });
    setMinimumWidth(360);
    finish({m_name, m_birthDay, m_solar, m_lunar, m_tels[0], m_tels[1], m_tels[2]});
}

QString TFrmDamdangInput::em() const
{
    return m_lunar->isChecked() ? Lunar : m_solar->isChecked() ? Solar : m_row.value(QStringLiteral("Em")).toString();
}

void TFrmDamdangInput::recomputeBirthday()
{
    if (!DateText::looksLikeDate(m_birthDay->text()))
        return;
    m_yBirthDay->setText(TrainerBirthday::recompute(m_birthDay->text(), em(), m_yBirthDay->text(), Clock::today()));
}

QVariantMap TFrmDamdangInput::values() const
{
    QVariantMap v{{QStringLiteral("DamdangName"), m_name->text()},
                  {QStringLiteral("BirthDay"), m_birthDay->text()},
                  {QStringLiteral("Em"), em()},
                  {QStringLiteral("yBirthDay"), m_yBirthDay->text()}};
    for (int i = 0; i < 3; ++i)
        v.insert(QStringLiteral("Tel%1").arg(i + 1), m_tels[i]->text());
    return v;
}
