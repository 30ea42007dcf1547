// The download dialogs as the desk sees them, against the download server: messages and
// titles, the log, what lands on disk and what never does.
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <zip.h>

#include "DownloadServer.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "downloads/Signature.h"
#include "downloads/ui/DownloadTexts.h"
#include "downloads/ui/TFrmDownload.h"
#include "downloads/ui/TFrmUrlDownLoad.h"
#include "downloads/ui/TFrmZipcodeDownload.h"
#include "maintenance/ZipcodeImport.h"
#include "sender/SmsLibrary.h"
#include "sender/ui/LibraryDownload.h"

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A ZIP archive of the given entries (name, content).
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("a.zip").toLocal8Bit();
    int err = 0;
    zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // libzip reads each buffer only at zip_close and, with freep 0, never frees it, so every
    // content is held in keep until then.
    QList<QByteArray> keep;
    for (const auto &[name, content] : entries) {
        keep << content;
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored as given and flagged UTF-8, including "../evil.csv" or "/tmp/evil.csv"
        // for the refusal tests.
        zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
    return read(dir.filePath("a.zip"));
}

QByteArray wav(char tag)
{
    // 4 + 60 = 64 bytes, with the tag letter telling the prompts apart.
    return "RIFF" + QByteArray(60, tag);
}

} // namespace

// Drives the desk's download dialogs against the download server, with ScriptedPrompter recording
// every message and its title instead of showing it, and TestHome supplying a throwaway program
// folder and database.
class TestDownloadDialogs : public QObject
{
    Q_OBJECT
    DownloadServer server;
    QByteArray pk, sk;
    // Temporary folder used as XDG_DATA_HOME for the whole run.
    QTemporaryDir xdg;

    // Points the given ini's Download/Server at the test server and trusts pk, so publishSigned
    // bodies verify.
    void configure(TestHome &home, const QString &ini = QStringLiteral("Corvane.ini"))
    {
        IniFile f(home.dir() + ini);
        f.setValue("Download", "Server", server.base());
        QVERIFY(f.save());
        home.writeFile("trusted-keys", pk.toBase64() + "\n");
    }
    void publishSigned(const QString &path, const QByteArray &body)
    {
        server.put(path, body);
        server.put(path + ".sig", Signature::signBytes(body, sk).toBase64());
    }
    static int zipcodeRows(TestHome &home)
    {
        return home.db().scalar("SELECT COUNT(*) FROM RoadZipcode").toInt();
    }

private slots:
    void initTestCase()
    {
        // The prompt download's trash lands here, not in the real home.
        qputenv("XDG_DATA_HOME", xdg.path().toLocal8Bit());
        QVERIFY2(server.start().isEmpty(), "download server did not start");
        QVERIFY(Signature::generateKeyPair(&pk, &sk));
        // The dialogs build their own Download objects, so the timeout is set as the default;
        // modes given 4000 on the server exceed these 2000 ms.
        Download::setDefaultTransferTimeout(2000);
    }
    void init() { server.reset(); }

    void utilityDownloadsTwiceInARow()
    {
        TestHome home;
        configure(home);
        ScriptedPrompter prompter;
        publishSigned("/upfile/corvutil.exe", QByteArray(50000, 'u'));
        TFrmDownload dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), "유틸리티 다운로드");
        QCOMPARE(dlg.btnStart->text(), "전송 받기");
        dlg.btnStart->click();
        // Clicking runs the whole download before returning, so the second click starts a fresh
        // run after the first has already saved and shown its message.
        dlg.btnStart->click();
        QCOMPARE(prompter.shown, QStringList({DownloadTexts::Done, DownloadTexts::Done}));
        QCOMPARE(prompter.messageTitles, QStringList({"Status Message", "Status Message"}));
        // Pins the exact text of Done, with its two spaces.
        QCOMPARE(DownloadTexts::Done, QStringLiteral("받기가  완료 되었습니다."));
        QVERIFY(dlg.isVisible());
        QCOMPARE(read(home.dir() + Paths::utilityExecutable()), QByteArray(50000, 'u'));
        QVERIFY(QFileInfo(home.dir() + Paths::utilityExecutable()).isExecutable());
        QCOMPARE(dlg.StatusText->text(), "내려받기 완료.");
        // After completion the status line reports the finish and the bar is reset to 0.
        QCOMPARE(dlg.ProgressBar->value(), 0);
        // the log: sent lines red, received blue, the last line selected
        const auto *log = dlg.DebugListBox;
        const QList<QListWidgetItem *> get = log->findItems("->> GET /upfile/corvutil.exe HTTP/1.1", Qt::MatchExactly);
        QCOMPARE(get.size(), 2);
        // Each run fetches the program and then its signature, so both request lines appear twice.
        QCOMPARE(log->findItems("->> GET /upfile/corvutil.exe.sig HTTP/1.1", Qt::MatchExactly).size(), 2);
        QCOMPARE(get.first()->foreground().color(), QColor(Qt::red));
        const QList<QListWidgetItem *> ok = log->findItems("<<- HTTP/1.1 200 OK", Qt::MatchExactly);
        QVERIFY(!ok.isEmpty());
        QCOMPARE(ok.first()->foreground().color(), QColor(Qt::blue));
        // The log scrolls to its newest line.
        QCOMPARE(log->currentRow(), log->count() - 1);
        for (const auto &c : server.calls()) {
            QCOMPARE(c.toObject().value("userAgent").toString(), "Mozilla/3.0 (compatible; Indy Library)");
            QCOMPARE(c.toObject().value("accept").toString(), "text/html, */*");
        }
    }

    void failuresShowTheirMessageAndKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("file"); // what the dialog saves
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");  // empty: the raw error text
        QTest::addColumn<QString>("title");
        // A redirect shows its raw status line under "Exception!"; 404, a cut-off body and a
        // timeout all show NoFile under "Status Message".
        QTest::newRow("help 302") << "corvane.chm" << "302" << "HTTP/1.1 302 Found" << "Exception!";
        QTest::newRow("help 404") << "corvane.chm" << "404" << DownloadTexts::NoFile << "Status Message";
        QTest::newRow("help truncated") << "corvane.chm" << "truncate" << DownloadTexts::NoFile << "Status Message";
        QTest::newRow("help timeout") << "corvane.chm" << "slow" << DownloadTexts::NoFile << "Status Message";
        // The body does not start with "ITSF", so the help check refuses it with its own message,
        // matched further down by a substring.
        QTest::newRow("help not a help file") << "corvane.chm" << "html" << "" << "Status Message";
        QTest::newRow("utility tampered") << "util" << "tamper" << "" << "Status Message";
        QTest::newRow("utility unsigned") << "util" << "nosig" << "" << "Status Message";
        QTest::newRow("no server set") << "corvane.chm" << "noserver" << "" << "Status Message";
    }
    void failuresShowTheirMessageAndKeepTheOldFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(QString, title);
        TestHome home;
        configure(home);
        if (fault == "noserver") {
            IniFile f(home.dir() + "Corvane.ini");
            f.setValue("Download", "Server", "");
            QVERIFY(f.save());
        }
        ScriptedPrompter prompter;
        const bool utility = file == "util";
        const QString target = home.dir() + (utility ? Paths::utilityExecutable() : file);
        home.writeFile(QFileInfo(target).fileName(), "old");
        // Taken after the old file is written, so the comparison after the click catches any added
        // or removed file.
        const QStringList before = QDir(home.dir()).entryList(QDir::Files | QDir::Hidden);
        // The help body begins with "ITSF", the prefix the help dialog accepts.
        QByteArray body = utility ? QByteArray(4000, 'u') : "ITSF" + QByteArray(4000, 'h');
        const QString path = utility ? "/upfile/corvutil.exe" : "/help/corvane.chm";
        publishSigned(path, body);
        if (fault == "tamper") {
            body[10] = 'x';
            server.put(path, body);
        } else if (fault == "nosig") {
            QFile::remove(server.root() + path + ".sig");
        } else if (fault == "html") {
            server.put(path, QByteArray("<html>moved</html>").repeated(10));
        } else if (fault != "noserver") {
            // The remaining faults (302, 404, truncate, slow) are server modes on this path.
            server.setMode(path, fault, 4000);
        }
        // Both dialogs share TFrmDownloadBase and its btnStart, so one code path drives either.
        std::unique_ptr<TFrmDownloadBase> dlg;
        if (utility)
            dlg = std::make_unique<TFrmDownload>();
        else
            dlg = std::make_unique<TFrmHelpDown>();
        dlg->show();
        dlg->btnStart->click();
        QCOMPARE(prompter.shown.size(), 1);
        if (!text.isEmpty())
            QCOMPARE(prompter.shown.first(), text);
        else if (fault == "noserver")
            QVERIFY(prompter.shown.first().startsWith("다운로드 서버가 설정되지 않았습니다"));
        else if (utility)
            QVERIFY2(prompter.shown.first().contains("서명"), qPrintable(prompter.shown.first()));
        else
            QVERIFY2(prompter.shown.first().contains("형식"), qPrintable(prompter.shown.first()));
        QCOMPARE(prompter.messageTitles.value(0), title);
        QCOMPARE(read(target), QByteArray("old"));
        QCOMPARE(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden), before);
        // A failed download leaves the dialog open.
        QVERIFY(dlg->isVisible());
    }

    void helpIsSavedWhereTheHelpCommandLooks()
    {
        TestHome home;
        configure(home);
        ScriptedPrompter prompter;
        server.put("/help/corvane.chm", "ITSF" + QByteArray(200, 'h'));
        TFrmHelpDown dlg;
        dlg.show();
        QCOMPARE(dlg.btnStart->text(), "내려받기");
        dlg.btnStart->click();
        QCOMPARE(prompter.shown, QStringList{DownloadTexts::Done});
        // On success the help dialog is accepted, whereas the utility dialog stays visible.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(read(home.dir() + "corvane.chm"), "ITSF" + QByteArray(200, 'h'));
    }

    void soundPromptsReplaceTheFolderBesideTheData_data()
    {
        QTest::addColumn<QString>("missing"); // a prompt the server lacks
        QTest::newRow("all seven") << "";
        QTest::newRow("fourth missing") << "NO4.wav";
    }
    void soundPromptsReplaceTheFolderBesideTheData()
    {
        QFETCH(QString, missing);
        TestHome home;
        configure(home);
        // a data folder not named "Data": the prompts go beside it, the folder itself stays
        IniFile ini(home.dir() + "Corvane.ini");
        ini.setValue("Quorda", "PATH", home.dir() + "club");
        QVERIFY(ini.save());
        home.writeFile("club/keep.db", "members");
        home.writeFile("sound/old.wav", "old");
        // Paths::soundDir resolves beside the data folder, so with PATH set to home/club it is
        // home/sound.
        QCOMPARE(QDir::cleanPath(Paths::soundDir()), QDir::cleanPath(home.dir() + "sound"));
        const QStringList files = TFrmSoundDownload::soundFiles();
        QCOMPARE(files, QStringList({"NO1.wav", "NO2.wav", "NO3.wav", "NO4.wav", "NO5.wav", "NO6.wav", "OK.wav"}));
        for (int i = 0; i < files.size(); ++i)
            if (files[i] != missing)
                server.put("/sound/corvane/" + files[i], wav(char('a' + i)));
            else
                QFile::remove(server.root() + "/sound/corvane/" + files[i]);
        ScriptedPrompter prompter;
        TFrmSoundDownload dlg;
        dlg.show();
        dlg.btnStart->click();
        QCOMPARE(read(home.dir() + "club/keep.db"), QByteArray("members"));
        // In both rows old.wav is gone, so the old folder is cleared even when a later prompt
        // fails.
        QVERIFY(!QFile::exists(home.dir() + "sound/old.wav"));
        QStringList asked;
        for (const auto &c : server.calls())
            asked << c.toObject().value("path").toString().section('/', -1);
        // Fetching stops at the first missing prompt: for NO4.wav at index 3, stop is 4, NO1 to
        // NO4 are requested and only NO1 to NO3 exist on disk.
        const int stop = missing.isEmpty() ? files.size() : files.indexOf(missing) + 1;
        QCOMPARE(asked, files.mid(0, stop));
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(QFile::exists(home.dir() + "sound/" + files[i]), i < stop && files[i] != missing);
        if (missing.isEmpty()) {
            // A literal text, not DownloadTexts::Done.
            QCOMPARE(prompter.shown, QStringList{"받기가 완료 되었습니다"});
            // OK.wav is index 6, so its tag is 'a'+6 = 'g'.
            QCOMPARE(read(home.dir() + "sound/OK.wav"), wav('g'));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(prompter.shown, QStringList{DownloadTexts::NoFile});
            QVERIFY(dlg.isVisible());
        }
    }

    void zipcodeRegionIsFetchedLoadedAndDeleted()
    {
        TestHome home;
        configure(home);
        // The importer is a static hook; here it loads into the test home's database.
        TFrmZipcodeDownload::setImporter([&home](const QString &a) { return ZipcodeImport::run(home.db(), a); });
        ScriptedPrompter prompter;
        // A Seoul row already in the table; the result below holds only the two imported rows, so
        // the import replaces the table's earlier contents.
        QVERIFY(home.db().exec("INSERT INTO RoadZipcode (Zipcode, Sido) VALUES ('04524', '서울특별시')"));
        // A UTF-8 BOM, CRLF line ends, a quoted field with a comma ("825, 827") and doubled quotes
        // that read back as "새"오리로.
        const QByteArray csv = "\xEF\xBB\xBFZipcode,Sido,Gugun,EUBMYUN,RoadCode,RoadName,bdNo,Dong,abulk\r\n"
                               "16489,경기도,수원시 팔달구,,411153154003,\"정조로\",\"825, 827\",남창동,\r\n"
                               "10881,경기도,파주시,탄현면,412874000001,\"\"\"새\"\"오리로\",1,,\r\n";
        server.put("/zipcode/kyungki.zip", zipOf({{"RoadZipcode.csv", csv}}));
        TFrmZipcodeDownload dlg;
        dlg.show();
        QStringList names;
        for (int i = 0; i < dlg.lstSido->count(); ++i)
            names << dlg.lstSido->item(i)->text();
        QCOMPARE(names, QStringList({"서울특별시", "부산광역시", "대구광역시", "인천광역시", "광주광역시", "대전광역시",
                                     "울산광역시", "강원도", "경기도", "경상남북도", "전라남북도", "제주특별자치도",
                                     "충청남북도"}));
        dlg.btnStart->click();
        // With nothing selected, the click only asks for a region.
        QCOMPARE(prompter.shown, QStringList{"다운로드할 시도를 선택하세요."});
        prompter.clear();
        dlg.lstSido->setCurrentRow(names.indexOf("경기도"));
        dlg.btnStart->click();
        QCOMPARE(prompter.shown, QStringList{"받기가 완료 되었습니다.프로그램을 다시 실행하세요"});
        QCOMPARE(server.calls().last().toObject().value("path").toString(), "/zipcode/kyungki.zip");
        // After a successful import the archive is deleted; on a refused archive it stays.
        QVERIFY(!QFile::exists(home.dir() + "kyungki.zip"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QSqlQuery q(home.db().handle());
        QVERIFY(q.exec("SELECT Zipcode, Gugun, RoadName, bdNo FROM RoadZipcode ORDER BY Zipcode"));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
        QCOMPARE(rows, QStringList({"10881|파주시|\"새\"오리로|1", "16489|수원시 팔달구|정조로|825, 827"}));
        // No extraction folder matching *.zipcode-* is left behind.
        QVERIFY(QDir(home.dir()).entryList({"*.zipcode-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    }

    void zipcodeArchiveThatReachesOutIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        // Each row's only entry either leaves the extraction folder, sits in a subfolder or is not
        // the expected CSV; each must be refused.
        QTest::newRow("parent folder") << "../evil.csv";
        QTest::newRow("sub folder") << "x/RoadZipcode.csv";
        QTest::newRow("absolute") << "/tmp/evil.csv";
        QTest::newRow("no csv") << "readme.txt";
    }
    void zipcodeArchiveThatReachesOutIsRefused()
    {
        QFETCH(QString, entry);
        TestHome home;
        configure(home);
        TFrmZipcodeDownload::setImporter([&home](const QString &a) { return ZipcodeImport::run(home.db(), a); });
        ScriptedPrompter prompter;
        QVERIFY(home.db().exec("INSERT INTO RoadZipcode (Zipcode, Sido) VALUES ('04524', '서울특별시')"));
        server.put("/zipcode/seoul.zip", zipOf({{entry, "Zipcode\r\n99999\r\n"}}));
        const QStringList before = QDir(home.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        TFrmZipcodeDownload dlg;
        dlg.show();
        // Row 0 is Seoul, served as seoul.zip.
        dlg.lstSido->setCurrentRow(0);
        dlg.btnStart->click();
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(prompter.shown.first().startsWith("압축을 풀는 과정에서 오류가 발생 하였습니다."));
        // The table still holds just its one earlier row.
        QCOMPARE(zipcodeRows(home), 1);
        QVERIFY(QFile::exists(home.dir() + "seoul.zip")); // the archive stays
        QStringList after = QDir(home.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        after.removeOne("seoul.zip");
        // Apart from the archive, the home folder looks exactly as before the click.
        QCOMPARE(after, before);
        QVERIFY(!QFile::exists(QDir(home.dir()).filePath("../evil.csv")));
        QVERIFY(!QFile::exists("/tmp/evil.csv"));
        QVERIFY(dlg.isVisible());
    }

    void zipcodeServerFailureNamesTheFile()
    {
        TestHome home;
        configure(home);
        ScriptedPrompter prompter;
        TFrmZipcodeDownload dlg;
        dlg.show();
        // Row 12 is the last region; its archive was never put on the server, so the message names
        // the file asked for.
        dlg.lstSido->setCurrentRow(12);
        dlg.btnStart->click();
        QCOMPARE(prompter.shown, QStringList{"서버에 파일 [chungchong.zip]이 없거나, 서버에 연결할 수 없습니다."});
        QCOMPARE(prompter.messageTitles, QStringList{"Status Message"});
    }

    void senderProgramKeptOnlyWhenSigned_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("signed") << "";
        QTest::newRow("one byte changed") << "tamper";
        QTest::newRow("signature missing") << "nosig";
    }
    void senderProgramKeptOnlyWhenSigned()
    {
        QFETCH(QString, fault);
        TestHome home;
        configure(home);
        ScriptedPrompter prompter;
        QByteArray body(30000, 't');
        publishSigned("/upfile/Talvern.exe", body);
        if (fault == "tamper") {
            QByteArray changed = body;
            changed[15000] = 'T';
            server.put("/upfile/Talvern.exe", changed);
        } else if (fault == "nosig") {
            QFile::remove(server.root() + "/upfile/Talvern.exe.sig");
        }
        const QString target = home.dir() + Paths::talvernExecutable();
        home.writeFile(Paths::talvernExecutable(), "earlier");
        bool stayedOpen = false;
        QString caption, explain;
        // Runs once offer's modal loop has started, so the active modal widget is the offer
        // dialog; closing it on failure lets offer return.
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TFrmUrlDownLoad *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            caption = dlg->windowTitle();
            explain = dlg->dspExplain->text();
            dlg->btnDownload->click();
            stayedOpen = dlg->isVisible();
            if (stayedOpen)
                dlg->btnClose->click();
        });
        // Blocks until the dialog closes and returns true only when the file was fetched and kept.
        const bool fetched = TFrmUrlDownLoad::offer(nullptr, home.dir() + "Corvane.ini", "/upfile/Talvern.exe", target,
                                                    DownloadTexts::SenderExplain);
        QCOMPARE(caption, "파일 내려 받기");
        QCOMPARE(explain, "탈번 메세지 전송 프로그램을 다운로드 합니다.");
        QCOMPARE(fetched, fault.isEmpty());
        QCOMPARE(stayedOpen, !fault.isEmpty());
        QCOMPARE(read(target), fault.isEmpty() ? body : QByteArray("earlier"));
        if (!fault.isEmpty()) {
            // This dialog reports errors under its own title, not "Status Message".
            QCOMPARE(prompter.messageTitles, QStringList{"오류"});
            QVERIFY2(prompter.shown.first().contains("지웠습니다"), qPrintable(prompter.shown.first()));
        }
    }

    void failedLibraryDownloadStaysOpenAndCloseGivesUp()
    {
        TestHome home;
        // The library download reads its server from talvern.ini.
        configure(home, "talvern.ini");
        ScriptedPrompter prompter;
        // Sets the download offer that SmsLibrary::load opens when its file is missing;
        // setDownloadOffer({}) at the end removes it so later tests do not see it.
        LibraryDownload::install();
        QStringList asked;
        bool stayedOpen = false;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TFrmUrlDownLoad *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            asked << dlg->dspExplain->text();
            dlg->btnDownload->click(); // the server has no such file
            stayedOpen = dlg->isVisible();
            dlg->btnClose->click();
        });
        SmsLibrary lib;
        QVERIFY(!lib.load(home.dir()));
        QCOMPARE(asked, QStringList{"빌록스 문자전송에 필요한 DLL 파일을 내려받습니다."});
        QVERIFY(stayedOpen);
        QCOMPARE(prompter.shown, QStringList{"서버에 파일이 없거나\r\n인터넷에 연결할 수 없습니다."});
        QCOMPARE(prompter.messageTitles, QStringList{"오류"});
        // A single request: after the failure no signature is fetched and closing does not retry.
        QCOMPARE(server.calls().size(), 1);
        QCOMPARE(server.calls().first().toObject().value("path").toString(), "/upfile/" + lib.fileName());
        BiloxLibraryBase::setDownloadOffer({});
    }

    void speedText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        // With no elapsed time the speed is 0.00 and the remaining-time part is left off.
        QTest::newRow("just started") << qint64(0) << qint64(1024) << 0.0 << "내래받기 속도 : 0.00 KB/s; ";
        // 10240 bytes in 2 s is 5 KB/s; the remaining 10240 bytes at 5120 B/s take 2 s.
        QTest::newRow("halfway") << qint64(10240) << qint64(20480) << 2.0 << "내래받기 속도 : 5.00 KB/s; 남은 시간 :  0: 0: 2";
        // 3725 KB remain at 1 KB/s, 3725 s, which is 1 h 2 min 5 s.
        QTest::newRow("hours left") << qint64(1024) << qint64(1024 * 3725 + 1024) << 1.0
                                    << "내래받기 속도 : 1.00 KB/s; 남은 시간 :  1: 2: 5";
    }
    void speedText()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, max);
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        QCOMPARE(TFrmDownloadBase::speedText(count, max, elapsed), text);
        // Only the "->> " prefix marks a sent line; "<<- " and a bare ">> " do not.
        QVERIFY(TFrmDownloadBase::isSentColour("->> GET /"));
        QVERIFY(!TFrmDownloadBase::isSentColour("<<- HTTP/1.1 200 OK"));
        QVERIFY(!TFrmDownloadBase::isSentColour(">> at the start"));
    }
};

QTEST_MAIN(TestDownloadDialogs)
#include "tst_downloaddialogs.moc"
