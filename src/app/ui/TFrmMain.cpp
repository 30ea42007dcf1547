#include "TFrmMain.h"

#include "LoginStep.h"
#include "TFrmAbout.h"
#include "app/CloseDuties.h"
#include "app/MenuTable.h"

#include "core/Environment.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/SellerInfo.h"
#include "datastore/Database.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QSqlQuery>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QHash<QString, std::function<void(TFrmMain *)>> &commands()
{
    static QHash<QString, std::function<void(TFrmMain *)>> map;
    return map;
}

std::function<void(TFrmMain *, int, int)> &reportOpener()
{
    static std::function<void(TFrmMain *, int, int)> opener;
    return opener;
}

const char *TagProperty = "Tag";

} // namespace

// The picture that fills the window; the built-in one is painted.
class BackgroundView : public QWidget
{
public:
    using QWidget::QWidget;
    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!m_picture.isNull()) {
            p.drawPixmap(rect(), m_picture);
            return;
        }
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x1d, 0x3b, 0x5c));
        g.setColorAt(1, QColor(0x5b, 0x8f, 0xb9));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(qMax(24, height() / 10));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("코르베인+"));
    }

private:
    QPixmap m_picture;
};

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    resize(1024, 700);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_progressPanel = new QWidget(central);
    m_progressPanel->setObjectName(QStringLiteral("pnProgressBar"));
    auto *progressLayout = new QHBoxLayout(m_progressPanel);
    m_progress = new QProgressBar(m_progressPanel);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    progressLayout->addWidget(m_progress);
    m_progressPanel->hide();
    m_image = new BackgroundView(central);
    m_image->setObjectName(QStringLiteral("Image"));
    layout->addWidget(m_progressPanel);
    layout->addWidget(m_image, 1);
    setCentralWidget(central);

    struct Panel { int width; bool centred; const char *text; };
    const Panel panels[8] = {{50, true, "관리자"}, {100, true, ""}, {50, false, "권한"}, {80, false, ""},
                             {50, true, "판매자"}, {200, false, ""}, {150, false, "버전"}, {100, false, ""}};
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    for (const Panel &p : panels) {
        auto *label = new QLabel(QString::fromUtf8(p.text), status);
        label->setMinimumWidth(p.width);
        label->setAlignment((p.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setFrameShape(QFrame::StyledPanel);
        status->addWidget(label, &p == &panels[7] ? 1 : 0);
        m_panels << label;
    }
    setStatusBar(status);

    m_ownHandlers = {
        {QStringLiteral("menuLogOffClick"), [this] { menuLogOffClick(); }},
        {QStringLiteral("menuQuitClick"), [this] { menuQuitClick(); }},
        {QStringLiteral("menuAboutClick"), [this] { menuAboutClick(); }},
        {QStringLiteral("menuHelpClick"), [this] { menuHelpClick(); }},
        {QStringLiteral("menuUpdateClick"), [this] { menuUpdateClick(); }},
        {QStringLiteral("menuZipcodeDownClick"), [this] { menuZipcodeDownClick(); }},
        {QStringLiteral("menuNoneVisitListxDaysClick"), [this] { menuNoneVisitListxDaysClick(); }},
    };
    buildMenu();
}

TFrmMain::~TFrmMain() { CloseDuties::endSender(); }

void TFrmMain::setCommand(const QString &handler, std::function<void(TFrmMain *)> command)
{
    commands().insert(handler, std::move(command));
}

void TFrmMain::setReportOpener(std::function<void(TFrmMain *, int, int)> opener) { reportOpener() = std::move(opener); }

void TFrmMain::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    for (const MenuEntry &top : MenuTable::mainMenu()) {
        QMenu *menu = menuBar()->addMenu(top.caption);
        menu->menuAction()->setProperty(TagProperty, top.tag);
        addEntries(menu, top.children);
    }
}

void TFrmMain::addEntries(QMenu *menu, const QList<MenuEntry> &entries)
{
    for (const MenuEntry &e : entries) {
        if (e.isSeparator()) {
            menu->addSeparator()->setProperty(TagProperty, 0);
        } else if (e.isSubMenu()) {
            QMenu *sub = menu->addMenu(e.caption);
            sub->menuAction()->setProperty(TagProperty, e.tag);
            addEntries(sub, e.children);
        } else {
            QAction *a = menu->addAction(e.caption);
            a->setObjectName(e.handler);
            a->setProperty(TagProperty, e.tag);
            if (!e.keys.isEmpty())
                a->setShortcut(QKeySequence(e.keys, QKeySequence::PortableText));
            m_actions.insert(e.handler, a);
            const QString handler = e.handler;
            connect(a, &QAction::triggered, this, [this, handler] { runHandler(handler); });
        }
    }
}

QList<QAction *> TFrmMain::allActions() const
{
    QList<QAction *> out;
    std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            out << a;
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    walk(menuBar()->actions());
    return out;
}

void TFrmMain::runHandler(const QString &handler)
{
    if (auto own = m_ownHandlers.constFind(handler); own != m_ownHandlers.constEnd()) {
        (*own)();
        return;
    }
    if (const MenuEntry *e = MenuTable::byHandler(handler); e && e->report) {
        openReport(*e);
        return;
    }
    if (auto cmd = commands().constFind(handler); cmd != commands().constEnd() && *cmd)
        (*cmd)(this);
    else if (MenuTable::byHandler(handler))
        notBuiltYet(); // a menu command must answer, even before its screen exists
}

void TFrmMain::openReport(const MenuEntry &entry)
{
    if (reportOpener())
        reportOpener()(this, entry.report, entry.days);
    else
        notBuiltYet();
}

void TFrmMain::notBuiltYet() { Prompter::current().info(QStringLiteral("준비 중인 기능입니다.")); }

void TFrmMain::ApplyRights()
{
    m_panels[1]->setText(LoginState::userName());
    m_panels[3]->setText(LoginState::level());
    const QString level = LoginState::level();
    for (QAction *a : allActions()) {
        const int tag = a->property(TagProperty).toInt();
        if (tag < 4)
            a->setEnabled(Rights::enabled(tag, level));
    }
}

void TFrmMain::showProgress(bool visible)
{
    m_progressPanel->setVisible(visible);
    if (visible)
        QApplication::processEvents();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFrmMain::FormActivate()
{
    if (!LoginState::loggedIn()) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    const QString pic = Paths::picFile(QStringLiteral("main.jpg"));
    if (QFileInfo::exists(pic))
        m_image->setPicture(QPixmap(pic));
    const TSalerInfo seller = SellerInfo::read();
    QString caption;
    if (Database::hasCurrent()) {
        QSqlQuery q = Database::current().select(QStringLiteral("SELECT Sangho FROM \"User\" ORDER BY No LIMIT 1"));
        if (q.next())
            caption = q.value(0).toString();
    }
    setWindowTitle(caption);
    m_panels[5]->setText(seller.FSangho + QStringLiteral(" ☎ ") + seller.FTel);
    m_panels[6]->setText(Environment::versionText());
    m_panels[7]->setText(QStringLiteral(" 데이터 경로 : ") + QDir::toNativeSeparators(Paths::dataDir()));
    ApplyRights();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (LoginState::loggedIn()) {
        CloseDuties::recordLastRun();
        runHandler(QStringLiteral("backupReminder"));
    }
    QMainWindow::closeEvent(event);
}

void TFrmMain::menuLogOffClick()
{
    LoginStep::run(this, false);
    ApplyRights();
}

void TFrmMain::menuQuitClick() { close(); }

void TFrmMain::menuAboutClick()
{
    TFrmAbout about(this);
    about.exec();
}

void TFrmMain::menuHelpClick()
{
    const QString help = Paths::programDir() + QStringLiteral("corvane.chm");
    if (QFileInfo::exists(help)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(help));
        return;
    }
    if (Prompter::current().question(Prompter::Kind::Confirmation, QStringLiteral("도움말 파일이 없습니다. \r다운로드 할까요?")))
        runHandler(QStringLiteral("helpDownload"));
}

void TFrmMain::menuUpdateClick()
{
    const QString utility = Paths::programDir() + Paths::utilityExecutable();
    if (QFileInfo::exists(utility)) {
        QProcess::startDetached(utility, {}, Paths::programDir());
        LoginState::setLoggedIn(false); // no close duties: the utility replaces the program
        close();
        return;
    }
    if (Prompter::current().question(Prompter::Kind::Information,
                                     QStringLiteral("업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?")))
        runHandler(QStringLiteral("menuUtilDownClick"));
}

void TFrmMain::menuZipcodeDownClick()
{
    if (auto cmd = commands().constFind(QStringLiteral("menuZipcodeDownClick")); cmd != commands().constEnd() && *cmd)
        (*cmd)(this);
    if (!LoginState::loggedIn())
        close();
}

void TFrmMain::menuNoneVisitListxDaysClick()
{
    QString text;
    if (!Prompter::current().input(QStringLiteral("미방문기간"), QStringLiteral("미방문 기간을 입력하세요"), text))
        return;
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok) {
        Prompter::current().warning(QStringLiteral("숫자만 입력하세요"));
        return;
    }
    if (reportOpener())
        reportOpener()(this, 103, days);
}
