#include "TFrmSetup.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/EntryKeys.h"
#include "core/ui/FieldLimit.h"

#include "app/BasicSettings.h"
#include "core/Environment.h"
#include "core/Prompter.h"
#include "datastore/RowCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->addItems(items);
    return c;
}

QLineEdit *number(QWidget *parent, const char *name, bool fraction)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(60);
    if (fraction) {
        auto *v = new QDoubleValidator(0, 100, 2, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        e->setValidator(v);
    } else {
        e->setValidator(new QIntValidator(0, 99999, e));
    }
    return e;
}

void choose(QComboBox *c, const QString &value)
{
    if (c->findText(value) < 0)
        c->addItem(value); // a value written elsewhere stays as it is
    c->setCurrentIndex(c->findText(value));
}

QString numberText(const QVariant &v)
{
    if (v.isNull())
        return {};
    return QLocale::c().toString(v.toDouble(), 'g', 12);
}

// An empty box stays empty (null), for the rules to refuse rather than store 0.
QVariant numberValue(const QLineEdit *e)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(e->text().trimmed(), &ok);
    return ok ? QVariant(d) : QVariant();
}

QLabel *label(const char *text) { return new QLabel(QString::fromUtf8(text)); }

} // namespace

TFrmSetup::TFrmSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("기초설정"));

    m_reader = combo(this, "DBComboBox1", BasicSettings::readerModels());
    m_port = combo(this, "DBComboBox2", BasicSettings::ports());
    m_readStart = number(this, "DBEdit1", false);
    m_readEnd = number(this, "DBEdit2", false);
    m_cashRate = number(this, "DBEdit4", true);
    m_creditRate = number(this, "DBEdit6", true);
    m_printer = combo(this, "DBComboBox3", BasicSettings::printerModels());
    m_port2 = combo(this, "DBComboBox4", BasicSettings::ports());
    m_birthChk = number(this, "DBEdit5", false);
    m_backupChk = number(this, "DBEdit7", false);
    m_printerUse = new QCheckBox(QStringLiteral("일일중복방문 허용"), this);
    m_printerUse->setObjectName(QStringLiteral("DBCheckBox1"));
    m_backupPath = new QLineEdit(this);
    m_backupPath->setObjectName(QStringLiteral("DBEdit3"));
    FieldLimit::bind(m_backupPath, QStringLiteral("Setup"), QStringLiteral("BackupPath"));
    m_backupPath->setMinimumWidth(260);
    m_online = new QCheckBox(QStringLiteral("온라인 버전 확인후 자동업데이트 실행"), this);
    m_online->setObjectName(QStringLiteral("onlineCheckBox"));

    auto *reader = new QGroupBox(QStringLiteral("리더기 설정"), this);
    auto *rg = new QGridLayout(reader);
    rg->addWidget(label("종  류"), 0, 0);
    rg->addWidget(m_reader, 0, 1, 1, 4);
    rg->addWidget(label("사용포트"), 1, 0);
    rg->addWidget(m_port, 1, 1, 1, 4);
    rg->addWidget(label("유효자리"), 2, 0);
    rg->addWidget(m_readStart, 2, 1);
    rg->addWidget(label("부터"), 2, 2);
    rg->addWidget(m_readEnd, 2, 3);
    rg->addWidget(label("자리"), 2, 4);

    auto *rates = new QGroupBox(QStringLiteral("상품 판매시 적립율 설정"), this);
    auto *ag = new QGridLayout(rates);
    ag->addWidget(label("현금 적립율"), 0, 0);
    ag->addWidget(m_cashRate, 0, 1);
    ag->addWidget(label("%"), 0, 2);
    ag->addWidget(label("카드적립율"), 1, 0);
    ag->addWidget(m_creditRate, 1, 1);
    ag->addWidget(label("%"), 1, 2);
    ag->setColumnStretch(3, 1);

    auto *printer = new QGroupBox(QStringLiteral("영수증 프린터 / 발신자표시(CID) 설정"), this);
    auto *pg = new QGridLayout(printer);
    pg->addWidget(label("종  류"), 0, 0);
    pg->addWidget(m_printer, 0, 1);
    pg->addWidget(label("사용포트"), 1, 0);
    pg->addWidget(m_port2, 1, 1);
    pg->setRowStretch(2, 1);
    pg->setColumnStretch(2, 1);

    auto *other = new QGroupBox(QStringLiteral("기타 설정"), this);
    auto *og = new QGridLayout(other);
    og->addWidget(label("생일 체크 기간"), 0, 0);
    og->addWidget(m_birthChk, 0, 1);
    og->addWidget(label("일"), 0, 2);
    og->addWidget(label("자료 백업 주기"), 1, 0);
    og->addWidget(m_backupChk, 1, 1);
    og->addWidget(label("일"), 1, 2);
    og->addWidget(m_printerUse, 2, 0, 1, 4);
    og->addWidget(label("백업경로"), 3, 0);
    og->addWidget(m_backupPath, 3, 1, 1, 3);
    og->addWidget(m_online, 4, 0, 1, 4);
    og->setColumnStretch(3, 1);

    const ApplyCancel buttons = ApplyCancel::create(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto *grid = new QGridLayout;
    grid->addWidget(reader, 0, 0);
    grid->addWidget(rates, 0, 1);
    grid->addWidget(printer, 1, 0);
    grid->addWidget(other, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    new EntryKeys({m_reader, m_port, m_readStart, m_readEnd, m_cashRate, m_creditRate, m_printer, m_port2,
                   m_birthChk, m_backupChk, m_printerUse, m_backupPath, m_online},
                  m_ok, this);
    connect(m_ok, &QPushButton::clicked, this, &TFrmSetup::btnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
    m_reader->setFocus();
}

void TFrmSetup::FormCreate()
{
    m_row = BasicSettings::open(&m_loaded);
    choose(m_reader, m_row.value(QStringLiteral("Reader")).toString());
    choose(m_port, m_row.value(QStringLiteral("Port")).toString());
    choose(m_printer, m_row.value(QStringLiteral("Printer")).toString());
    choose(m_port2, m_row.value(QStringLiteral("Port2")).toString());
    m_readStart->setText(numberText(m_row.value(QStringLiteral("ReadStart"))));
    m_readEnd->setText(numberText(m_row.value(QStringLiteral("ReadEnd"))));
    m_cashRate->setText(numberText(m_row.value(QStringLiteral("CashRate"))));
    m_creditRate->setText(numberText(m_row.value(QStringLiteral("CreditRate"))));
    m_birthChk->setText(numberText(m_row.value(QStringLiteral("BirthChk"))));
    m_backupChk->setText(numberText(m_row.value(QStringLiteral("BackupChk"))));
    m_printerUse->setChecked(m_row.value(QStringLiteral("PrinterUse")).toInt() != 0);
    m_backupPath->setText(m_row.value(QStringLiteral("BackupPath")).toString());
    m_online->setChecked(Environment::readUpdateChoice() == 1);
}

void TFrmSetup::collect()
{
    m_row.insert(QStringLiteral("Reader"), m_reader->currentText());
    m_row.insert(QStringLiteral("Port"), m_port->currentText());
    m_row.insert(QStringLiteral("Printer"), m_printer->currentText());
    m_row.insert(QStringLiteral("Port2"), m_port2->currentText());
    m_row.insert(QStringLiteral("ReadStart"), numberValue(m_readStart));
    m_row.insert(QStringLiteral("ReadEnd"), numberValue(m_readEnd));
    m_row.insert(QStringLiteral("CashRate"), numberValue(m_cashRate));
    m_row.insert(QStringLiteral("CreditRate"), numberValue(m_creditRate));
    m_row.insert(QStringLiteral("BirthChk"), numberValue(m_birthChk));
    m_row.insert(QStringLiteral("BackupChk"), numberValue(m_backupChk));
    m_row.insert(QStringLiteral("PrinterUse"), m_printerUse->isChecked() ? 1 : 0);
    m_row.insert(QStringLiteral("BackupPath"), m_backupPath->text());
}

void TFrmSetup::btnOkClick()
{
    collect();
    const QString refusal = BasicSettings::apply(m_row, m_loaded);
    if (!refusal.isEmpty()) {
        Prompter::current().warning(refusal);
        if (refusal == RowCheck::ChangedRefusal) {
            reject(); // the settings row is gone (a restore on another desk): open it again
            return;
        }
        const QHash<QString, QLineEdit *> boxes = {
            {QStringLiteral("ReadStart"), m_readStart}, {QStringLiteral("ReadEnd"), m_readEnd},
            {QStringLiteral("CashRate"), m_cashRate},   {QStringLiteral("CreditRate"), m_creditRate},
            {QStringLiteral("BirthChk"), m_birthChk},   {QStringLiteral("BackupChk"), m_backupChk}};
        const BasicSettings::Refusal number = BasicSettings::checkNumbers(m_row);
        if (QLineEdit *box = refusal == number.message ? boxes.value(number.field) : nullptr) {
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    accept();
}

void TFrmSetup::done(int result)
{
    BasicSettings::writeUpdateChoice(m_online->isChecked());
    QDialog::done(result);
}
