#include "TFrmWeb.h"

#include "TFormSize.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/Prompter.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#ifdef CORVANE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace {

TFrmWeb::BrowserOpener &browserOpener()
{
    static TFrmWeb::BrowserOpener opener;
    return opener;
}

} // namespace

TFrmWeb::TFrmWeb(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmWeb"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(DefaultCaption);

    auto *buttons = new QHBoxLayout;
    btnBack = addButton(QStringLiteral("이전"), "btnBack");
    btnStop = addButton(QStringLiteral("중지"), "btnStop");
    btnForward = addButton(QStringLiteral("다음"), "btnForward");
    btnRefresh = addButton(QStringLiteral("새로고침"), "btnRefresh");
    btnClose = addButton(QStringLiteral("닫기"), "btnClose");
    for (QPushButton *b : {btnBack, btnStop, btnForward, btnRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
#ifdef CORVANE_WEBENGINE
    m_view = new QWebEngineView(this);
    layout->addWidget(m_view, 1);
    // History ends are no-ops in the view itself.
    connect(btnBack, &QPushButton::clicked, m_view, &QWebEngineView::back);
    connect(btnForward, &QPushButton::clicked, m_view, &QWebEngineView::forward);
    connect(btnStop, &QPushButton::clicked, m_view, &QWebEngineView::stop);
    connect(btnRefresh, &QPushButton::clicked, m_view, &QWebEngineView::reload);
    connect(m_view->page(), &QWebEnginePage::linkHovered, m_status,
            [this](const QString &link) { m_status->showMessage(link); });
    connect(m_view, &QWebEngineView::loadStarted, m_status,
            [this] { m_status->showMessage(m_view->url().toString()); });
    connect(m_view, &QWebEngineView::loadFinished, m_status, [this] { m_status->clearMessage(); });
#else
    // Without an embedded view the page goes to the system browser; the window only names it.
    m_address = new QLabel(this);
    m_address->setOpenExternalLinks(false);
    m_address->setAlignment(Qt::AlignCenter);
    connect(m_address, &QLabel::linkActivated, this, [](const QString &link) { openInBrowser(QUrl(link)); });
    layout->addWidget(m_address, 1);
    for (QPushButton *b : {btnBack, btnStop, btnForward, btnRefresh})
        b->setEnabled(false);
#endif
    layout->addWidget(m_status);

    const QSize wanted(1115, 616);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    setGeometry(QRect(desktop.center() - QPoint(wanted.width() / 2, wanted.height() / 2), wanted));

    m_formSize = TFormSize::attach(this);
    if (m_formSize) {
        m_formSize->setSaveName(Paths::programDir() + QStringLiteral("talvernsend.ini"));
        m_formSize->setSaveKey(QStringLiteral("FrmWeb"));
    }
}

QPushButton *TFrmWeb::addButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    return button;
}

bool TFrmWeb::embedded()
{
#ifdef CORVANE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void TFrmWeb::setBrowserOpener(BrowserOpener opener)
{
    browserOpener() = std::move(opener);
}

bool TFrmWeb::openInBrowser(const QUrl &url)
{
    if (browserOpener())
        return browserOpener()(url);
    return QDesktopServices::openUrl(url);
}

QString TFrmWeb::openCompanyPage(QWidget *owner, const QString &iniFile, const QString &path, const QString &caption,
                                 bool inside)
{
    QString base = IniFile(iniFile).value(QStringLiteral("Gateway"), QStringLiteral("Web")).value_or(QString()).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Error,
                                    QStringLiteral("문자 회사의 웹 주소가 설정되어 있지 않습니다.\n"
                                                   "talvern.ini 의 [Gateway] 항목에 Web=주소 를 적어 주세요."));
        return {};
    }
    const QUrl url(base + path);
    if (inside)
        open(owner, caption, url);
    else
        openInBrowser(url);
    return url.toString();
}

void TFrmWeb::navigate(const QUrl &url)
{
#ifdef CORVANE_WEBENGINE
    m_view->setUrl(url);
#else
    const QString address = url.toString().toHtmlEscaped();
    m_address->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    openInBrowser(url);
#endif
}

TFrmWeb *TFrmWeb::open(QWidget *parent, const QString &caption, const QUrl &url)
{
    if (!embedded()) {
        openInBrowser(url);
        return nullptr;
    }
    auto *window = new TFrmWeb(parent);
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    window->navigate(url);
    window->show();
    return window;
}
