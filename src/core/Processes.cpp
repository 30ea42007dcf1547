#include "Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace Processes {

#ifdef Q_OS_WIN
bool processRunning(const QString &exeName, bool terminate)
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
bool processRunning(const QString &exeName, bool terminate)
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
        if (QFileInfo(exe).fileName().compare(exeName, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        if (terminate)
            ::kill(pid_t(pid), SIGTERM);
    }
    return found;
}
#endif

bool endProcesses(const QString &exeName) { return processRunning(exeName, true); }

} // namespace Processes
