#include "TFrmImportReport.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/Prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

TFrmImportReport::TFrmImportReport(const QString &report, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImportReport"));
    setWindowTitle(QStringLiteral("가져오기 보고서"));

    memReport = new QPlainTextEdit(this);
    memReport->setObjectName(QStringLiteral("memReport"));
    memReport->setReadOnly(true);
    // The list of tables the folder lacks is one long line: wrap it into view.
    memReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memReport->setPlainText(report);
    btnSave = new QPushButton(QStringLiteral("보고서 저장"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSave->setAutoDefault(true);
    btnClose->setAutoDefault(true);
    btnClose->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TFrmImportReport::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, windowTitle(), suggested, QStringLiteral("*.TXT (*.txt)"));
    };

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(memReport, 1);
    lay->addLayout(buttons);
    resize(640, 480);
    btnClose->setFocus();
}

void TFrmImportReport::btnSaveClick()
{
    const QString suggested = QDir(Paths::programDir())
                                  .filePath(Clock::now().toString(QStringLiteral("'가져오기_'yyMMdd_hhmmss'.txt'")));
    QString file = chooseFile ? chooseFile(suggested) : QString();
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    QSaveFile out(file);
    // Text mode: Windows line ends where Notepad is the reader.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Text)
                         && out.write(memReport->toPlainText().toUtf8()) >= 0 && out.commit();
    if (!written) {
        Prompter::current().error(QStringLiteral("보고서를 저장하지 못했습니다.\r") + QDir::toNativeSeparators(file)
                                  + QStringLiteral("\r") + out.errorString());
        return;
    }
    Prompter::current().info(QStringLiteral("보고서를 저장하였습니다.\r") + QDir::toNativeSeparators(file));
}

TFrmImportReport *TFrmImportReport::showOver(const QString &report, QWidget *owner)
{
    auto *w = new TFrmImportReport(report, owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open();
    return w;
}
