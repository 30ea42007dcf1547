#include "TFrmAutoBackup.h"

#include "BackupPanel.h"

#include "core/Prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFrmAutoBackup::TFrmAutoBackup(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmAutoBackup"));
    setWindowTitle(QStringLiteral("고객 데이터 사본 저장"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    panel = new BackupPanel(QStringLiteral("저장 위치"), this);
    btnClose = new QPushButton(QStringLiteral("종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setEnabled(false);
    btnClose->setAutoDefault(true);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog paints first; the backup starts once it is on screen.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TFrmAutoBackup::Timer1Timer);
    Timer1->start();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(panel, 1);
    lay->addLayout(buttons);
    resize(520, 360);
}

void TFrmAutoBackup::Timer1Timer()
{
    Timer1->stop();
    Backup::Options options;
    options.kind = Backup::Kind::Automatic;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Backup::Result result = panel->run(m_db, options);
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        Prompter::current().error(result.error);
    btnClose->setEnabled(true);
    btnClose->setFocus();
}

void TFrmAutoBackup::reject()
{
    // Esc before the backup is over would skip it or leave it half-shown.
    if (btnClose->isEnabled())
        QDialog::reject();
}
