#pragma once

#include "downloads/Updater.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The update utility's window: checks Corvane's update as soon as it opens, shows the steps,
// the transfer and the server's lines, and on success starts the new Corvane and closes.
// Closed without an update, it starts Corvane again: the program closed itself for this.
class TFrmUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUpdate(const UpdaterConfig &config, QWidget *parent = nullptr);

    void btnStartClick();
    QPushButton *btnStart() const { return m_start; }
    QPushButton *btnClose() const { return m_close; }
    QLabel *dspStatus() const { return m_status; }
    QListWidget *DebugListBox() const { return m_log; }
    Updater::Outcome lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    UpdaterConfig m_config;
    Updater *m_updater = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QListWidget *m_log = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_close = nullptr;
    Updater::Outcome m_outcome = Updater::Outcome::Declined;
    bool m_started = false;
    bool m_running = false;
    bool m_closeAsked = false;
};
