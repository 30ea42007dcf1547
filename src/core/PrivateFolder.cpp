#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <memory>
#else
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace PrivateFolder {

namespace {

QString &base()
{
    static QString dir = QStringLiteral("/tmp");
    return dir;
}

#ifdef Q_OS_WIN
// The account (SID) of a process's token; empty when it cannot be read.
std::unique_ptr<char[]> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> buffer;
    if (size > 0) {
        buffer.reset(new char[size]);
        if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
            buffer.reset();
    }
    CloseHandle(token);
    return buffer;
}

bool processIsThisUser(ULONG pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false; // another account's process is not ours to open
    const std::unique_ptr<char[]> theirs = tokenUser(process);
    CloseHandle(process);
    const std::unique_ptr<char[]> mine = tokenUser(GetCurrentProcess());
    return theirs && mine
           && EqualSid(reinterpret_cast<TOKEN_USER *>(theirs.get())->User.Sid,
                       reinterpret_cast<TOKEN_USER *>(mine.get())->User.Sid);
}
#endif

} // namespace

QString baseDir() { return base(); }

void setBaseDir(const QString &dir) { base() = dir; }

QString path(QString *why)
{
#ifdef Q_OS_WIN
    if (why)
        why->clear();
    return {};
#else
    const uid_t uid = ::geteuid();
    const QString dir = QDir::cleanPath(base()) + QStringLiteral("/corvane-") + QString::number(uid);
    const QByteArray native = QFile::encodeName(dir);
    auto refuse = [&](const QString &reason, const QString &todo) {
        if (why)
            *why = QStringLiteral("프로그램끼리 연결하는 폴더 %1 을(를) 쓸 수 없습니다: %2\n%3")
                       .arg(QDir::toNativeSeparators(dir), reason, todo);
        return QString();
    };
    // mkdir never follows a link and never loosens an existing folder; umask can only tighten.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("폴더를 만들 수 있는지 확인한 뒤 다시 시작하세요."));
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("다시 시작하세요."));
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("폴더가 아니라 링크입니다."), QStringLiteral("이 링크를 지운 뒤 다시 시작하세요."));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("폴더가 아닙니다."), QStringLiteral("이 파일을 지운 뒤 다시 시작하세요."));
    if (st.st_uid != uid)
        return refuse(QStringLiteral("다른 사용자(uid %1)의 폴더입니다.").arg(st.st_uid),
                      QStringLiteral("관리자에게 이 폴더를 지워 달라고 한 뒤 다시 시작하세요."));
    if (st.st_mode & 077)
        return refuse(QStringLiteral("다른 사용자도 들어갈 수 있습니다 (권한 %1).").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')),
                      QStringLiteral("이 폴더를 지운 뒤 다시 시작하세요."));
    if (why)
        why->clear();
    return dir;
#endif
}

QString socketName(const QString &leaf, QString *why)
{
#ifdef Q_OS_WIN
    if (why)
        why->clear();
    return leaf;
#else
    const QString dir = path(why);
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + leaf;
#endif
}

bool peerIsThisUser(qintptr descriptor, bool isServerSide)
{
    if (descriptor == -1)
        return false;
#if defined(Q_OS_WIN)
    HANDLE pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG pid = 0;
    const BOOL known = isServerSide ? GetNamedPipeClientProcessId(pipe, &pid) : GetNamedPipeServerProcessId(pipe, &pid);
    return known && processIsThisUser(pid);
#elif defined(Q_OS_LINUX)
    Q_UNUSED(isServerSide);
    struct ucred cred;
    socklen_t size = sizeof cred;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
#else
    Q_UNUSED(isServerSide);
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(descriptor), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

} // namespace PrivateFolder
