// "기존 자료 가져오기" and its report window, driven as the desk would: by keyboard.
#include "KeyInput.h"
#include "MaintenanceFixture.h"
#include "OldTables.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "core/Clock.h"
#include "core/LoginState.h"
#include "maintenance/ui/TFrmImportReport.h"
#include "maintenance/ui/TFrmTableImport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Every test starts from this fixed moment, so stamps built from the clock are predictable. For
// example, 2015-10-14 09:05:07 becomes the 151014_090507 suffix expected in
// reportWindowSavesTheText.
const QDateTime Moment(QDate(2015, 10, 14), QTime(9, 5, 7));
// The exact question the import asks before it writes anything. refusedOrDeclinedChangesNothing
// checks for it in prompter.shown to tell whether a run got as far as asking.
const QString Confirm = QStringLiteral("기존 자료를 가져와 새 자료를 만듭니다.\r\r가져오시겠습니까?");
const QString Done = QStringLiteral("기존 자료 가져오기가 완료되었습니다.");

// Counts only auto_*.zip files directly in the home's Backup folder. The successful import must
// leave exactly one, so a run that skips or repeats that archive step fails.
int safetyArchives(TestHome &home)
{
    return int(QDir(home.dir() + QStringLiteral("Backup")).entryList({QStringLiteral("auto_*.zip")}, QDir::Files).size());
}

} // namespace

class TestTableImportDialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test: fixes the clock and logs in an unrestricted admin. Without the login
    // the dialog's permission checks would not match these expectations.
    void init()
    {
        Clock::setFixed(Moment);
        LoginState::set(QStringLiteral("admin"), LoginState::Unrestricted);
        LoginState::setLoggedIn(true);
    }
    // Clearing the fixed clock after each test lets anything that runs later see real time again.
    void cleanup() { Clock::setFixed({}); }

    void enterImportsAfterConfirmingAndShowsTheReport();
    void refusedOrDeclinedChangesNothing_data();
    void refusedOrDeclinedChangesNothing();
    void browsePicksTheFolder();
    void reportWindowSavesTheText_data();
    void reportWindowSavesTheText();
};

void TestTableImportDialog::enterImportsAfterConfirmingAndShowsTheReport()
{
    TestHome home;
    QTemporaryDir old;
    writeOldTables(old.path());
    // One queued Yes answers the confirmation. The completion message that follows is only
    // recorded, so both texts end up in prompter.shown in order.
    ScriptedPrompter prompter;
    prompter.answers = {true};
    TFrmTableImport dlg(home.db());
    showActive(dlg);
    // The folder box must hold focus when the dialog shows, so the typed path lands there with no
    // click.
    QVERIFY(dlg.edtFolder->hasFocus());
    // Typing the path is enough to list the .DB files found there. No bar has moved yet.
    KeyInput::type(dlg.edtFolder, old.path());
    QCOMPARE(listed(dlg.lvTables), (QStringList{QStringLiteral("Gomast.DB"), QStringLiteral("Visit.DB")}));
    // The bar is asked for as "GOMAST" here and as "Gomast" below, so the test expects bar() to
    // find a table whatever the case.
    QCOMPARE(dlg.bar(QStringLiteral("GOMAST"))->value(), 0);

    // Return in the folder box starts the import: confirmation first, then the completion message.
    QTest::keyClick(dlg.edtFolder, Qt::Key_Return);
    QCOMPARE(prompter.shown, (QStringList{Confirm, Done}));
    // Two members reach Gomast and three rows reach Visit, matching each bar's maximum below.
    QCOMPARE(names(home.db()), (QStringList{QStringLiteral("김철수"), QStringLiteral("이영희")}));
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 3);
    // Each table's bar counted that table's records to the end.
    QCOMPARE(dlg.bar(QStringLiteral("Gomast"))->maximum(), 2);
    QCOMPARE(dlg.bar(QStringLiteral("Visit"))->maximum(), 3);
    for (const QString &t : {QStringLiteral("Gomast"), QStringLiteral("Visit")})
        QCOMPARE(dlg.bar(t)->value(), dlg.bar(t)->maximum());
    QCOMPARE(dlg.StatusBar->text(), QStringLiteral("상태 : 기존 자료 가져오기 완료....."));
    QCOMPARE(safetyArchives(home), 1);
    // After a finished import the button stays disabled.
    QVERIFY(!dlg.btnImport->isEnabled());

    // The report opens as a child of the dialog, so findChild finds it without any reference being
    // kept.
    auto *report = dlg.findChild<TFrmImportReport *>();
    QVERIFY(report && report->isVisible());
    QVERIFY(report->memReport->isReadOnly());
    QVERIFY2(report->memReport->toPlainText().contains(QStringLiteral("Gomast"), Qt::CaseInsensitive),
             qPrintable(report->memReport->toPlainText()));
    // Escape closes the report alone; a second Escape then closes the dialog.
    QTest::keyClick(report, Qt::Key_Escape);
    QVERIFY(!report->isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void TestTableImportDialog::refusedOrDeclinedChangesNothing_data()
{
    // Each row stops the import at a different point: the question answered No, a club that
    // already has members, a folder with no .DB files, or a Gomast.DB overwritten with 300 filler
    // bytes. "says" must appear in the last message, and "error" tells whether that message was an
    // error.
    QTest::addColumn<QString>("club");   // "empty" or "members"
    QTest::addColumn<QString>("folder"); // "tables", "none" or "damaged"
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("says");   // in the last message
    QTest::addColumn<bool>("error");
    QTest::newRow("answered No") << "empty" << "tables" << false << "가져오시겠습니까" << false;
    QTest::newRow("club holds members") << "members" << "tables" << true << "새 데이터 폴더에서" << true;
    QTest::newRow("no table files") << "empty" << "none" << true << "가져올 자료 파일(.DB)이 없습니다" << true;
    QTest::newRow("damaged table file") << "empty" << "damaged" << true << "GOMAST.DB" << true;
}

void TestTableImportDialog::refusedOrDeclinedChangesNothing()
{
    QFETCH(QString, club);
    QFETCH(QString, folder);
    QFETCH(bool, confirmed);
    QFETCH(QString, says);
    QFETCH(bool, error);
    TestHome home;
    if (club == QLatin1String("members"))
        addMember(home.db(), QStringLiteral("00009"), QStringLiteral("박민수"));
    const QStringList before = names(home.db());
    QTemporaryDir old;
    if (folder == QLatin1String("tables")) {
        writeOldTables(old.path());
    } else if (folder == QLatin1String("damaged")) {
        // The good tables are written first and Gomast.DB is then truncated, so the file is
        // present but cannot be read as a table.
        writeOldTables(old.path());
        QFile f(old.filePath(QStringLiteral("Gomast.DB")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(300, '\x7f'));
    }
    ScriptedPrompter prompter;
    prompter.answers = {confirmed};
    TFrmTableImport dlg(home.db());
    // The dialog is never shown: the path is set and the button clicked directly, since only the
    // outcome matters here.
    dlg.edtFolder->setText(old.path());
    dlg.btnImport->click();

    QVERIFY2(prompter.last().contains(says, Qt::CaseInsensitive), qPrintable(prompter.last()));
    QCOMPARE(prompter.kinds.last() == Prompter::Kind::Error, error);
    // The question comes only once the import may go ahead.
    QCOMPARE(prompter.shown.contains(Confirm), folder != QLatin1String("none") && club == QLatin1String("empty"));
    // A refused run leaves the members, the enabled button, the absent report and every bar at
    // zero. The bars are the item widgets in column 1 of lvTables.
    QCOMPARE(names(home.db()), before);
    QVERIFY(dlg.btnImport->isEnabled());
    QVERIFY(!dlg.findChild<TFrmImportReport *>());
    for (int i = 0; i < dlg.lvTables->topLevelItemCount(); ++i)
        QCOMPARE(qobject_cast<QProgressBar *>(dlg.lvTables->itemWidget(dlg.lvTables->topLevelItem(i), 1))->value(), 0);
    // The store is still open and takes new rows.
    addMember(home.db(), QStringLiteral("00010"), QStringLiteral("최지우"));
}

// Browsing fills the folder through chooseFolder. The lambda stands in for the folder dialog and
// returns the temporary path.
void TestTableImportDialog::browsePicksTheFolder()
{
    TestHome home;
    QTemporaryDir old;
    writeOldTables(old.path());
    ScriptedPrompter prompter;
    TFrmTableImport dlg(home.db());
    dlg.chooseFolder = [&] { return old.path(); };
    showActive(dlg);
    // Tab moves from the folder box to the browse button, and Space presses it, as at the desk.
    QTest::keyClick(&dlg, Qt::Key_Tab); // from the folder box to "찾아보기"
    QVERIFY(dlg.btnBrowse->hasFocus());
    QTest::keyClick(dlg.btnBrowse, Qt::Key_Space);
    // The chosen path is shown with native separators. The tables are listed, focus returns to the
    // folder box, and nothing is prompted.
    QCOMPARE(dlg.edtFolder->text(), QDir::toNativeSeparators(old.path()));
    QCOMPARE(listed(dlg.lvTables).size(), 2);
    QVERIFY(dlg.edtFolder->hasFocus());
    QVERIFY(prompter.shown.isEmpty());
}

void TestTableImportDialog::reportWindowSavesTheText_data()
{
    // name is relative to the temporary folder. saved is the file expected afterwards; when it is
    // empty, the save must fail and write nothing.
    QTest::addColumn<QString>("name");  // under the temporary folder
    QTest::addColumn<QString>("saved"); // empty: nothing is written
    QTest::newRow("as named") << "보고서.txt" << "보고서.txt";
    // A name given without a suffix is saved with .txt added.
    QTest::newRow("without a suffix") << "report" << "report.txt";
    // The subfolder does not exist, so the write fails.
    QTest::newRow("folder missing") << "없는폴더/report.txt" << "";
}

void TestTableImportDialog::reportWindowSavesTheText()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    TestHome home;
    QTemporaryDir out;
    ScriptedPrompter prompter;
    const QString text = QStringLiteral("Gomast.DB  2건 중 2건\n거부된 행 없음\n");
    // The report window is built straight from a text, with no import behind it.
    TFrmImportReport w(text);
    QString suggested;
    // chooseFile gets the suggested name and returns the path to use, so no file dialog opens. The
    // suggestion is kept for the check below.
    w.chooseFile = [&](const QString &s) {
        suggested = s;
        return out.filePath(name);
    };
    w.btnSave->click();
    // The suggested name ends with 가져오기_ and the fixed clock in yymmdd_hhmmss form: 151014_090507.
    QVERIFY2(suggested.endsWith(QStringLiteral("가져오기_151014_090507.txt")), qPrintable(suggested));
    if (saved.isEmpty()) {
        // On failure exactly one Error prompt appears and the temporary folder stays empty.
        QCOMPARE(prompter.kinds, QList<Prompter::Kind>{Prompter::Kind::Error});
        QVERIFY(QDir(out.path()).isEmpty());
        return;
    }
    QFile f(out.filePath(saved));
    // The saved file is read back as UTF-8 text and must equal the report. Exactly one Information
    // prompt confirms the save.
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(f.readAll()), text);
    QCOMPARE(prompter.kinds, QList<Prompter::Kind>{Prompter::Kind::Information});
}

QTEST_MAIN(TestTableImportDialog)
#include "tst_tableimportdialog.moc"
