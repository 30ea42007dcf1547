// The private folder of the programs' sockets and the single-instance guard kept in it, seen
// from this user and from another account (the tests run as root and start a copy of
// themselves as nobody).
#include "OtherUser.h"

#include "core/Paths.h"
#include "core/PrivateFolder.h"
#include "core/SingleInstance.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestPrivateFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusesAFolderNotOursAlone_data();
    void refusesAFolderNotOursAlone();
    void runningProgramIsSeenWhateverUser_data();
    void runningProgramIsSeenWhateverUser();
    void anotherAccountNeitherBlocksNorSees();

private:
    QString ownFolder() const { return m_base->path() + QStringLiteral("/corvane-") + QString::number(::geteuid()); }

    std::unique_ptr<QTemporaryDir> m_base;
    QTemporaryDir m_home;
};

void TestPrivateFolder::init()
{
    // A base like /tmp: anyone may make a folder in it, nobody may remove another's.
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(::chmod(QFile::encodeName(m_base->path()).constData(), 01777) == 0);
    PrivateFolder::setBaseDir(m_base->path());
    Paths::setProgramDir(m_home.path());
    // The desk's own login name, which the other processes below do not share or copy.
    qputenv("USER", "desk");
}

void TestPrivateFolder::cleanup() { PrivateFolder::setBaseDir(QStringLiteral("/tmp")); }

void TestPrivateFolder::refusesAFolderNotOursAlone_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none yet: made") << "" << "";
    QTest::newRow("ours, 0700") << "private" << "";
    QTest::newRow("another owner") << "nobody's" << "다른 사용자(uid 65534)의 폴더";
    QTest::newRow("others may enter") << "0755" << "다른 사용자도 들어갈 수 있습니다 (권한 0755)";
    QTest::newRow("a link to a private folder") << "link" << "링크";
    QTest::newRow("a file") << "file" << "폴더가 아닙니다";
}

void TestPrivateFolder::refusesAFolderNotOursAlone()
{
    QFETCH(QString, found);
    QFETCH(QString, reason);
    const QByteArray dir = QFile::encodeName(ownFolder());
    const QString elsewhere = m_base->path() + QStringLiteral("/elsewhere");
    if (found == "private" || found == "nobody's" || found == "0755")
        QVERIFY(::mkdir(dir.constData(), 0700) == 0);
    if (found == "nobody's")
        QVERIFY(::chown(dir.constData(), OtherUser::NobodyId, OtherUser::NobodyId) == 0);
    if (found == "0755")
        QVERIFY(::chmod(dir.constData(), 0755) == 0);
    if (found == "link") {
        QVERIFY(::mkdir(QFile::encodeName(elsewhere).constData(), 0700) == 0);
        QVERIFY(::symlink(QFile::encodeName(elsewhere).constData(), dir.constData()) == 0);
    }
    if (found == "file") {
        QFile f(ownFolder());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    struct stat before;
    const bool existed = ::lstat(dir.constData(), &before) == 0;

    QString why;
    const QString path = PrivateFolder::path(&why);
    QString socketWhy;
    const QString socket = PrivateFolder::socketName(QStringLiteral("corvane-x"), &socketWhy);
    SingleInstance guard(SingleInstance::keyFor(QStringLiteral("corvane")));
    const bool acquired = guard.acquire();
    if (reason.isEmpty()) {
        QCOMPARE(path, ownFolder());
        QCOMPARE(why, QString());
        QCOMPARE(socket, ownFolder() + "/corvane-x");
        struct stat st;
        QVERIFY(::lstat(dir.constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700);
        QVERIFY(acquired);
        return;
    }
    QCOMPARE(path, QString());
    QVERIFY2(why.contains(reason) && why.contains(ownFolder()), qPrintable(why));
    QCOMPARE(socket, QString());
    QCOMPARE(socketWhy, why);
    // The guard does not claim another instance runs: it says why it cannot tell.
    QVERIFY(!acquired);
    QCOMPARE(guard.error(), why);
    // What was found is left as it was.
    struct stat after;
    QVERIFY(existed && ::lstat(dir.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    if (found == "link")
        QVERIFY(QDir(elsewhere).isEmpty());
}

void TestPrivateFolder::runningProgramIsSeenWhateverUser_data()
{
    // The second start's USER, as a terminal, cron or sudo may leave it.
    QTest::addColumn<QString>("user");
    QTest::newRow("USER unset") << "USER";
    QTest::newRow("USER of another name") << "USER=kiosk";
    QTest::newRow("USER and LOGNAME unset, HOME elsewhere") << "USER,LOGNAME,HOME=/nonexistent";
}

void TestPrivateFolder::runningProgramIsSeenWhateverUser()
{
    QFETCH(QString, user);
    if (!OtherUser::cannotSwitch().isEmpty())
        QSKIP(qPrintable(OtherUser::cannotSwitch()));
    SingleInstance running(SingleInstance::keyFor(QStringLiteral("corvane")));
    QVERIFY(running.acquire());
    OtherUser::Peer second;
    QVERIFY(OtherUser::start(second, {"base:" + m_base->path(), "home:" + m_home.path(), "acquire:corvane"}, ::geteuid(),
                             user.split(',')));
    QTRY_VERIFY_WITH_TIMEOUT(OtherUser::lines(second).contains("ready"), 20000);
    QCOMPARE(OtherUser::lines(second), QStringList({"running", "ready"}));
}

void TestPrivateFolder::anotherAccountNeitherBlocksNorSees()
{
    if (!OtherUser::cannotSwitch().isEmpty())
        QSKIP(qPrintable(OtherUser::cannotSwitch()));
    const QString key = PrivateFolder::socketName(SingleInstance::keyFor(QStringLiteral("corvane")));
    QVERIFY(!key.isEmpty());
    // Before this user's program starts, the other account tries to hold its key, with this
    // user's USER in its environment.
    OtherUser::Peer other;
    QVERIFY(OtherUser::start(other, {"base:" + m_base->path(), "home:" + m_home.path(), "listen:" + key, "acquire:corvane"},
                             OtherUser::NobodyId, {"USER=desk"}));
    QTRY_VERIFY_WITH_TIMEOUT(OtherUser::lines(other).contains("ready"), 20000);
    QCOMPARE(OtherUser::lines(other), QStringList({"not-listening " + key, "acquired", "ready"}));

    // This user's program starts as the first; the other account's copy is none of its business.
    SingleInstance first(SingleInstance::keyFor(QStringLiteral("corvane")));
    QVERIFY(first.acquire());
    SingleInstance second(SingleInstance::keyFor(QStringLiteral("corvane")));
    QVERIFY(!second.acquire());
    QCOMPARE(second.error(), QString());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0) {
        QCoreApplication app(argc, argv);
        return OtherUser::peerMain(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestPrivateFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_privatefolder.moc"
