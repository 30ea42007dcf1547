#include "TFrmBiloxOnece.h"

#include "StatusPanels.h"
#include "TFrmPreView.h"
#include "TFrmWeb.h"
#include "TNumIntEdit.h"
#include "core/Environment.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/ui/ScreenFit.h"
#include "textutil/Cp949.h"
#include "textutil/Phone.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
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
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("SMS");
constexpr int MaxMessage = 1000;
constexpr int SmsBytes = 90;
constexpr qint64 MaxPictureBytes = 20000;
constexpr int MaxPictureWidth = 176;
constexpr int MaxPictureHeight = 144;

TFrmBiloxOnece::FileChooser &fileChooser()
{
    static TFrmBiloxOnece::FileChooser chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
    };
    return chooser;
}

// Restores the cursor on every way out of a send.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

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

namespace {

// The picture at the top of the window; the window has a small frame, so it is moved by
// dragging the picture.
class DragBanner : public QWidget
{
public:
    explicit DragBanner(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Image"));
        setFixedHeight(44);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x2f, 0x6f, 0xb8));
        g.setColorAt(1, QColor(0x7f, 0xb6, 0xe8));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("문자 메세지 보내기"));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_grab = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            window()->move(e->globalPosition().toPoint() - m_grab);
    }

private:
    QPoint m_grab;
};

} // namespace

TFrmBiloxOnece::TFrmBiloxOnece(const QString &iniFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("FrmBiloxOnece"));
    setWindowTitle(QStringLiteral("메세지 보내기 [") + Environment::versionText() + QLatin1Char(']'));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    outer->addWidget(new DragBanner(this));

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
    auto *report = button(QStringLiteral("결과"), "BtnReport", sender);
    auto *charge = button(QStringLiteral("충전"), "btnCharge", sender);
    auto *queryPay = button(QStringLiteral("잔액"), "btnQueryPay", sender);
    connect(report, &QPushButton::clicked, this, [this] { BtnReportClick(); });
    connect(charge, &QPushButton::clicked, this, [this] { btnChargeClick(); });
    connect(queryPay, &QPushButton::clicked, this, [this] { btnQueryPayClick(); });
    senderButtons->addWidget(report);
    senderButtons->addWidget(charge);
    senderButtons->addWidget(queryPay);
    sg->addLayout(senderButtons, 4, 0, 1, 4);
    m_cbEmbedBr = new QCheckBox(QStringLiteral("프로그램 안에서 웹 페이지 열기"), sender);
    m_cbEmbedBr->setObjectName(QStringLiteral("cbEmbedBr"));
    sg->addWidget(m_cbEmbedBr, 5, 0, 1, 4);
    outer->addWidget(sender);

    // Picture of a picture message.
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
    connect(m_btnImgFile, &QPushButton::clicked, this, [this] { btnImgFileClick(); });
    connect(m_btnPreView, &QPushButton::clicked, this, [this] { btnPreViewClick(); });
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
    connect(m_btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    cg->addWidget(m_btnSend, 3, 0, 1, 4);
    outer->addWidget(cust);

    m_waiting = ScreenBusy::noteLabel(this);
    outer->addWidget(m_waiting);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    const QString texts[4] = {QStringLiteral("DLL 실패"), QStringLiteral("결과"), QString(),
                              QStringLiteral("단가 L:50 M:200원")};
    StatusPanels::build(m_status, texts, m_panels, 2);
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

    // Both libraries are held while the screen is open; "전송" stays enabled either way and
    // says what is missing when pressed.
    const bool smsLoaded = m_sms.load();
    const bool mmsLoaded = m_mms.load();
    m_panels[0]->setText(smsLoaded && mmsLoaded ? QStringLiteral("DLL OK") : QStringLiteral("DLL 실패"));

    readSettings();
    messageChanged();
    resize(380, 640);
}

TFrmBiloxOnece::~TFrmBiloxOnece() = default;

void TFrmBiloxOnece::showWaiting(const QString &note)
{
    m_waiting->setText(note);
    m_waiting->setVisible(!note.isEmpty());
}

QString TFrmBiloxOnece::waitingNote() const
{
    return m_waiting->text();
}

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

void TFrmBiloxOnece::showEvent(QShowEvent *event)
{
    // The remembered place (by default 300 from the top) may lie partly off a smaller screen.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ScreenFit::keepInside(this);
    }
    QWidget::showEvent(event);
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
    // Only what would be typed into a number field is filtered: Tab, Shift+Tab, Backspace, the
    // arrows and the shortcuts pass as in any box.
    const bool numberField = edit != m_edtUserName && edit != m_edtUserId && edit != m_edtCustName;
    const QString typed = key->text();
    const bool typing = typed.size() == 1 && typed.at(0).isPrint()
                        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (numberField && typing) {
        const QChar ch = typed.at(0);
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-')))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- sending

void TFrmBiloxOnece::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void TFrmBiloxOnece::alert(const QString &text, const QString &title)
{
    const ScreenBusy::Hold box(m_busy);
    Prompter::current().message(Prompter::Kind::Error, text, title);
}

// Without the library there is nothing to call: say so, and where it was looked for.
bool TFrmBiloxOnece::libraryReady(BiloxLibraryBase &library)
{
    if (library.isLoaded())
        return true;
    alert(QStringLiteral("문자 전송 모듈(%1)을 불러오지 못해 보낼 수 없습니다.\n"
                         "프로그램 폴더(%2)에 파일이 있는지 확인한 뒤 프로그램을 다시 시작하세요.")
              .arg(library.fileName(), QDir::toNativeSeparators(Paths::programDir())));
    return false;
}

QString TFrmBiloxOnece::userId() const
{
    return m_edtUserId->text().trimmed();
}

QStringList TFrmBiloxOnece::parts(QLineEdit *const edits[3]) const
{
    return {edits[0]->text(), edits[1]->text(), edits[2]->text()};
}

namespace {

// A number part goes out only as plain digits: an empty part, a space or a letter is refused.
bool telPartsValid(const QStringList &parts)
{
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar ch : part)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
    }
    return true;
}

} // namespace

bool TFrmBiloxOnece::checkInputs()
{
    const auto refuse = [this](const QString &text, QWidget *focus) {
        alert(text);
        focus->setFocus();
        return false;
    };
    if (m_edtMessage->toPlainText().trimmed().isEmpty())
        return refuse(QStringLiteral("메세지 내용을 입력하세요."), m_edtMessage);
    if (m_edtCustName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("받는사람 성명를 입력하세요."), m_edtCustName);
    if (!telPartsValid(parts(m_edtCustTel)))
        return refuse(QStringLiteral("받는 사람 전화번호를 올바르게 입력하세요."), m_edtCustTel[0]);
    if (userId().isEmpty())
        return refuse(QStringLiteral("아이디를 입력하세요"), m_edtUserId);
    if (m_edtUserName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("보내는 사람 성명를 입력하세요"), m_edtUserName);
    if (!telPartsValid(parts(m_edtSenderTel)))
        return refuse(QStringLiteral("보내는 사람 전화번호를 올바르게 입력하세요"), m_edtSenderTel[0]);
    return true;
}

void TFrmBiloxOnece::btnSendClick()
{
    const ScreenBusy::Hold sending(m_busy);
    const WaitCursor wait;
    if (!checkInputs())
        return;
    if (messageType() == Sms)
        smsPath();
    else
        picturePath();
}

bool TFrmBiloxOnece::btnQueryPayClick()
{
    if (userId().isEmpty()) {
        alert(QStringLiteral("아이디를 입력하세요"));
        m_edtUserId->setFocus();
        return false;
    }
    if (!libraryReady(m_sms))
        return false;
    int balance = 0, price = 0;
    const int code = m_sms.UserCashCheck(userId(), Bilox::CompanyCode(), balance, price);
    if (!Bilox::smsOk(code)) {
        alert(Bilox::smsCodeText(code));
        return false;
    }
    m_dspCurrent->setValue(balance);
    FCallPrice = price;
    return true;
}

void TFrmBiloxOnece::smsPath()
{
    const QString message = m_edtMessage->toPlainText();
    if (Cp949::byteLength(message) > SmsBytes) {
        alert(QStringLiteral("메세지가 90바이트를 초과 하였습니다.\r\nMMS로 전송하세요."), QStringLiteral("메세지 길이 오류"));
        m_gubun->button(Lms)->setChecked(true);
        return;
    }
    if (!libraryReady(m_sms))
        return;
    if (m_dspCurrent->value() == 0 && !btnQueryPayClick())
        return;
    if (m_dspCurrent->value() < FCallPrice) {
        alert(QStringLiteral("잔액이 부족합니다.\r\r요금을 충전하고 발송하세요"));
        return;
    }
    const QString name = m_edtCustName->text().trimmed();
    const int code = m_sms.SMSUnitSend(userId(), m_edtUserName->text().trimmed(), Bilox::CompanyCode(),
                                       Bilox::CompanyName(), parts(m_edtSenderTel), name, parts(m_edtCustTel),
                                       message, QStringLiteral("00000000"), QStringLiteral("000000"), 1);
    if (Bilox::smsOk(code)) {
        m_dspCurrent->setValue(m_dspCurrent->value() - FCallPrice);
        m_panels[2]->setText(QLatin1Char('[') + name + QStringLiteral("] 성공"));
        return;
    }
    m_panels[2]->setText(QLatin1Char('[') + name + QStringLiteral("] 실패"));
    alert(Bilox::smsCodeText(code));
}

QString TFrmBiloxOnece::pictureRefusal(const QString &path)
{
    const QString fileSize = QStringLiteral("파일 크기 오류");
    const QString imageSize = QStringLiteral("이미지 크기 오류");
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxPictureBytes)
        return fileSize;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileSize;
    const QByteArray bytes = file.read(MaxPictureBytes + 1);
    if (bytes.size() > MaxPictureBytes)
        return fileSize; // grew since it was looked at
    // By content, whatever the name says; a cut-off file lacks the end marker that a whole
    // one carries (the decoder itself would fill the missing rows with grey).
    QByteArray body = bytes;
    while (body.endsWith('\0'))
        body.chop(1);
    if (!body.startsWith("\xff\xd8\xff") || !body.endsWith("\xff\xd9"))
        return imageSize;
    QBuffer buffer(&body);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg")
        return imageSize;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxPictureWidth || size.height() > MaxPictureHeight)
        return imageSize;
    if (reader.read().isNull())
        return imageSize;
    return {};
}

void TFrmBiloxOnece::picturePath()
{
    const QString message = m_edtMessage->toPlainText();
    const QString picture = m_edtImgFile->text();
    if (Cp949::byteLength(message) <= SmsBytes && picture.isEmpty()) {
        smsPath();
        return;
    }
    if (!picture.isEmpty()) {
        const QString refusal = pictureRefusal(picture);
        if (refusal == QStringLiteral("파일 크기 오류")) {
            alert(QStringLiteral("첨부한 이미지 파일이 없거나 파일크기가 20Kbte를 초과 하였습니다."), refusal);
            return;
        }
        if (!refusal.isEmpty()) {
            alert(QStringLiteral("첨부한 이미지 파일이 없거나 이미지 크기(176X144)가  초과 하였습니다."), refusal);
            return;
        }
    }
    if (!libraryReady(m_mms))
        return;
    const QString to = parts(m_edtCustTel).join(QString());
    int result = 0;
    const bool done = m_mms.MMSSendDongbo(QStringLiteral("00001"), QStringLiteral("D"), userId(), Bilox::CompanyCode(),
                                          to, parts(m_edtSenderTel).join(QString()), m_edtCustName->text().trimmed(),
                                          message, QStringLiteral("00000000000000"), picture, result);
    if (!done) {
        // The call never reached the service: the user must not believe the message went out.
        m_panels[2]->setText(QLatin1Char('[') + to + QStringLiteral("] 전송 실패"));
        alert(QStringLiteral("문자 회사 서버와 통신하지 못해 메세지를 보내지 못했습니다.\n"
                             "인터넷 연결을 확인한 뒤 다시 보내세요."));
        return;
    }
    if (result == 1) {
        m_panels[2]->setText(QLatin1Char('[') + to + QStringLiteral("] 전송 성공"));
        return;
    }
    m_panels[2]->setText(QLatin1Char('[') + to + QStringLiteral("] 전송 실패"));
    alert(Bilox::mmsCodeText(result));
}

// --- picture

void TFrmBiloxOnece::btnImgFileClick()
{
    const ScreenBusy::Hold dialog(m_busy); // the chooser, then the preview
    const QString path = fileChooser()(this);
    if (path.isEmpty())
        return;
    TFrmPreView preview(this);
    preview.loadFromFile(path);
    if (preview.exec() != QDialog::Accepted)
        return;
    m_edtImgFile->setText(QDir::toNativeSeparators(path)); // the type follows as MMS
}

void TFrmBiloxOnece::btnPreViewClick()
{
    const QString path = m_edtImgFile->text();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const ScreenBusy::Hold dialog(m_busy);
    TFrmPreView preview(this);
    preview.loadFromFile(path);
    preview.exec();
}

// --- web pages

void TFrmBiloxOnece::openPage(const QString &path, const QString &caption)
{
    const ScreenBusy::Hold box(m_busy); // a page without an address is a box
    if (userId().isEmpty()) {
        alert(QStringLiteral("아이디를 입력하세요"));
        m_edtUserId->setFocus();
        return;
    }
    const QString page = path + QString::fromLatin1(QUrl::toPercentEncoding(userId()));
    if (const QString opened = TFrmWeb::openCompanyPage(this, m_iniFile, page, caption, m_cbEmbedBr->isChecked()); !opened.isEmpty())
        URL = opened;
}

void TFrmBiloxOnece::btnChargeClick()
{
    openPage(QStringLiteral("/client/talvern/cash.asp?usercode="), QStringLiteral("빌록스 문자 요금충전"));
}

void TFrmBiloxOnece::BtnReportClick()
{
    openPage(QStringLiteral("/client/talvern/result.asp?usercode="), QStringLiteral("빌록스 문자 전송결과"));
}
