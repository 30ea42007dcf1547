// The backup dialogs by keyboard and the reminder that offers the automatic backup at close.
#include "MaintenanceFixture.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "core/Clock.h"
#include "maintenance/BackupReminder.h"
#include "maintenance/ui/BackupPanel.h"
#include "maintenance/ui/TFrmAutoBackup.h"
#include "maintenance/ui/TFrmBackup.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The pinned time; ArchiveName is the archive name that backups derive from it.
const QDateTime Moment(QDate(2015, 10, 14), QTime(9, 5, 7));
const QString ArchiveName = QStringLiteral("151014_090507.zip");

// Entry names with "*" after those that need a password, read by python3's zipfile.
QStringList protectedEntries(const QString &archive)
{
    QProcess p;
    // Bit 0 of an entry's flag bits marks it as encrypted, and such names get a '*' appended.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys,zipfile\n"
                                                  "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                                  "  print(i.filename + ('*' if i.flag_bits & 1 else ''))"),
             archive});
    p.waitForFinished(60000);
    // Only standard output is read, one name per line.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestBackupDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Every test uses the same fixed moment, so the archive name is known in advance.
    void init() { Clock::setFixed(Moment); }
    void cleanup() { Clock::setFixed({}); }

    void reminderDue_data();
    void reminderDue();
    void reminderStoresTodayOnlyWhenDue();
    void manualBackupByKeyboard();
    void manualPasswordNeedsText();
    void backupFailureShowsItsMessage_data();
    void backupFailureShowsItsMessage();
    void automaticBackupRunsFromItsTimer();
};

void TestBackupDialogs::reminderDue_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("daysAgo"); // -1000: empty BackupDate
    QTest::addColumn<bool>("due");
    // Interval 7: exactly seven days away, before or after today, is due; six days is not.
    QTest::newRow("7, six days ago") << 7 << 6 << false;
    QTest::newRow("7, seven days ago") << 7 << 7 << true;
    QTest::newRow("7, a year ago") << 7 << 365 << true;
    QTest::newRow("7, seven days ahead") << 7 << -7 << true;
    QTest::newRow("7, six days ahead") << 7 << -6 << false;
    // An empty date is not due with interval 7 but is due with interval 0.
    QTest::newRow("7, empty date") << 7 << -1000 << false;
    QTest::newRow("0, today") << 0 << 0 << true;
    QTest::newRow("0, empty date") << 0 << -1000 << true;
}

void TestBackupDialogs::reminderDue()
{
    QFETCH(int, interval);
    QFETCH(int, daysAgo);
    QFETCH(bool, due);
    const QDate today(2015, 10, 14);
    // The sentinel becomes an empty string. Any other offset gives an ISO date that many days
    // before today, or after it when negative.
    const QString last = daysAgo == -1000 ? QString() : today.addDays(-daysAgo).toString(Qt::ISODate);
    QCOMPARE(BackupReminder::due(interval, last, today), due);
}

void TestBackupDialogs::reminderStoresTodayOnlyWhenDue()
{
    TestHome home;
    // Last date six days before today with interval 7: not due, and the stored date stays as it
    // was.
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupChk=7, BackupDate='2015-10-08'")));
    QVERIFY(!BackupReminder::check(home.db()).due);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT BackupDate FROM Setup")).toString(), QStringLiteral("2015-10-08"));

    // Seven days back makes it due, and check then stores today's date.
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupDate='2015-10-07'")));
    const BackupReminder::Result r = BackupReminder::check(home.db());
    QVERIFY(r.due);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT BackupDate FROM Setup")).toString(), QStringLiteral("2015-10-14"));
    // Offered today: not again until the interval has passed once more.
    QVERIFY(!BackupReminder::check(home.db()).due);
}

void TestBackupDialogs::manualBackupByKeyboard()
{
    TestHome home;
    ScriptedPrompter prompter;
    TFrmBackup dlg(home.db());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("고객데이터 사본 저장"));
    // The password box starts disabled and AES unticked, so pressing Return makes a plain archive.
    QVERIFY(!dlg.edtPassword->isEnabled());
    QVERIFY(!dlg.cbAes->isChecked());
    showActive(dlg);
    // Return triggers the default action: the backup runs and the dialog stays open.
    QTest::keyClick(&dlg, Qt::Key_Return);

    const QString archive = home.dir() + QStringLiteral("Backup/") + ArchiveName;
    QVERIFY(QFileInfo::exists(archive));
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.last()));
    QCOMPARE(dlg.panel->dspSavePath->text(), QDir::toNativeSeparators(archive));
    QCOMPARE(dlg.panel->AbProgressBar1->value(), 100);
    QCOMPARE(dlg.panel->AbProgressBar2->value(), 100);
    QVERIFY(listed(dlg.panel->AbZipView).contains(QStringLiteral("corvane.sqlite")));
    // The listed names equal python's list with no '*', so no entry is encrypted.
    QCOMPARE(protectedEntries(archive), listed(dlg.panel->AbZipView)); // no password asked for
    QVERIFY(dlg.isVisible());

    // With the password box ticked and filled, every entry needs the password.
    QTest::keyClick(dlg.cbPassword, Qt::Key_Space);
    QVERIFY(dlg.edtPassword->isEnabled());
    KeyInput::type(dlg.edtPassword, QStringLiteral("암호1234"));
    // Return in the password box runs the backup again in the same second, replacing the plain
    // archive.
    QTest::keyClick(dlg.edtPassword, Qt::Key_Return);
    const QStringList entries = protectedEntries(archive);
    QVERIFY(!entries.isEmpty());
    for (const QString &e : entries)
        QVERIFY2(e.endsWith(QLatin1Char('*')), qPrintable(e));

    // Esc closes the dialog as rejected.
    QTest::keyClick(dlg.edtPassword, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestBackupDialogs::manualPasswordNeedsText()
{
    TestHome home;
    ScriptedPrompter prompter;
    TFrmBackup dlg(home.db());
    showActive(dlg);
    QTest::keyClick(dlg.btnBackupDo, Qt::Key_Space); // nothing is ticked yet: a plain archive is fine
    QVERIFY(dlg.panel->dspSavePath->text().endsWith(ArchiveName));
    // Removed so that its absence later shows that no archive was made.
    QFile::remove(home.dir() + QStringLiteral("Backup/") + ArchiveName);

    dlg.cbPassword->setFocus();
    QTest::keyClick(dlg.cbPassword, Qt::Key_Space);
    // With the box ticked and the password empty, Return shows one prompt, writes nothing and
    // leaves focus in the password box.
    QTest::keyClick(dlg.edtPassword, Qt::Key_Return);
    QCOMPARE(prompter.shown, QStringList{QStringLiteral("압축 암호를 입력하세요.")});
    QVERIFY(!QFileInfo::exists(home.dir() + QStringLiteral("Backup/") + ArchiveName));
    QVERIFY(dlg.edtPassword->hasFocus());
}

void TestBackupDialogs::backupFailureShowsItsMessage_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("headline");
    QTest::newRow("manual") << false << QStringLiteral("고객데이터 사본저장에 실패하였습니다.");
    QTest::newRow("automatic") << true << QStringLiteral("고객 데이터 사본 저장에 실패하였습니다.");
}

void TestBackupDialogs::backupFailureShowsItsMessage()
{
    QFETCH(bool, automatic);
    QFETCH(QString, headline);
    TestHome home;
    ScriptedPrompter prompter;
    // A file where the backup folder should be: the folder cannot be made.
    home.writeFile(QStringLiteral("blocked"), "not a folder");
    // The backup folder is placed under a plain file, so creating the folder fails.
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupPath=?"), {home.dir() + QStringLiteral("blocked/saves")}));
    QPushButton *close = nullptr;
    std::unique_ptr<QDialog> dlg;
    // The automatic dialog starts its backup by itself and enables Close when it finishes; the
    // manual dialog needs Return.
    if (automatic) {
        auto *a = new TFrmAutoBackup(home.db());
        dlg.reset(a);
        close = a->btnClose;
        showActive(*dlg);
        QTRY_VERIFY(close->isEnabled());
    } else {
        auto *m = new TFrmBackup(home.db());
        dlg.reset(m);
        close = m->btnClose;
        showActive(*dlg);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
    }
    // Exactly one error prompt, whose headline differs between the two dialogs.
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY2(prompter.last().startsWith(headline), qPrintable(prompter.last()));
    QCOMPARE(prompter.kinds.value(0), Prompter::Kind::Error);
    // Close stays usable after the failure.
    QVERIFY(close->isEnabled());
    // The store is still usable after a failed backup.
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupPath=''")));
}

void TestBackupDialogs::automaticBackupRunsFromItsTimer()
{
    TestHome home;
    ScriptedPrompter prompter;
    TFrmAutoBackup dlg(home.db());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("고객 데이터 사본 저장"));
    QVERIFY(!dlg.btnClose->isEnabled());
    // The timer already runs at construction, every 500 ms, before the dialog is shown.
    QVERIFY(dlg.Timer1->isActive());
    QCOMPARE(dlg.Timer1->interval(), 500);
    showActive(dlg);
    // Esc does not skip the backup.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());

    const QString archive = home.dir() + QStringLiteral("Backup/") + ArchiveName;
    // Waits up to 10 s for the timer-driven backup to finish, signalled by Close becoming enabled.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.btnClose->isEnabled(), 10000);
    // The timer has stopped, so the backup does not run a second time.
    QVERIFY(!dlg.Timer1->isActive());
    QVERIFY(QFileInfo::exists(archive));
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.last()));
    QVERIFY(listed(dlg.panel->AbZipView).contains(QStringLiteral("corvane.sqlite")));
    QCOMPARE(dlg.panel->AbProgressBar2->value(), 100);
    // Return then closes the dialog as accepted.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestBackupDialogs)
#include "tst_backupdialogs.moc"
