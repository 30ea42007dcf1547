#include "TFrmBiloxOnece.h"

#include "TNumIntEdit.h"
#include "core/Environment.h"
#include "core/IniFile.h"
#include "textutil/Cp949.h"
#include "textutil/Phone.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("SMS");
constexpr int MaxMessage = 1000;
constexpr int SmsBytes = 90;

QLineEdit *lineEdit(const char *name, QWidget *parent, int maxLength = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *btn = new QPushButton(caption, parent);
    btn->setObjectName(QString::fromLatin1(name));
    return btn;
}

} // namespace

TFrmBiloxOnece::TFrmBiloxOnece(const QString &iniFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("FrmBiloxOnece"));
    setWindowTitle(QStringLiteral("메세지 보내기 [") + Environment::versionText() + QLatin1Char(']'));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);

    // Sender: name, number, company id and balance.
    auto *sender = new QGroupBox(QStringLiteral("보내는 사람"), this);
    auto *sg = new QGridLayout(sender);
    m_edtUserName = lineEdit("edtUserName", sender);
    sg->addWidget(new QLabel(QStringLiteral("성명"), sender), 0, 0);
    sg->addWidget(m_edtUserName, 0, 1, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("전화"), sender), 1, 0);
    const char *senderNames[3] = {"edtSenderTel1", "edtSenderTel2", "edtSenderTel3"};
    for (int i = 0; i < 3; ++i) {
        m_edtSenderTel[i] = lineEdit(senderNames[i], sender, i == 0 ? 3 : 4);
        sg->addWidget(m_edtSenderTel[i], 1, 1 + i);
    }
    sg->addWidget(new QLabel(QStringLiteral("아이디"), sender), 2, 0);
    m_edtUserId = lineEdit("edtUserId", sender);
    sg->addWidget(m_edtUserId, 2, 1, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("잔액"), sender), 3, 0);
    m_dspCurrent = new TNumIntEdit(sender);
    m_dspCurrent->setObjectName(QStringLiteral("dspCurrent"));
    m_dspCurrent->setReadOnly(true);
    m_dspCurrent->setFocusPolicy(Qt::NoFocus);
    m_dspCurrent->setValue(0);
    sg->addWidget(m_dspCurrent, 3, 1, 1, 3);
    auto *senderButtons = new QHBoxLayout;
    senderButtons->addWidget(button(QStringLiteral("결과"), "BtnReport", sender));
    senderButtons->addWidget(button(QStringLiteral("충전"), "btnCharge", sender));
    senderButtons->addWidget(button(QStringLiteral("잔액"), "btnQueryPay", sender));
    sg->addLayout(senderButtons, 4, 0, 1, 4);
    m_cbEmbedBr = new QCheckBox(QStringLiteral("프로그램 안에서 웹 페이지 열기"), sender);
    m_cbEmbedBr->setObjectName(QStringLiteral("cbEmbedBr"));
    sg->addWidget(m_cbEmbedBr, 5, 0, 1, 4);
    outer->addWidget(sender);

    // Picture of a picture message (sending pictures comes with the send path).
    auto *picture = new QHBoxLayout;
    m_edtImgFile = lineEdit("edtImgFile", this);
    m_edtImgFile->setReadOnly(true);
    m_edtImgFile->setToolTip(QStringLiteral("이미지 선택"));
    connect(m_edtImgFile, &QLineEdit::textChanged, this, &TFrmBiloxOnece::messageChanged);
    picture->addWidget(m_edtImgFile, 1);
    m_btnImgFile = button(QStringLiteral("첨부"), "btnImgFile", this);
    picture->addWidget(m_btnImgFile);
    m_btnPreView = button(QStringLiteral("미리보기"), "btnPreView", this);
    m_btnPreView->setToolTip(QStringLiteral("첨부 이미지 미리보기"));
    picture->addWidget(m_btnPreView);
    outer->addLayout(picture);

    m_edtMessage = new QPlainTextEdit(this);
    m_edtMessage->setObjectName(QStringLiteral("edtMessage"));
    m_edtMessage->setTabChangesFocus(true);
    m_edtMessage->setMinimumHeight(150);
    connect(m_edtMessage, &QPlainTextEdit::textChanged, this, &TFrmBiloxOnece::messageChanged);
    outer->addWidget(m_edtMessage, 1);
    m_dspLen = new QLabel(QStringLiteral("0/1000"), this);
    m_dspLen->setObjectName(QStringLiteral("dspLen"));
    m_dspLen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(m_dspLen);

    // Recipient, type and the send button.
    auto *cust = new QGroupBox(QStringLiteral("받는 사람"), this);
    auto *cg = new QGridLayout(cust);
    m_edtCustName = lineEdit("edtCustName", cust);
    m_edtCustName->setToolTip(QStringLiteral("받는사람 성명"));
    cg->addWidget(new QLabel(QStringLiteral("성명"), cust), 0, 0);
    cg->addWidget(m_edtCustName, 0, 1, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("전화"), cust), 1, 0);
    const char *custNames[3] = {"edtCustTel1", "edtCustTel2", "edtCustTel3"};
    for (int i = 0; i < 3; ++i) {
        m_edtCustTel[i] = lineEdit(custNames[i], cust, i == 0 ? 3 : 4);
        cg->addWidget(m_edtCustTel[i], 1, 1 + i);
    }
    auto *kind = new QGroupBox(QStringLiteral("구분"), cust);
    kind->setObjectName(QStringLiteral("gubun"));
    auto *kindRow = new QHBoxLayout(kind);
    m_gubun = new QButtonGroup(this);
    const char *kinds[3] = {"SMS", "LMS", "MMS"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(kinds[i]), kind);
        radio->setObjectName(QStringLiteral("gubun") + QString::fromLatin1(kinds[i]));
        m_gubun->addButton(radio, i);
        kindRow->addWidget(radio);
    }
    m_gubun->button(Sms)->setChecked(true);
    cg->addWidget(kind, 2, 0, 1, 4);
    m_btnSend = button(QStringLiteral("전송"), "btnSend", cust);
    m_btnSend->setMinimumHeight(36);
    cg->addWidget(m_btnSend, 3, 0, 1, 4);
    outer->addWidget(cust);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    const QString texts[4] = {QStringLiteral("DLL 실패"), QStringLiteral("결과"), QString(),
                              QStringLiteral("단가 L:50 M:200원")};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], m_status);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        m_status->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    outer->addWidget(m_status);

    m_inputs = {m_edtUserName, m_edtSenderTel[0], m_edtSenderTel[1], m_edtSenderTel[2], m_edtUserId,
                m_edtCustName, m_edtCustTel[0], m_edtCustTel[1], m_edtCustTel[2]};
    for (QLineEdit *edit : std::as_const(m_inputs))
        edit->installEventFilter(this);
    for (QLineEdit *edit : {m_edtSenderTel[0], m_edtSenderTel[1], m_edtSenderTel[2], m_edtCustTel[0],
                            m_edtCustTel[1], m_edtCustTel[2]})
        edit->setAttribute(Qt::WA_InputMethodEnabled, false); // digits only, no composed Hangul
    // Tab follows the layout: sender fields, id, message, recipient.
    QWidget *order[] = {m_edtUserName, m_edtSenderTel[0], m_edtSenderTel[1], m_edtSenderTel[2],
                        m_edtUserId, m_edtMessage, m_edtCustName, m_edtCustTel[0],
                        m_edtCustTel[1], m_edtCustTel[2], m_btnSend};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    readSettings();
    messageChanged();
    resize(380, 640);
}

TFrmBiloxOnece::~TFrmBiloxOnece() = default;

QString TFrmBiloxOnece::barcodeFile()
{
    return QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/')) + QStringLiteral("talvernbarcode.jpg");
}

void TFrmBiloxOnece::setTel(QLineEdit *const parts[3], const QString &number)
{
    const Phone::TelParts tel = Phone::SplitTel(number);
    parts[0]->setText(tel.area);
    parts[1]->setText(tel.middle);
    parts[2]->setText(tel.last);
}

void TFrmBiloxOnece::applyHandOff(const QStringList &fields)
{
    if (fields.size() != 2 && fields.size() != 4)
        return;
    m_edtCustName->setText(fields.at(0));
    if (!fields.at(1).isEmpty())
        setTel(m_edtCustTel, fields.at(1));
    if (fields.size() == 2)
        return;
    m_edtImgFile->setText(barcodeFile());
    m_btnImgFile->setEnabled(false);
    if (!fields.at(3).isEmpty())
        setTel(m_edtSenderTel, fields.at(3));
    m_edtUserName->setText(fields.at(2));
    m_edtMessage->appendPlainText(m_edtCustName->text() + QStringLiteral("님의 고객번호 입니다."));
    m_edtMessage->appendPlainText(fields.at(2));
    m_edtMessage->appendPlainText(fields.at(3));
}

int TFrmBiloxOnece::messageType() const
{
    return m_gubun->checkedId();
}

void TFrmBiloxOnece::messageChanged()
{
    QString text = m_edtMessage->toPlainText();
    if (text.size() > MaxMessage) {
        text.truncate(MaxMessage);
        const QSignalBlocker block(m_edtMessage);
        m_edtMessage->setPlainText(text);
        m_edtMessage->moveCursor(QTextCursor::End);
    }
    const int bytes = Cp949::byteLength(text);
    m_dspLen->setText(QStringLiteral("%1/%2").arg(bytes).arg(MaxMessage));
    const bool picture = !m_edtImgFile->text().isEmpty();
    const int type = picture ? Mms : bytes > SmsBytes ? Lms : Sms;
    m_gubun->button(type)->setChecked(true);
}

void TFrmBiloxOnece::readSettings()
{
    const IniFile ini(m_iniFile);
    const auto text = [&ini](const char *key) {
        return ini.value(Section, QString::fromLatin1(key)).value_or(QString());
    };
    m_edtUserId->setText(text("USERID"));
    m_edtUserName->setText(text("SANGHO"));
    m_edtSenderTel[0]->setText(text("PHONE1"));
    m_edtSenderTel[1]->setText(text("PHONE2"));
    m_edtSenderTel[2]->setText(text("PHONE3"));
    bool okLeft = false, okTop = false;
    const int left = text("LEFT").trimmed().toInt(&okLeft);
    const int top = text("TOP").trimmed().toInt(&okTop);
    move(okLeft ? left : 100, okTop ? top : 300);
}

void TFrmBiloxOnece::writeSettings()
{
    IniFile ini(m_iniFile);
    ini.setValue(Section, QStringLiteral("USERID"), m_edtUserId->text());
    ini.setValue(Section, QStringLiteral("SANGHO"), m_edtUserName->text());
    ini.setValue(Section, QStringLiteral("PHONE1"), m_edtSenderTel[0]->text());
    ini.setValue(Section, QStringLiteral("PHONE2"), m_edtSenderTel[1]->text());
    ini.setValue(Section, QStringLiteral("PHONE3"), m_edtSenderTel[2]->text());
    ini.setValue(Section, QStringLiteral("LEFT"), QString::number(x()));
    ini.setValue(Section, QStringLiteral("TOP"), QString::number(y()));
    ini.save();
}

void TFrmBiloxOnece::closeEvent(QCloseEvent *event)
{
    writeSettings();
    QWidget::closeEvent(event);
    emit closed();
}

void TFrmBiloxOnece::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the working screen.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFrmBiloxOnece::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        focusNextChild();
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    default:
        break;
    }
    const bool numberField = edit != m_edtUserName && edit != m_edtUserId && edit != m_edtCustName;
    if (numberField && !key->text().isEmpty()) {
        const QChar ch = key->text().at(0);
        const bool allowed = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-') || ch == QChar(0x08);
        if (!allowed && ch.isPrint())
            return true;
        if (!allowed && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete
            && !(key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
