/*
 * The update utility's dialog owns one Updater built from the config and mirrors its status, log
 * and progress signals into the label, the list and the bar. It starts a run once, right after it
 * is first shown. done() is the single exit: while a run is active it only asks the Updater to
 * abort, and btnStartClick closes the dialog after run() returns. Otherwise it starts the
 * configured program again unless the last outcome was Restarted.
 */
#include "TFrmUpdate.h"

#include "downloads/UpdateTexts.h"
#include "core/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFrmUpdate::TFrmUpdate(const UpdaterConfig &config, QWidget *parent) : QDialog(parent), m_config(config)
{
    setObjectName(QStringLiteral("FrmUpdate"));
    setWindowTitle(UpdateTexts::title());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("dspStatus"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setValue(0);
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("DebugListBox"));
    m_start = new QPushButton(QStringLiteral("업데이트 확인"), this);
    m_start->setObjectName(QStringLiteral("btnStart"));
    m_close = new QPushButton(QStringLiteral("닫기"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(460, 320);

    m_updater = new Updater(m_config, this);
    connect(m_updater, &Updater::status, this, [this](const QString &text) {
        m_status->setText(displayText(text));
        // Newlines become spaces so that each status takes one log entry.
        m_log->addItem(displayText(text).replace('\n', ' '));
        m_log->setCurrentRow(m_log->count() - 1);
    });
    connect(m_updater, &Updater::logLine, this, [this](const QString &line) {
        m_log->addItem(line);
        m_log->setCurrentRow(m_log->count() - 1);
    });
    connect(m_updater, &Updater::progress, this, [this](qint64 received, qint64 total) {
        // An unknown total sets the range to 0..0, which QProgressBar shows as a busy indicator.
        m_progress->setMaximum(total > 0 ? int(qMin<qint64>(total, INT_MAX)) : 0);
        m_progress->setValue(int(qMin<qint64>(received, INT_MAX)));
    });
    connect(m_start, &QPushButton::clicked, this, &TFrmUpdate::btnStartClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_close->setFocus();
    // The user chose the update: the check starts without another click.
    if (!m_started) {
        m_started = true;
        // A zero-delay timer runs the check after the show event returns, so the window paints
        // first; m_started keeps a later show from starting another run.
        QTimer::singleShot(0, this, &TFrmUpdate::btnStartClick);
    }
}

void TFrmUpdate::btnStartClick()
{
    // run() keeps events flowing, so a click during a run would re-enter here without this guard.
    if (m_running)
        return;
    m_running = true;
    m_start->setEnabled(false);
    m_outcome = m_updater->run();
    m_running = false;
    m_start->setEnabled(true);
    m_progress->setValue(0);
    // A close asked for during the run was held back; with m_running now false, done() goes
    // through, including its restart check.
    if (m_closeAsked) {
        done(QDialog::Rejected);
        return;
    }
    switch (m_outcome) {
    case Updater::Outcome::Restarted:
        // accept() passes through done(), which skips startProgram because the Updater has already
        // restarted the program.
        accept();
        return;
    case Updater::Outcome::UpToDate:
        Prompter::current().message(Prompter::Kind::Information, m_updater->message(), UpdateTexts::title());
        break;
    case Updater::Outcome::Failed:
        Prompter::current().message(Prompter::Kind::Warning, m_updater->message(), UpdateTexts::title());
        break;
    case Updater::Outcome::Declined:
        break;
    }
}

void TFrmUpdate::done(int result)
{
    if (m_running) {
        // The run stops, tidies its staging folder, and the window closes after it.
        m_closeAsked = true;
        m_updater->abort();
        return;
    }
    // For example, after UpToDate, Failed or Declined, programDir + executableName is started
    // again with no arguments in the program folder.
    if (m_outcome != Updater::Outcome::Restarted)
        Updater::startProgram(m_config.programDir + m_config.executableName, {}, m_config.programDir);
    QDialog::done(result);
}
