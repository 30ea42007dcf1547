#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QProgressBar;
class QAction;
struct MenuEntry;

// The main window: background picture, eight status panels, the menu of every command.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Enables each command by the current login's level and shows who is logged in.
    void ApplyRights();

    QLabel *panel(int index) const { return m_panels.value(index); }
    QAction *action(const QString &handler) const { return m_actions.value(handler); }
    QList<QAction *> allActions() const;

    // The progress strip across the window, for long work started from the menu.
    QProgressBar *progressBar() const { return m_progress; }
    void showProgress(bool visible);

    // Runs a command by its handler name, as the menu does.
    void runHandler(const QString &handler);

    // Later parts hook their screens here. Until then a command does nothing.
    static void setCommand(const QString &handler, std::function<void(TFrmMain *)> command);
    static void setReportOpener(std::function<void(TFrmMain *, int report, int days)> opener);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void addEntries(class QMenu *menu, const QList<MenuEntry> &entries);
    void FormActivate();
    void openReport(const MenuEntry &entry);
    void notBuiltYet();

    // Handlers of their own; the rest are hooked commands.
    void menuLogOffClick();
    void menuQuitClick();
    void menuAboutClick();
    void menuHelpClick();
    void menuUpdateClick();
    void menuZipcodeDownClick();
    void menuNoneVisitListxDaysClick();

    QList<QLabel *> m_panels;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_ownHandlers;
    QWidget *m_progressPanel = nullptr;
    QProgressBar *m_progress = nullptr;
    class BackgroundView *m_image = nullptr;
    bool m_activated = false;
};
