/*
 * Tests UpdateInfo::parse, which reads an info file's text against a running version of 11, and
 * UpdateInfo::infoPath. The parse result carries a status, an error text and the parsed info. On
 * accepted text, files that give no Path or Signature get them filled in from their name. Refused
 * inputs come from a data table: each row gives the text, the expected Status and a piece the
 * error must contain. Every refusal must also leave the file list empty.
 */
#include "downloads/UpdateInfo.h"

#include <QTest>

namespace {
// 64 hex characters is the only hash length accepted; the "hash-short" row shows three are
// refused.
const QByteArray Sha(64, 'a');

// Builds a minimal valid [FileN] section. The extra text goes after SHA256, so a row can add or
// repeat a key such as Size or Path.
QByteArray fileSection(int n, const QByteArray &name, const QByteArray &extra = {})
{
    return "[File" + QByteArray::number(n) + "]\nName=" + name + "\nSize=10\nSHA256=" + Sha + "\n" + extra;
}
} // namespace

class TstUpdateInfo : public QObject
{
    Q_OBJECT
private slots:
    void readsVersionAndFiles()
    {
        // Mixes CRLF and LF line ends, a leading ';' comment line, lowercase keys with spaces
        // around '=' and an uppercase hash, all of which parse must accept.
        const QByteArray text = "; offered build\r\n[Update]\r\nVersion=12\r\n\r\n"
                                "[File1]\r\nName=corvane\r\nSize=5120\r\nSHA256="
                                + QByteArray(64, 'B') + "\r\n"
                                "[File2]\nname = lib/libx.so\npath=/upfile/linux/libx.so\nsignature=libx.so.ed25519\n"
                                "size=0\nsha256=" + Sha + "\n";
        // Version=12 is newer than the running 11, so the text is accepted.
        const auto p = UpdateInfo::parse(text, 11);
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(p.info.version, 12);
        QCOMPARE(p.info.files.size(), 2);
        const UpdateFile &a = p.info.files.at(0);
        QCOMPARE(a.name, QStringLiteral("corvane"));
        // With no Path key, the path is "/upfile/" followed by the name.
        QCOMPARE(a.path, QStringLiteral("/upfile/corvane"));
        // With no Signature key, the signature is the path with ".sig" added.
        QCOMPARE(a.signature, QStringLiteral("/upfile/corvane.sig"));
        QCOMPARE(a.size, 5120);
        // The uppercase 'B' hash comes back lowercased.
        QCOMPARE(a.sha256, QByteArray(64, 'b'));
        const UpdateFile &b = p.info.files.at(1);
        QCOMPARE(b.name, QStringLiteral("lib/libx.so"));
        QCOMPARE(b.path, QStringLiteral("/upfile/linux/libx.so"));
        // A bare Signature name is placed in the folder of Path: "/upfile/linux/" +
        // "libx.so.ed25519".
        QCOMPARE(b.signature, QStringLiteral("/upfile/linux/libx.so.ed25519"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        // Statuses are stored as int in the table and compared as int in refused().
        const int malformed = int(UpdateInfo::Status::Malformed);
        const int outside = int(UpdateInfo::Status::Outside);
        const int old = int(UpdateInfo::Status::NotNewer);
        const QByteArray head = "[Update]\nVersion=12\n";
        const QString bad = QStringLiteral("형식이 잘못되었습니다");
        const QString out = QStringLiteral("프로그램 폴더 밖의 파일");

        QTest::newRow("html-error-page") << QByteArray("<html><body>404</body></html>") << malformed << bad;
        // Empty input is refused, and the error names the missing [Update] section.
        QTest::newRow("empty") << QByteArray() << malformed << QStringLiteral("[Update]");
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << malformed << bad;
        // A key that comes before any section header is malformed.
        QTest::newRow("key-before-section") << ("Version=12\n" + head + fileSection(1, "a")) << malformed << QStringLiteral("1번째 줄");
        QTest::newRow("version-text") << ("[Update]\nVersion=12a\n" + fileSection(1, "a")) << malformed << QStringLiteral("Version");
        QTest::newRow("version-missing") << ("[Update]\n" + fileSection(1, "a")) << malformed << QStringLiteral("Version");
        QTest::newRow("no-files") << head << malformed << QStringLiteral("[File1]");
        // File sections must be numbered without gaps, so File1 followed by File3 reports the
        // missing [File2].
        QTest::newRow("gap-in-files") << (head + fileSection(1, "a") + fileSection(3, "c")) << malformed << QStringLiteral("[File2]");
        QTest::newRow("size-negative") << (head + "[File1]\nName=a\nSize=-1\nSHA256=" + Sha + "\n") << malformed << QStringLiteral("Size");
        QTest::newRow("hash-short") << (head + "[File1]\nName=a\nSize=1\nSHA256=abc\n") << malformed << QStringLiteral("SHA256");
        // "a" and "A" count as the same file, so the duplicate check ignores case.
        QTest::newRow("same-file-twice") << (head + fileSection(1, "a") + fileSection(2, "A")) << malformed << QStringLiteral("중복");
        // The extra Size=11 repeats a key inside one section.
        QTest::newRow("key-twice") << (head + fileSection(1, "a", "Size=11\n")) << malformed << QStringLiteral("중복");
        // Path must be a path on the server itself; a full URL with a host is refused.
        QTest::newRow("path-other-host") << (head + fileSection(1, "a", "Path=http://evil/a\n")) << malformed << QStringLiteral("Path");
        // A Path that climbs out of its folder with ".." is refused.
        QTest::newRow("path-climbs") << (head + fileSection(1, "a", "Path=/upfile/../etc/a\n")) << malformed << QStringLiteral("Path");
        // A Signature value that carries folder parts is refused.
        QTest::newRow("signature-with-folder") << (head + fileSection(1, "a", "Signature=../a.sig\n")) << malformed << QStringLiteral("Signature");

        // Names that would land outside the program folder give Outside rather than Malformed.
        // These include absolute paths, "..", backslashes, drive letters, ".. " with a space,
        // "...", a trailing dot and an empty path part.
        QTest::newRow("absolute") << (head + fileSection(1, "/etc/passwd")) << outside << out;
        QTest::newRow("parent") << (head + fileSection(1, "../corvane")) << outside << out;
        QTest::newRow("parent-inside") << (head + fileSection(1, "lib/../../x")) << outside << out;
        QTest::newRow("backslash") << (head + fileSection(1, "..\\corvane.exe")) << outside << out;
        QTest::newRow("drive") << (head + fileSection(1, "C:corvane.exe")) << outside << out;
        QTest::newRow("parent-with-space") << (head + fileSection(1, ".. /corvane.exe")) << outside << out;
        QTest::newRow("dots-only") << (head + fileSection(1, "lib/.../x")) << outside << out;
        QTest::newRow("trailing-dot") << (head + fileSection(1, "corvane.exe.")) << outside << out;
        // The name check applies to every file section, not only the first.
        QTest::newRow("second-file") << (head + fileSection(1, "a") + fileSection(2, "sub//x")) << outside << out;

        // replace only changes Version, because fileSection's text holds no "12". An equal version
        // counts as not newer, just as an older one does.
        QTest::newRow("same-version") << QByteArray(head + fileSection(1, "a")).replace("12", "11") << old << QStringLiteral("현재 버전 11, 서버 버전 11");
        QTest::newRow("older-version") << QByteArray(head + fileSection(1, "a")).replace("12", "3") << old << QStringLiteral("새로운 버전이 없습니다");
    }
    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QString, says);
        const auto p = UpdateInfo::parse(text, 11);
        QCOMPARE(int(p.status), status);
        QVERIFY2(p.error.contains(says), qPrintable(p.error));
        // A refused parse must not hand back a partial file list.
        QVERIFY(p.info.files.isEmpty());
    }

    void infoPathFollowsProgramName()
    {
        // infoPath keeps only the base name, lowercased and without ".exe", and places it as
        // "/update/<name>.inf".
        QCOMPARE(UpdateInfo::infoPath(QStringLiteral("Corvane.exe")), QStringLiteral("/update/corvane.inf"));
        QCOMPARE(UpdateInfo::infoPath(QStringLiteral("/opt/club/talvern")), QStringLiteral("/update/talvern.inf"));
    }
};

QTEST_GUILESS_MAIN(TstUpdateInfo)
#include "tst_updateinfo.moc"
