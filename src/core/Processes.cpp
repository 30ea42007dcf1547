#include "Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace {

bool sameFolder(const QString &exePath, const QString &folder)
{
    if (folder.isEmpty())
        return true;
    const QString a = QFileInfo(QFileInfo(exePath).absolutePath()).canonicalFilePath();
    const QString b = QFileInfo(folder).canonicalFilePath();
#ifdef Q_OS_WIN
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return !a.isEmpty() && a == b;
#endif
}

} // namespace

namespace Processes {

#ifdef Q_OS_WIN
bool processRunning(const QString &exeName, bool terminate, const QString &folder)
{
    bool found = false;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) {
        if (entry.th32ProcessID == self)
            continue;
        if (QString::fromWCharArray(entry.szExeFile).compare(exeName, Qt::CaseInsensitive) != 0)
            continue;
        if (!folder.isEmpty()) {
            QString path;
            if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
                wchar_t buffer[MAX_PATH * 4];
                DWORD size = DWORD(std::size(buffer));
                if (QueryFullProcessImageNameW(h, 0, buffer, &size))
                    path = QString::fromWCharArray(buffer, int(size));
                CloseHandle(h);
            }
            if (!sameFolder(path, folder))
                continue;
        }
        found = true;
        if (terminate) {
            if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
                TerminateProcess(h, 0);
                CloseHandle(h);
            }
        }
    }
    CloseHandle(snap);
    return found;
}
#else
bool processRunning(const QString &exeName, bool terminate, const QString &folder)
{
    bool found = false;
    const qint64 self = QCoreApplication::applicationPid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        // The link names the executable; a deleted or replaced file carries a suffix.
        QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        exe.remove(QStringLiteral(" (deleted)"));
        if (QFileInfo(exe).fileName().compare(exeName, Qt::CaseInsensitive) != 0 || !sameFolder(exe, folder))
            continue;
        found = true;
        if (terminate)
            ::kill(pid_t(pid), SIGTERM);
    }
    return found;
}
#endif

bool endProcesses(const QString &exeName, const QString &folder) { return processRunning(exeName, true, folder); }

} // namespace Processes
