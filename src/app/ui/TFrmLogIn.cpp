#include "TFrmLogIn.h"

#include "TFrmChangePasswd.h"

#include "app/LoginUpdateCheck.h"
#include "app/Logins.h"
#include "app/TimeSync.h"
#include "core/LoginState.h"
#include "core/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmLogIn::TFrmLogIn(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmLogIn"));
    setWindowTitle(QStringLiteral("로그인"));
    setFixedSize(420, 250);

    auto *title = new QLabel(QStringLiteral("코르베인+"), this);
    QFont big = title->font();
    big.setPixelSize(30);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);

    auto *userLabel = new QLabel(QStringLiteral("사 용 자"), this);
    auto *passwdLabel = new QLabel(QStringLiteral("비밀번호"), this);
    for (QLabel *l : {userLabel, passwdLabel})
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));

    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("edtUser"));
    m_user->setEditable(true);
    m_user->setInsertPolicy(QComboBox::NoInsert);
    userLabel->setBuddy(m_user);

    m_passwd = new QLineEdit(this);
    m_passwd->setObjectName(QStringLiteral("edtPasswd"));
    m_passwd->setEchoMode(QLineEdit::Password);
    passwdLabel->setBuddy(m_passwd);

    m_login = new QPushButton(QStringLiteral("로그인"), this);
    m_login->setObjectName(QStringLiteral("btnLogin"));
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_login, m_cancel})
        b->setAutoDefault(false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("dspStatus"));
    m_status->setStyleSheet(QStringLiteral("color: #ff3030; font-weight: bold;"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_login, 0, 2);
    grid->addWidget(passwdLabel, 1, 0);
    grid->addWidget(m_passwd, 1, 1);
    grid->addWidget(m_cancel, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 16);
    layout->addWidget(title);
    layout->addStretch();
    layout->addLayout(grid);
    layout->addWidget(m_status);

    connect(m_login, &QPushButton::clicked, this, &TFrmLogIn::btnLoginClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmLogIn::btnCancelClick);
    m_user->lineEdit()->installEventFilter(this);
    m_user->installEventFilter(this);
    m_passwd->installEventFilter(this);

    FormCreate();
}

void TFrmLogIn::FormCreate()
{
    LoginState::setLoggedIn(false);
    // The time and update steps start here and run beside the login; neither holds it up
    // longer than its own short timeout.
    TimeSync::syncAtLogin(QCoreApplication::instance());
    LoginUpdateCheck::run();
    m_status->setText(Logins::ensureMaster());
    m_user->addItems(Logins::names());
    if (m_user->count() > 0)
        m_user->setCurrentIndex(0);
}

void TFrmLogIn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QWidget *over = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
    const QRect area = over ? over->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size()));
    move(area.center() - rect().center());
    m_user->lineEdit()->selectAll();
    // With a name already chosen, the first key typed at the desk is the password.
    if (m_user->currentText().isEmpty())
        m_user->setFocus();
    else
        m_passwd->setFocus();
}

void TFrmLogIn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x1d, 0x3b, 0x5c));
    g.setColorAt(1, QColor(0x5b, 0x8f, 0xb9));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFrmLogIn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_passwd) {
                btnLoginClick();
            } else {
                m_passwd->setFocus();
                m_passwd->selectAll();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogIn::btnLoginClick()
{
    const Logins::CheckResult result = Logins::check(m_user->currentText(), m_passwd->text());
    if (result == Logins::CheckResult::Ok) {
        accept();
        return;
    }
    if (result == Logins::CheckResult::MustChange) {
        // The initial password only opens the way to choosing the login's own.
        TFrmChangePasswd change(m_user->currentText(), m_passwd->text(), this);
        if (change.exec() == QDialog::Accepted) {
            Prompter::current().info(Logins::Text::PasswordChanged);
            accept();
            return;
        }
    }
    // The status line is one short paragraph per line.
    m_status->setText(Logins::checkText(result).replace(QStringLiteral("\r\r"), QStringLiteral("\n")));
    if (result != Logins::CheckResult::UnknownUser) {
        m_passwd->clear();
        m_passwd->setFocus();
    }
}

void TFrmLogIn::btnCancelClick() { reject(); }
