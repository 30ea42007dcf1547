#include "TFrmBackup.h"

#include "BackupPanel.h"

#include "core/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBackup::TFrmBackup(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(QStringLiteral("고객데이터 사본 저장"));
    panel = new BackupPanel(QStringLiteral("저장 경로"), this);
    cbPassword = new QCheckBox(QStringLiteral("압축 암호 지정"), this);
    cbPassword->setObjectName(QStringLiteral("cbPassword"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setEnabled(false);
    cbAes = new QCheckBox(QStringLiteral("AES-256 암호화"), this);
    cbAes->setObjectName(QStringLiteral("cbAes"));
    cbAes->setEnabled(false);
    auto *aesNote = new QLabel(QStringLiteral("기본 암호는 어느 압축 프로그램에서나 열리고, AES-256은 더 안전하지만 "
                                              "이를 지원하는 압축 프로그램이 있어야 열립니다."),
                               this);
    aesNote->setWordWrap(true);
    btnBackupDo = new QPushButton(QStringLiteral("압축저장"), this);
    btnBackupDo->setObjectName(QStringLiteral("btnBackupDo"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnBackupDo->setAutoDefault(true);
    btnBackupDo->setDefault(true);
    btnClose->setAutoDefault(false);

    connect(cbPassword, &QCheckBox::toggled, this, [this](bool on) {
        edtPassword->setEnabled(on);
        cbAes->setEnabled(on);
        if (on)
            edtPassword->setFocus();
    });
    connect(btnBackupDo, &QPushButton::clicked, this, &TFrmBackup::btnBackupDoClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *password = new QHBoxLayout;
    password->addWidget(cbPassword);
    password->addWidget(edtPassword, 1);
    password->addWidget(cbAes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackupDo);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(panel, 1);
    lay->addLayout(password);
    lay->addWidget(aesNote);
    lay->addLayout(buttons);
    resize(520, 400);
    btnBackupDo->setFocus();
}

void TFrmBackup::btnBackupDoClick()
{
    Backup::Options options;
    options.kind = Backup::Kind::Manual;
    if (cbPassword->isChecked()) {
        // A ticked box with nothing in it would write an archive the user believes protected.
        if (edtPassword->text().isEmpty()) {
            Prompter::current().warning(QStringLiteral("압축 암호를 입력하세요."));
            edtPassword->setFocus();
            return;
        }
        options.password = edtPassword->text();
        options.aes = cbAes->isChecked();
    }
    btnBackupDo->setEnabled(false);
    btnClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Backup::Result result = panel->run(m_db, options);
    QApplication::restoreOverrideCursor();
    btnBackupDo->setEnabled(true);
    btnClose->setEnabled(true);
    btnClose->setFocus();
    if (!result.ok)
        Prompter::current().error(result.error);
}
