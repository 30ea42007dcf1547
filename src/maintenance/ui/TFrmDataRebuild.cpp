#include "TFrmDataRebuild.h"

#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/TableChanges.h"
#include "maintenance/DataRebuild.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataRebuild::TFrmDataRebuild(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmDataRebuild"));
    setWindowTitle(QStringLiteral("데이터 정리  실행"));
    // No close box: the dialog is left by "닫기", never in the middle of the work.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("데이터를 검사하고  정리 합니다"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Progressbar = new QProgressBar(this);
    Progressbar->setObjectName(QStringLiteral("Progressbar"));
    Progressbar->setRange(0, 1);
    Progressbar->setValue(0);
    btnOk = new QPushButton(QStringLiteral("정리"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("닫기"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setAutoDefault(true);
    btnOk->setDefault(true);
    btnCancel->setAutoDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TFrmDataRebuild::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(Progressbar);
    lay->addLayout(buttons);
    setMinimumWidth(360);
    btnOk->setFocus();
}

void TFrmDataRebuild::btnOkClick()
{
    btnOk->setEnabled(false); // stays off until the dialog is opened again
    btnCancel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DataRebuild rebuild(m_db);
    const QString error = rebuild.run([this](int done, int count) {
        Progressbar->setRange(0, count);
        Progressbar->setValue(done);
        // Keeps the window painting while the next table is worked on.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    btnCancel->setEnabled(true);
    btnCancel->setFocus();
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        return;
    }
    Label1->setText(QStringLiteral("자료 정리가 완료 되었습니다."));
    for (const QString &table : rebuild.tables())
        TableChanges::announce(table);
}
