#include "downloads/UpdateInfo.h"
#include "downloads/UpdateInstall.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

UpdateFile describe(const QString &name, const QByteArray &content)
{
    UpdateFile f;
    f.name = name;
    f.path = QStringLiteral("/upfile/") + name;
    f.signature = f.path + QStringLiteral(".sig");
    f.size = content.size();
    f.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    return f;
}

const QByteArray ProgV1 = "#!/bin/sh\necho 1\n";
const QByteArray ProgV2 = "#!/bin/sh\necho 2\n";

} // namespace

class TstUpdater : public QObject
{
    Q_OBJECT

    // A stand-in signature: the file's SHA-256 in its .sig file. The Ed25519 checks come in the
    // network tests; here the install steps are under test.
    static QString fakeCheck(const QString &file, const QString &sig)
    {
        const QByteArray want = QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256).toHex();
        return readAll(sig) == want ? QString() : QStringLiteral("bad signature");
    }
    static void fakeSign(const QString &file, const QString &sig)
    {
        writeFile(sig, QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256).toHex());
    }

private slots:
    void installKeepsOldCopyAndSwapsIn()
    {
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "prog", ProgV1);
        QFile::setPermissions(dir + "prog", QFile::permissions(dir + "prog") | QFile::ExeOwner);
        writeFile(dir + "backup/prog", "an older copy");
        UpdateInfo info;
        info.version = 2;
        info.files = {describe("prog", ProgV2), describe("lib/new.so", "library")};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        for (const UpdateFile &f : info.files) {
            writeFile(install.stagedFile(f), f.name == "prog" ? ProgV2 : QByteArray("library"));
            fakeSign(install.stagedFile(f), install.stagedSignature(f));
        }

        QCOMPARE(install.verify(fakeCheck), QString());
        QCOMPARE(install.keepCopies(), QString());
        QCOMPARE(install.swap(), QString());
        install.discardStaging();

        QCOMPARE(readAll(dir + "prog"), ProgV2);
        QCOMPARE(readAll(dir + "lib/new.so"), QByteArray("library"));
        QCOMPARE(readAll(dir + "backup/prog"), ProgV1);
        QVERIFY(QFile::permissions(dir + "prog") & QFile::ExeOwner);
        QVERIFY(!QFile::exists(dir + "prog.old"));
        QVERIFY(!QFile::exists(dir + UpdateInstall::stagingFolderName()));
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("arrived");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<QString>("says");
        QByteArray flipped = ProgV2;
        flipped[12] = flipped[12] ^ 1;
        QTest::newRow("one-byte-changed") << flipped << true << QStringLiteral("내용이 정보 파일과 다릅니다");
        QTest::newRow("cut-short") << ProgV2.left(8) << true << QStringLiteral("크기가 맞지 않습니다");
        QTest::newRow("unsigned") << ProgV2 << false << QStringLiteral("서명을 확인할 수 없습니다");
    }
    void badFileChangesNothing()
    {
        QFETCH(QByteArray, arrived);
        QFETCH(bool, isSigned);
        QFETCH(QString, says);
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "prog", ProgV1);
        UpdateInfo info;
        info.version = 2;
        info.files = {describe("prog", ProgV2)};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        writeFile(install.stagedFile(info.files[0]), arrived);
        if (isSigned)
            fakeSign(install.stagedFile(info.files[0]), install.stagedSignature(info.files[0]));

        const QString error = install.verify(fakeCheck);
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("[prog]")));
        QCOMPARE(readAll(dir + "prog"), ProgV1);
    }

    void failedRenamePutsOldFilesBack()
    {
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "a", "old a");
        writeFile(dir + "b", "old b");
        // A folder in the way of b's ".old" name: b cannot be moved aside.
        writeFile(dir + "b.old/keep", "x");
        UpdateInfo info;
        info.version = 2;
        info.files = {describe("a", "new a"), describe("b", "new b"), describe("c", "new c")};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        for (const UpdateFile &f : info.files)
            writeFile(install.stagedFile(f), "new " + f.name.toLatin1());

        const QString error = install.swap();
        QVERIFY2(error.contains(QStringLiteral("[b]")), qPrintable(error));
        QCOMPARE(readAll(dir + "a"), QByteArray("old a"));
        QCOMPARE(readAll(dir + "b"), QByteArray("old b"));
        QVERIFY(!QFile::exists(dir + "c"));
        QVERIFY(!QFile::exists(dir + "a.old"));
    }
};

QTEST_GUILESS_MAIN(TstUpdater)
#include "tst_updater.moc"
