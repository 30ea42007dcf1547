#include "TFrmBirthDayCalcu.h"

#include "core/Clock.h"
#include "datastore/Database.h"
#include "members/BirthdayRefresh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBirthDayCalcu::TFrmBirthDayCalcu(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBirthDayCalcu"));
    setWindowTitle(QStringLiteral("금년 생일 정리"));
    m_label = new QLabel(QStringLiteral("금년 생일를 양력으로 정리합니다."), this);
    m_gauge = new QProgressBar(this);
    m_gauge->setRange(0, qMax(1, BirthdayRefresh::memberCount(Database::current())));
    m_gauge->setValue(0);
    m_btnOk = new QPushButton(QStringLiteral("정리하기"), this);
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnOk->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_gauge);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(m_btnOk, &QPushButton::clicked, this, &TFrmBirthDayCalcu::btnOkClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    m_btnOk->setFocus();
}

void TFrmBirthDayCalcu::btnOkClick()
{
    m_btnOk->setEnabled(false);
    m_btnClose->setEnabled(false);
    BatchProgress progress;
    progress.begin = [this](int total) { m_gauge->setRange(0, total); m_gauge->setValue(0); };
    progress.step = [this](int row) {
        m_gauge->setValue(row);
        if (row % 200 == 0) // keep the window painting without slowing the run
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    BirthdayRefresh::run(Database::current(), Clock::today(), progress);
    m_btnOk->setEnabled(true);
    m_btnClose->setEnabled(true);
    m_btnClose->setFocus();
}
