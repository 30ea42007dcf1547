#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;
class TFormSize;
#ifdef CORVANE_WEBENGINE
class QWebEngineView;
#endif

// The SMS company's pages (sign-up, charging, history). They open in the system browser; only
// a build with Qt WebEngine shows them in this window. Each window is independent, stays on
// top and frees itself when closed.
class TFrmWeb : public QWidget
{
    Q_OBJECT
public:
    static inline const QString DefaultCaption = QStringLiteral("빌록스 문자");

    explicit TFrmWeb(QWidget *parent = nullptr);

    // Shows the page: in a new window when pages are embedded (returned), otherwise in the
    // system browser (nullptr).
    static TFrmWeb *open(QWidget *parent, const QString &caption, const QUrl &url);
    static bool embedded();

    // How pages reach the system browser; tests replace it. An empty function restores it.
    using BrowserOpener = std::function<bool(const QUrl &)>;
    static void setBrowserOpener(BrowserOpener opener);
    static bool openInBrowser(const QUrl &url);

    // A page of the SMS company's web server, whose address is talvern.ini [Gateway] Web:
    // inside the program when inside is set, else in the system browser. Without an address
    // it says so and opens nothing. Returns the address opened, empty when none.
    static QString openCompanyPage(QWidget *owner, const QString &iniFile, const QString &path,
                                   const QString &caption, bool inside);

    void navigate(const QUrl &url);
    QStatusBar *statusBar() const { return m_status; }
    TFormSize *formSize() const { return m_formSize; }

private:
    QPushButton *addButton(const QString &text, const char *name);

    QPushButton *btnBack = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnForward = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnClose = nullptr;
    QStatusBar *m_status = nullptr;
    TFormSize *m_formSize = nullptr;
#ifdef CORVANE_WEBENGINE
    QWebEngineView *m_view = nullptr;
#else
    QLabel *m_address = nullptr;
#endif
};
