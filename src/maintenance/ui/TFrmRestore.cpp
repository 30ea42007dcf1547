#include "TFrmRestore.h"

#include "TFrmImportReport.h"

#include "core/LoginState.h"
#include "core/Prompter.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Whole kilobytes rounded up, so a small file never shows as 0.
QString kilobytes(quint64 bytes) { return QString::number((bytes + 1023) / 1024); }

QProgressBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

} // namespace

// Archives written on Windows by the older program may carry an upper-case ".ZIP".
const QString TFrmRestore::FileFilter = QStringLiteral("*.ZIP (*.zip *.ZIP)");

TFrmRestore::TFrmRestore(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmRestore"));
    setWindowTitle(QStringLiteral("자료 불러오기 "));
    // No close box: the dialog is left by "닫기", never in the middle of a restore.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    dspFilePath = new QLabel(this);
    dspFilePath->setObjectName(QStringLiteral("dspFilePath"));
    AbProgressBar1 = bar(this, "AbProgressBar1");
    AbProgressBar2 = bar(this, "AbProgressBar2");
    AbProgressBar3 = bar(this, "AbProgressBar3");
    AbProgressBar4 = bar(this, "AbProgressBar4");
    AbListView = new QTreeWidget(this);
    AbListView->setObjectName(QStringLiteral("AbListView"));
    AbListView->setHeaderLabels({QStringLiteral("파일명"), QStringLiteral("압축크기(KB)"), QStringLiteral("원본크기(KB)")});
    AbListView->setRootIsDecorated(false);
    AbListView->setSelectionMode(QAbstractItemView::NoSelection);
    AbListView->setFocusPolicy(Qt::NoFocus);
    lblNote = new QLabel(QStringLiteral("고객 사진 자료는 저장하지 않습니다."), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: red;"));
    btnOpen = new QPushButton(QStringLiteral("불러오기"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnQuit = new QPushButton(QStringLiteral("닫기"), this);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    btnOpen->setAutoDefault(true);
    btnOpen->setDefault(true);
    btnQuit->setAutoDefault(true);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    setStatus(QStringLiteral("상태 : 불러오기 대기.."));
    connect(btnOpen, &QPushButton::clicked, this, &TFrmRestore::btnOpenClick);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, windowTitle(), Backup::folder(m_db), FileFilter);
    };

    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("파일 경로"), dspFilePath);
    m_form->addRow(QStringLiteral("압축 진행"), AbProgressBar1);
    m_form->addRow(QStringLiteral("저장 진행"), AbProgressBar2);
    m_form->addRow(QStringLiteral("풀기 진행"), AbProgressBar3);
    // Only an archive of older table files needs this row.
    m_form->addRow(QStringLiteral("가져오기 진행"), AbProgressBar4);
    m_form->setRowVisible(AbProgressBar4, false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblNote);
    buttons->addStretch();
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnQuit);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_form);
    lay->addWidget(AbListView, 1);
    lay->addLayout(buttons);
    lay->addWidget(StatusBar);
    resize(520, 420);
    btnOpen->setFocus();
}

void TFrmRestore::setStatus(const QString &text) { StatusBar->setText(text); }

void TFrmRestore::showEntries(const QString &archive)
{
    AbListView->clear();
    for (const Restore::Entry &e : Restore::entries(archive)) {
        auto *item = new QTreeWidgetItem(AbListView, {e.name, kilobytes(e.compressedSize), kilobytes(e.size)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    AbListView->header()->resizeSections(QHeaderView::ResizeToContents);
}

void TFrmRestore::btnOpenClick()
{
    Prompter &prompter = Prompter::current();
    if (!prompter.question(Prompter::Kind::Confirmation, QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r불러오시겠습니까?.")))
        return;
    const QString archive = chooseFile ? chooseFile() : QString();
    if (archive.isEmpty())
        return;
    dspFilePath->setText(QDir::toNativeSeparators(archive));
    showEntries(archive);

    // Asked before anything is written, so a cancel leaves no safety archive behind.
    Restore::Options options;
    if (Restore::needsPassword(archive)
        && !prompter.input(QStringLiteral("암호입력"), QStringLiteral("암호를 입력해주세요"), options.password))
        return;

    auto follow = [](QProgressBar *b) {
        return [b](double p) {
            b->setValue(qRound(p * 100));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    };
    auto compress = follow(AbProgressBar1), write = follow(AbProgressBar2);
    // libzip compresses while it writes, so both bars follow the same count.
    options.backupProgress = [compress, write](double p) {
        compress(p);
        write(p);
    };
    options.unpackProgress = follow(AbProgressBar3);
    options.importProgress = [this, started = false](const QString &table, int done, int total) mutable {
        if (!started) {
            started = true;
            m_form->setRowVisible(AbProgressBar4, true);
            setStatus(QStringLiteral("상태 : 기존 자료 가져오는 중....."));
        }
        AbProgressBar4->setRange(0, qMax(total, 1));
        AbProgressBar4->setValue(total > 0 ? done : 1);
        AbProgressBar4->setFormat(table + QStringLiteral(" %p%"));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    btnOpen->setEnabled(false); // stays off until the dialog is opened again
    btnQuit->setEnabled(false);
    setStatus(QStringLiteral("상태 : 압축자료 풀기 중....."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Restore::Result result = Restore::run(m_db, archive, options);
    QApplication::restoreOverrideCursor();
    btnQuit->setEnabled(true);
    btnQuit->setFocus();

    if (result.ok()) {
        setStatus(QStringLiteral("상태 : 자료 불러오기 완료....."));
        prompter.info(QStringLiteral("불러오기가 완료되었습니다."));
        if (!result.importReport.isEmpty())
            TFrmImportReport::showOver(result.importReport, this);
        return;
    }
    // The store may hold data this release cannot use: the close duties must not write to it.
    if (result.status == Restore::Status::ReopenFailed)
        LoginState::setLoggedIn(false);
    setStatus(QStringLiteral("상태 : ") + result.message.section(QLatin1Char('\r'), 0, 0));
    prompter.error(result.message);
}
