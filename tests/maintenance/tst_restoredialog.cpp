#include "ScriptedPrompter.h"
#include "MaintenanceFixture.h"
#include "OldTables.h"
#include "TestHome.h"
#include "TestStore.h"

#include "core/Clock.h"
#include "core/LoginState.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/TFrmImportReport.h"
#include "maintenance/ui/TFrmRestore.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

const QDateTime Moment(QDate(2015, 10, 14), QTime(9, 5, 7));
const QString Confirm = QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r불러오시겠습니까?.");
const QString Done = QStringLiteral("불러오기가 완료되었습니다.");


// One member saved in an archive, a second one added after it.
QString savedThenChanged(TestHome &home, const QString &password = {})
{
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    Backup::Options o;
    o.password = password;
    const Backup::Result saved = Backup::create(home.db(), o);
    if (!saved.ok)
        qWarning() << saved.error;
    Clock::setFixed(Moment.addSecs(60));
    addMember(home.db(), QStringLiteral("00002"), QStringLiteral("이영희"));
    return saved.archive;
}

QStringList safetyArchives(TestHome &home)
{
    return QDir(home.dir() + QStringLiteral("Backup")).entryList(QStringList{QStringLiteral("auto_*.zip")}, QDir::Files);
}

} // namespace

class TestRestoreDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Clock::setFixed(Moment);
        LoginState::set(QStringLiteral("admin"), LoginState::Unrestricted);
        LoginState::setLoggedIn(true);
    }
    void cleanup() { Clock::setFixed({}); }

    void enterRestoresTheArchive();
    void declinedOrNoFileChangesNothing_data();
    void declinedOrNoFileChangesNothing();
    void passwordIsAsked_data();
    void passwordIsAsked();
    void entriesShownWithSizes_data();
    void entriesShownWithSizes();
    void archiveOfOlderTablesShowsTheReport();
};

void TestRestoreDialog::enterRestoresTheArchive()
{
    TestHome home;
    const QString archive = savedThenChanged(home);
    ScriptedPrompter prompter;
    prompter.answers = {true};
    TFrmRestore dlg(home.db());
    dlg.chooseFile = [&] { return archive; };
    dlg.show();
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("상태 : 불러오기 대기.."));

    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(prompter.shown, (QStringList{Confirm, Done}));
    QCOMPARE(names(home.db()), QStringList{QStringLiteral("김철수")});
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("상태 : 자료 불러오기 완료....."));
    QCOMPARE(dlg.dspFilePath->text(), QDir::toNativeSeparators(archive));
    for (QProgressBar *bar : {dlg.AbProgressBar1, dlg.AbProgressBar2, dlg.AbProgressBar3})
        QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!dlg.btnOpen->isEnabled());
    QCOMPARE(safetyArchives(home), QStringList{QStringLiteral("auto_151014_090607.zip")});
    // The data came back whole: the close duties may run as usual.
    QVERIFY(LoginState::loggedIn());
    QVERIFY(!dlg.findChild<TFrmImportReport *>()); // a backup of ours imports nothing

    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void TestRestoreDialog::declinedOrNoFileChangesNothing_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("fileChosen");
    QTest::newRow("answered No") << false << true;
    QTest::newRow("file dialog cancelled") << true << false;
}

void TestRestoreDialog::declinedOrNoFileChangesNothing()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, fileChosen);
    TestHome home;
    const QString archive = savedThenChanged(home);
    ScriptedPrompter prompter;
    prompter.answers = {confirmed};
    TFrmRestore dlg(home.db());
    bool asked = false;
    dlg.chooseFile = [&] {
        asked = true;
        return fileChosen ? archive : QString();
    };
    dlg.btnOpen->click();
    QCOMPARE(asked, confirmed);
    QCOMPARE(prompter.shown, QStringList{Confirm});
    QCOMPARE(names(home.db()).size(), 2);
    QVERIFY(safetyArchives(home).isEmpty());
    QVERIFY(dlg.btnOpen->isEnabled());
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("상태 : 불러오기 대기.."));
}

void TestRestoreDialog::passwordIsAsked_data()
{
    QTest::addColumn<QString>("answer"); // null: the question is cancelled
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("safetyWritten");
    QTest::newRow("right password") << QStringLiteral("s3cret") << true << true;
    QTest::newRow("wrong password") << QStringLiteral("nope") << false << true;
    QTest::newRow("cancelled") << QString() << false << false;
}

void TestRestoreDialog::passwordIsAsked()
{
    QFETCH(QString, answer);
    QFETCH(bool, restored);
    QFETCH(bool, safetyWritten);
    TestHome home;
    const QString archive = savedThenChanged(home, QStringLiteral("s3cret"));
    ScriptedPrompter prompter;
    prompter.answers = {true};
    prompter.inputs = {answer};
    TFrmRestore dlg(home.db());
    dlg.chooseFile = [&] { return archive; };
    dlg.btnOpen->click();

    QCOMPARE(prompter.inputTitles, QStringList{QStringLiteral("암호입력")});
    QCOMPARE(prompter.shown.value(1), QStringLiteral("암호를 입력해주세요"));
    QCOMPARE(names(home.db()).size(), restored ? 1 : 2);
    QCOMPARE(safetyArchives(home).size(), safetyWritten ? 1 : 0);
    if (restored) {
        QCOMPARE(prompter.last(), Done);
    } else if (safetyWritten) {
        QCOMPARE(prompter.kinds.last(), Prompter::Kind::Error);
        QVERIFY2(prompter.last().contains(QStringLiteral("암호가 맞지 않아")), qPrintable(prompter.last()));
        QVERIFY(dlg.StatusBar->text().contains(QStringLiteral("암호가 맞지 않아")));
        // The store is still open on the old rows and takes new ones.
        addMember(home.db(), QStringLiteral("00003"), QStringLiteral("박민수"));
    } else {
        QCOMPARE(prompter.shown.size(), 2);
        QVERIFY(dlg.btnOpen->isEnabled());
    }
    QVERIFY(LoginState::loggedIn());
}

void TestRestoreDialog::entriesShownWithSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("compressedKb");
    QTest::addColumn<QString>("originalKb");
    QTest::newRow("empty") << QStringLiteral("empty.txt") << QByteArray() << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("a few bytes count as one") << QStringLiteral("note.txt") << QByteArray("hello") << QStringLiteral("1")
                                              << QStringLiteral("1");
    QTest::newRow("compresses well") << QStringLiteral("메모.txt") << QByteArray(5000, 'a') << QStringLiteral("1")
                                     << QStringLiteral("5");
}

void TestRestoreDialog::entriesShownWithSizes()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, compressedKb);
    QFETCH(QString, originalKb);
    TestHome home;
    home.writeFile(QStringLiteral("Data/") + file, content);
    const QString archive = savedThenChanged(home);
    ScriptedPrompter prompter;
    prompter.answers = {true};
    TFrmRestore dlg(home.db());
    dlg.chooseFile = [&] { return archive; };
    dlg.btnOpen->click();

    QCOMPARE(dlg.AbListView->headerItem()->text(0), QStringLiteral("파일명"));
    QCOMPARE(dlg.AbListView->headerItem()->text(1), QStringLiteral("압축크기(KB)"));
    QCOMPARE(dlg.AbListView->headerItem()->text(2), QStringLiteral("원본크기(KB)"));
    const QList<QTreeWidgetItem *> rows = dlg.AbListView->findItems(file, Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]->text(1), compressedKb);
    QCOMPARE(rows[0]->text(2), originalKb);
    const QList<QTreeWidgetItem *> db = dlg.AbListView->findItems(QStringLiteral("corvane.sqlite"), Qt::MatchExactly);
    QCOMPARE(db.size(), 1);
    if (!TestStore::isPostgres()) // a server store has no file of that size; its archive has a copy
        QCOMPARE(db[0]->text(2).toLongLong(), (QFileInfo(home.dir() + QStringLiteral("Data/corvane.sqlite")).size() + 1023) / 1024);
    QCOMPARE(dlg.AbListView->topLevelItemCount(), 2);
}

void TestRestoreDialog::archiveOfOlderTablesShowsTheReport()
{
    TestHome home;
    QTemporaryDir old;
    writeOldTables(old.filePath(QStringLiteral("tables")));
    // Named as the older program on Windows named its archives.
    const QString archive = old.filePath(QStringLiteral("OLDCLUB.ZIP"));
    zipFolder(old.filePath(QStringLiteral("tables")), archive);
    // File dialogs on Linux match the filter's patterns case by case.
    const QString filter = TFrmRestore::FileFilter.section(QLatin1Char('('), 1).chopped(1);
    QVERIFY(QDir(old.path()).entryList(filter.split(QLatin1Char(' ')), QDir::Files | QDir::CaseSensitive).contains(QStringLiteral("OLDCLUB.ZIP")));

    ScriptedPrompter prompter;
    prompter.answers = {true};
    TFrmRestore dlg(home.db());
    dlg.chooseFile = [&] { return archive; };
    dlg.btnOpen->click();

    QCOMPARE(prompter.shown, (QStringList{Confirm, Done}));
    QCOMPARE(names(home.db()), (QStringList{QStringLiteral("김철수"), QStringLiteral("이영희")}));
    QCOMPARE(dlg.AbProgressBar4->value(), dlg.AbProgressBar4->maximum());
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("상태 : 자료 불러오기 완료....."));
    auto *report = dlg.findChild<TFrmImportReport *>();
    QVERIFY(report && report->isVisible());
    QVERIFY2(report->memReport->toPlainText().contains(QStringLiteral("Visit"), Qt::CaseInsensitive),
             qPrintable(report->memReport->toPlainText()));
}

QTEST_MAIN(TestRestoreDialog)
#include "tst_restoredialog.moc"
