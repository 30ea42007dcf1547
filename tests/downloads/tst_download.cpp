// The download core against the download server: what is kept, what is refused, and that a
// failure never leaves a partial file or touches the file already there.
#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "DownloadServer.h"
#include "downloads/Download.h"
#include "downloads/Signature.h"

// Shared fixture for the download tests: one DownloadServer started once for the whole run and
// reset before each test, plus a key pair made in initTestCase that publishSigned signs with and
// programsNeedOurSignature trusts.
class TestDownload : public QObject
{
    Q_OBJECT
    DownloadServer server;
    QByteArray pk, sk;

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // Returns "<missing>" rather than an empty array when the file cannot be opened, so a
        // failed comparison shows a readable value and never matches an expected empty body.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // On failure QVERIFY records it and returns from this helper only; the calling test keeps
        // running.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList entries(const QString &dir)
    {
        // Hidden and System are included so that dot-named or temporary files left beside the
        // target also appear in the listing the tests compare.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void publishSigned(const QString &path, const QByteArray &body)
    {
        server.put(path, body);
        // The signature is served at the same path plus ".sig", base64 encoded, and is signed over
        // exactly the bytes served at the path.
        server.put(path + ".sig", Signature::signBytes(body, sk).toBase64());
    }

private slots:
    void initTestCase()
    {
        const QString err = server.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(Signature::generateKeyPair(&pk, &sk));
    }
    // Runs before every test function, so calls() in a test holds only that test's requests and
    // earlier puts and modes do not carry over.
    void init() { server.reset(); }

    void keepsTheWholeBodyEachTime()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("corvutil.exe");
        // 300*1024+7 = 307207 bytes, not a whole number of kilobytes, and each byte is i*31
        // truncated to a char (i=9 gives 279, kept as 23), so a lost, repeated or reordered block
        // changes the content.
        QByteArray body(300 * 1024 + 7, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = char(i * 31);
        server.put("/upfile/corvutil.exe", body);
        // Two rounds into the same target: the second must replace the file the first wrote and
        // still leave that one file as the folder's only entry.
        for (int round = 0; round < 2; ++round) {
            Download d;
            d.setUrl(QUrl(server.base() + "/upfile/corvutil.exe"));
            d.setTargetFile(target);
            QSignalSpy progress(&d, &Download::progress);
            QSignalSpy started(&d, &Download::transferStarted);
            QVERIFY2(d.run(), qPrintable(d.errorText()));
            QCOMPARE(read(target), body);
            QCOMPARE(started.size(), 1);
            // transferStarted carries the announced total, here 307207, and progress must finish
            // at that same count.
            QCOMPARE(started.first().at(0).toLongLong(), qint64(body.size()));
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(body.size()));
            QCOMPARE(entries(dir.path()), QStringList{"corvutil.exe"});
        }
        const QJsonArray calls = server.calls();
        QCOMPARE(calls.size(), 2);
        for (const auto &c : calls) {
            // Every request in both rounds sends the same fixed User-Agent and Accept headers.
            QCOMPARE(c.toObject().value("userAgent").toString(), "Mozilla/3.0 (compatible; Indy Library)");
            QCOMPARE(c.toObject().value("accept").toString(), "text/html, */*");
        }
    }

    void failuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("errorHas");
        // A redirect is not followed: it ends as an Http failure whose text holds the status line.
        QTest::newRow("302") << "302" << int(Download::Failure::Http) << "HTTP/1.1 302 Found";
        QTest::newRow("404") << "404" << int(Download::Failure::Http) << "404";
        // The server delays this path longer than the 500 ms transfer timeout, which ends as a
        // Network failure.
        QTest::newRow("timeout") << "slow" << int(Download::Failure::Network) << "시간이 초과";
        // An empty errorHas accepts any error text, since contains("") is always true.
        QTest::newRow("truncated") << "truncate" << int(Download::Failure::Network) << "";
        QTest::newRow("refused") << "refused" << int(Download::Failure::Network) << "";
        QTest::newRow("folder missing") << "nofolder" << int(Download::Failure::Write) << "";
        QTest::newRow("target cannot be replaced") << "targetdir" << int(Download::Failure::Write) << "";
    }
    void failuresLeaveTheOldFile()
    {
        QFETCH(QString, mode);
        QFETCH(int, failure);
        QFETCH(QString, errorHas);
        QTemporaryDir dir;
        const QString target = dir.filePath("corvane.chm");
        write(target, "old help");
        server.put("/help/corvane.chm", QByteArray(64 * 1024, 'n'));
        QString base = server.base();
        if (mode == "refused") {
            // Listening and then closing leaves a local port with nothing on it, so the connection
            // is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            base = QString("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        } else if (mode == "targetdir") {
            // A non-empty directory stands at the target path, so the finished download cannot
            // take its place.
            QVERIFY(QDir(dir.path()).mkpath("corvane.chm.d/inner"));
        } else if (mode != "nofolder") {
            server.setMode("/help/corvane.chm", mode, 3000);
        }
        Download d;
        d.setTransferTimeout(500);
        d.setUrl(QUrl(base + "/help/corvane.chm"));
        // "nofolder" aims into a folder that does not exist; "targetdir" aims at the directory
        // made above.
        d.setTargetFile(mode == "nofolder"    ? dir.filePath("gone/corvane.chm")
                        : mode == "targetdir" ? dir.filePath("corvane.chm.d")
                                              : target);
        QSignalSpy finished(&d, &Download::finished);
        QVERIFY(!d.run());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        // A cut-off body may be reported as Network or as Incomplete, and both are accepted.
        if (mode == "truncate")
            QVERIFY(d.failure() == Download::Failure::Network || d.failure() == Download::Failure::Incomplete);
        else
            QCOMPARE(int(d.failure()), failure);
        QVERIFY2(d.errorText().contains(errorHas), qPrintable(d.errorText()));
        QCOMPARE(read(target), QByteArray("old help"));
        // Only "corvane.chm" may remain: no partial or temporary file. Directories are not listed,
        // so in targetdir mode the directory does not appear here.
        QCOMPARE(entries(dir.path()), QStringList{"corvane.chm"});
        if (mode == "targetdir")
            QVERIFY(QFileInfo(dir.filePath("corvane.chm.d/inner")).isDir());
    }

    void programsNeedOurSignature_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("kept");
        QTest::newRow("signed") << "" << true;
        QTest::newRow("one byte changed") << "tamper" << false;
        QTest::newRow("signature missing") << "nosig" << false;
        QTest::newRow("signature altered") << "badsig" << false;
        QTest::newRow("signed by another key") << "otherkey" << false;
    }
    void programsNeedOurSignature()
    {
        QFETCH(QString, fault);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        // The key file holds a comment line and the public key in base64; trustedKeys reads it on
        // top of the built-in keys.
        write(dir.filePath("trusted-keys"), "# test key\n" + pk.toBase64() + "\n");
        const QString target = dir.filePath("Talvern.exe");
        write(target, "old program");
        QByteArray body(40000, 'p');
        publishSigned("/upfile/Talvern.exe", body);
        // Published signed first and then changed at byte 20000, so the signature no longer
        // matches the served body.
        if (fault == "tamper") {
            body[20000] = 'q';
            server.put("/upfile/Talvern.exe", body);
        } else if (fault == "nosig") {
            QFile::remove(server.root() + "/upfile/Talvern.exe.sig");
        } else if (fault == "badsig") {
            server.setMode("/upfile/Talvern.exe", "badsig");
        } else if (fault == "otherkey") {
            QByteArray opk, osk;
            QVERIFY(Signature::generateKeyPair(&opk, &osk));
            // Signed by a fresh key and stored as raw bytes; tst_signature accepts raw signatures,
            // so only the unknown key causes the refusal.
            server.put("/upfile/Talvern.exe.sig", Signature::signBytes(body, osk));
        }
        Download d;
        d.setUrl(QUrl(server.base() + "/upfile/Talvern.exe"));
        d.setTargetFile(target);
        d.setSignatureKeys(Signature::trustedKeys(dir.path()));
        // On success the saved file must also be executable, as checked below.
        d.setExecutable(true);
        QCOMPARE(d.run(), kept);
        QCOMPARE(read(target), kept ? body : QByteArray("old program"));
        // Whatever the outcome, the folder ends with only the program and the key file, so a
        // refused download leaves nothing behind.
        QCOMPARE(entries(dir.path()), QStringList({"Talvern.exe", "trusted-keys"}));
        if (kept) {
            QVERIFY(QFileInfo(target).isExecutable());
        } else {
            QCOMPARE(d.failure(), Download::Failure::Check);
            QVERIFY2(d.errorText().contains(QStringLiteral("지웠습니다")), qPrintable(d.errorText()));
        }
    }

    void aFileCheckRefusesWhatIsNotAZip()
    {
        QTemporaryDir dir;
        // The body is HTML, so it fails the check on the ZIP local-header magic "PK\x03\x04".
        server.put("/zipcode/seoul.zip", "<html>not found</html>");
        Download d;
        d.setUrl(QUrl(server.base() + "/zipcode/seoul.zip"));
        d.setTargetFile(dir.filePath("seoul.zip"));
        d.setCheck(Download::startsWith("PK\x03\x04"));
        QVERIFY(!d.run());
        QCOMPARE(d.failure(), Download::Failure::Check);
        // No file is kept even though the target did not exist beforehand.
        QVERIFY(entries(dir.path()).isEmpty());
    }

    void logShowsWhatWasSentAndReceived()
    {
        QTemporaryDir dir;
        server.put("/help/corvane.chm", "ITSF help");
        Download d;
        d.setUrl(QUrl(server.base() + "/help/corvane.chm"));
        d.setTargetFile(dir.filePath("corvane.chm"));
        QStringList sent, received;
        connect(&d, &Download::logLine, this, [&](const QString &text, Download::LineKind kind) {
            if (kind == Download::LineKind::Sent)
                sent << text;
            else if (kind == Download::LineKind::Received)
                received << text;
        });
        QVERIFY(d.run());
        // The request line carries only the path, not the full URL.
        QCOMPARE(sent.value(0), "GET /help/corvane.chm HTTP/1.1");
        QVERIFY(sent.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(received.value(0), "HTTP/1.1 200 OK");
        // "ITSF help" is 9 bytes, hence Content-Length: 9.
        QVERIFY(received.contains("Content-Length: 9"));
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
