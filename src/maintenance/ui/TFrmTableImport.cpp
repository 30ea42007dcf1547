#include "TFrmTableImport.h"

#include "TFrmImportReport.h"

#include "core/LoginState.h"
#include "core/Prompter.h"
#include "maintenance/Restore.h"
#include "maintenance/TableImport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString NoTables = QStringLiteral("가져올 자료 파일(.DB)이 없습니다.\r\r기존 프로그램의 자료 폴더를 지정하세요.");
const QString NotEmpty = QStringLiteral(
    "이미 입력된 자료가 있어 기존 자료를 가져올 수 없습니다.\r\r"
    "기존 자료는 아무 자료도 없는 새 데이터에만 가져옵니다.\r"
    "지금 자료를 백업(자료 백업)한 뒤, 새 데이터 폴더에서 프로그램을 시작하여 가져오세요.");
const QString Confirm = QStringLiteral("기존 자료를 가져와 새 자료를 만듭니다.\r\r가져오시겠습니까?");
const QString Done = QStringLiteral("기존 자료 가져오기가 완료되었습니다.");

QString baseName(const QString &file) { return QFileInfo(file).completeBaseName().toLower(); }

} // namespace

TFrmTableImport::TFrmTableImport(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmTableImport"));
    setWindowTitle(QStringLiteral("기존 자료 가져오기"));
    // No close box: the dialog is left by "닫기", never in the middle of an import.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    edtFolder = new QLineEdit(this);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    btnBrowse = new QPushButton(QStringLiteral("찾아보기"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    lvTables = new QTreeWidget(this);
    lvTables->setObjectName(QStringLiteral("lvTables"));
    lvTables->setHeaderLabels({QStringLiteral("파일명"), QStringLiteral("진행")});
    lvTables->setRootIsDecorated(false);
    lvTables->setSelectionMode(QAbstractItemView::NoSelection);
    lvTables->setFocusPolicy(Qt::NoFocus);
    lvTables->header()->setStretchLastSection(true);
    btnImport = new QPushButton(QStringLiteral("가져오기"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter in the folder box starts the import, not the folder dialog.
    btnBrowse->setAutoDefault(false);
    btnImport->setAutoDefault(true);
    btnImport->setDefault(true);
    btnClose->setAutoDefault(true);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    setStatus(QStringLiteral("상태 : 가져오기 대기.."));

    connect(btnBrowse, &QPushButton::clicked, this, &TFrmTableImport::btnBrowseClick);
    connect(btnImport, &QPushButton::clicked, this, &TFrmTableImport::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtFolder, &QLineEdit::textChanged, this, &TFrmTableImport::listTables);

    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, windowTitle(), edtFolder->text()); };

    auto *folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QStringLiteral("자료 폴더"), this));
    folder->addWidget(edtFolder, 1);
    folder->addWidget(btnBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(folder);
    lay->addWidget(lvTables, 1);
    lay->addLayout(buttons);
    lay->addWidget(StatusBar);
    resize(520, 480);
    edtFolder->setFocus();
}

void TFrmTableImport::setStatus(const QString &text) { StatusBar->setText(text); }

QProgressBar *TFrmTableImport::bar(const QString &table) const { return m_bars.value(table.toLower()); }

void TFrmTableImport::listTables()
{
    lvTables->clear();
    m_bars.clear();
    const QString folder = edtFolder->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    for (const QString &file : TableImport::tableFiles(folder)) {
        auto *item = new QTreeWidgetItem(lvTables, {QFileInfo(file).fileName()});
        auto *b = new QProgressBar(lvTables);
        b->setRange(0, 100);
        b->setValue(0);
        lvTables->setItemWidget(item, 1, b);
        m_bars.insert(baseName(file), b);
    }
    lvTables->resizeColumnToContents(0);
}

void TFrmTableImport::btnBrowseClick()
{
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (!folder.isEmpty())
        edtFolder->setText(QDir::toNativeSeparators(folder));
    edtFolder->setFocus();
}

void TFrmTableImport::follow(const QString &table, int done, int total)
{
    if (QProgressBar *b = bar(table)) {
        // An empty table is finished as soon as it is seen.
        b->setRange(0, qMax(total, 1));
        b->setValue(total > 0 ? done : 1);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmTableImport::btnImportClick()
{
    Prompter &prompter = Prompter::current();
    const QString folder = QDir::fromNativeSeparators(edtFolder->text().trimmed());
    if (folder.isEmpty() || !TableImport::hasTables(folder)) {
        prompter.error(NoTables);
        edtFolder->setFocus();
        return;
    }
    if (!TableImport::isEmptyClub(m_db)) {
        prompter.error(NotEmpty);
        return;
    }
    if (!prompter.question(Prompter::Kind::Confirmation, Confirm))
        return;

    listTables(); // the folder may have changed since it was typed
    Restore::Options options;
    options.backupProgress = [](double) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    options.importProgress = [this](const QString &table, int done, int total) { follow(table, done, total); };

    for (QWidget *w : std::initializer_list<QWidget *>{edtFolder, btnBrowse, btnImport, btnClose})
        w->setEnabled(false);
    setStatus(QStringLiteral("상태 : 기존 자료 가져오는 중....."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Restore::Result result = Restore::importFolder(m_db, folder, options);
    QApplication::restoreOverrideCursor();
    btnClose->setEnabled(true);
    btnClose->setFocus();

    if (result.ok()) {
        setStatus(QStringLiteral("상태 : 기존 자료 가져오기 완료....."));
        prompter.info(Done);
        TFrmImportReport::showOver(result.importReport, this);
        return; // the club is no longer empty: nothing more to import here
    }
    for (QWidget *w : std::initializer_list<QWidget *>{edtFolder, btnBrowse, btnImport})
        w->setEnabled(true);
    listTables(); // nothing was imported: the bars start over
    // The store may hold data this release cannot use: the close duties must not write to it.
    if (result.status == Restore::Status::ReopenFailed)
        LoginState::setLoggedIn(false);
    setStatus(QStringLiteral("상태 : ") + result.message.section(QLatin1Char('\r'), 0, 0));
    prompter.error(result.message);
}
