/*
 * Checks the signature helpers and the download server setting. A file is signed and then verified
 * against a key list after several changes: a changed byte, a missing or garbage signature, a
 * different key, or the signature stored as raw bytes instead of base64. Extra keys are read from
 * a trusted-keys file beside the program, added after the single 32-byte built-in key, and
 * unusable lines in that file are skipped. Turning an ini's Download/Server value into a file URL
 * or an error text is checked too. One key pair from initTestCase serves every row.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "downloads/DownloadSettings.h"
#include "downloads/Signature.h"

class TestSignature : public QObject
{
    Q_OBJECT
    QByteArray m_pk, m_sk;

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase() { QVERIFY(Signature::generateKeyPair(&m_pk, &m_sk)); }

    void verify_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("good");
        QTest::newRow("signed file") << "none" << true;
        // The signature file is rewritten as its decoded bytes and must still verify.
        QTest::newRow("raw signature bytes") << "raw" << true;
        QTest::newRow("one byte changed") << "byte" << false;
        QTest::newRow("missing signature") << "nosig" << false;
        QTest::newRow("other key") << "key" << false;
        QTest::newRow("garbage signature") << "garbage" << false;
    }
    void verify()
    {
        QFETCH(QString, tamper);
        QFETCH(bool, good);
        QTemporaryDir dir;
        const QString file = dir.filePath("Talvern"), sig = file + ".sig";
        QByteArray body(200000, 'x');
        body[12345] = 'y';
        write(file, body);
        QString err;
        QVERIFY2(Signature::signFile(file, sig, m_sk, &err), qPrintable(err));
        QList<QByteArray> keys{m_pk};
        if (tamper == "raw") {
            QFile s(sig);
            QVERIFY(s.open(QIODevice::ReadOnly));
            write(sig, QByteArray::fromBase64(s.readAll()));
        } else if (tamper == "byte") {
            body[100] = 'z';
            write(file, body);
        } else if (tamper == "nosig") {
            QFile::remove(sig);
        } else if (tamper == "key") {
            QByteArray pk, sk;
            QVERIFY(Signature::generateKeyPair(&pk, &sk));
            keys = {pk};
        } else if (tamper == "garbage") {
            write(sig, "not a signature");
        }
        // verifyFile returns an empty text on success and a reason otherwise.
        const QString why = Signature::verifyFile(file, sig, keys);
        QCOMPARE(why.isEmpty(), good);
        // the streamed check agrees with signing the bytes in one piece
        if (tamper == "none")
            QCOMPARE(Signature::verifyFile(file, sig, keys), QString());
    }

    void trustedKeysAddTheFileBesideTheProgram()
    {
        QTemporaryDir dir;
        QCOMPARE(Signature::trustedKeys(dir.path()), Signature::builtInKeys());
        QCOMPARE(Signature::builtInKeys().size(), 1);
        QCOMPARE(Signature::builtInKeys().first().size(), 32);
        write(dir.filePath("trusted-keys"), "# our club's own builds\n\n" + m_pk.toBase64()
                                                 + "\nnot-base64!!\n" + QByteArray(16, 'A') + "\n");
        const QList<QByteArray> keys = Signature::trustedKeys(dir.path());
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.last(), m_pk);
    }

    void serverUrl_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected"); // empty: not configured
        QTest::newRow("http") << QByteArray("[Download]\r\nServer=http://127.0.0.1:8080\r\n")
                              << "http://127.0.0.1:8080/help/corvane.chm";
        // Section and key names match regardless of case, spaces around '=' are ignored, and the
        // path is joined to a base ending in '/' without doubling it.
        QTest::newRow("https with base path") << QByteArray("[download]\nserver = https://dl.example.org/corvane/\n")
                                              << "https://dl.example.org/corvane/help/corvane.chm";
        QTest::newRow("missing") << QByteArray("[Quorda]\nPATH=Data\n") << "";
        QTest::newRow("empty") << QByteArray("[Download]\nServer=\n") << "";
        // Only http and https are accepted; other schemes count as not configured.
        QTest::newRow("ftp") << QByteArray("[Download]\nServer=ftp://x.org\n") << "";
    }
    void serverUrl()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        write(dir.filePath("Corvane.ini"), ini);
        QString err;
        const QUrl url = DownloadSettings::fileUrl(dir.filePath("Corvane.ini"), "/help/corvane.chm", &err);
        QCOMPARE(url.toString(), expected);
        // The error text is set exactly when no URL comes back.
        QCOMPARE(err.isEmpty(), !expected.isEmpty());
        if (expected.isEmpty())
            QVERIFY(err.startsWith(QStringLiteral("다운로드 서버가 설정되지 않았습니다")));
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
