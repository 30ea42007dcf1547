#include "BackupPanel.h"

#include "maintenance/ArchiveContents.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString kilobytes(qint64 bytes) { return QLocale(QLocale::Korean).toString((bytes + 1023) / 1024); }

} // namespace

BackupPanel::BackupPanel(const QString &pathCaption, QWidget *parent) : QWidget(parent)
{
    dspSavePath = new QLabel(this);
    dspSavePath->setObjectName(QStringLiteral("dspSavePath"));
    dspSavePath->setFrameShape(QFrame::StyledPanel);
    dspSavePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AbProgressBar1 = new QProgressBar(this);
    AbProgressBar1->setObjectName(QStringLiteral("AbProgressBar1"));
    AbProgressBar2 = new QProgressBar(this);
    AbProgressBar2->setObjectName(QStringLiteral("AbProgressBar2"));
    for (QProgressBar *bar : {AbProgressBar1, AbProgressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    AbZipView = new QTreeWidget(this);
    AbZipView->setObjectName(QStringLiteral("AbZipView"));
    AbZipView->setRootIsDecorated(false);
    AbZipView->setHeaderLabels({QStringLiteral("파일명"), QStringLiteral("압축크기(KB)"), QStringLiteral("원본크기(KB)")});
    AbZipView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    AbZipView->setFocusPolicy(Qt::NoFocus);
    note = new QLabel(QStringLiteral("고객 사진 자료는 저장하지 않습니다."), this);
    note->setObjectName(QStringLiteral("note"));
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(pathCaption, this), 0, 0);
    grid->addWidget(dspSavePath, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("압축 진행"), this), 1, 0);
    grid->addWidget(AbProgressBar1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("저장 진행"), this), 2, 0);
    grid->addWidget(AbProgressBar2, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(grid);
    lay->addWidget(AbZipView, 1);
    lay->addWidget(note);
}

Backup::Result BackupPanel::run(Database &db, Backup::Options options)
{
    AbZipView->clear();
    AbProgressBar1->setValue(0);
    AbProgressBar2->setValue(0);
    // The name is shown before writing starts, as the writer will use it.
    dspSavePath->setText(QDir::toNativeSeparators(QDir::cleanPath(Backup::folder(db)) + QLatin1Char('/')
                                                  + Backup::archiveName(options.kind)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    options.progress = [this](double done) {
        AbProgressBar1->setValue(qBound(0, int(done * 100 + 0.5), 100));
        // Keeps the window painting while the archive is compressed.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const Backup::Result result = Backup::create(db, options);
    dspSavePath->setText(QDir::toNativeSeparators(result.archive));
    if (result.ok) {
        AbProgressBar1->setValue(100);
        AbProgressBar2->setValue(100);
        for (const ArchiveEntry &e : archiveContents(result.archive)) {
            auto *item = new QTreeWidgetItem(AbZipView, {e.name, kilobytes(e.compressed), kilobytes(e.size)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return result;
}
