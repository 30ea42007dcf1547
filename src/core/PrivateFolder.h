#pragma once

#include <QString>

// Where the programs' local sockets live (the hand-off channel and the single-instance keys):
// a folder only this user can enter, /tmp/corvane-<uid>, made 0700 and checked on every use.
// It depends on the user id alone, never on the environment, so Corvane, Talvern and
// corvane-cli started from a desktop, a terminal, cron or sudo all meet there. On Windows the
// names are named pipes whose access list admits this user only (QLocalServer's
// UserAccessOption); there is no folder.
namespace PrivateFolder {

// The folder, or empty with *why set (Korean, says what to do) when it cannot be made or is not
// ours alone: another owner, other users may enter it, a link or not a folder. Never changes a
// folder it did not just make. Windows: always empty, and no why.
QString path(QString *why = nullptr);

// The local server name for leaf: path() + "/" + leaf; on Windows leaf itself. Empty with *why
// set when the folder is refused.
QString socketName(const QString &leaf, QString *why = nullptr);

// The folder holding corvane-<uid>: "/tmp". Tests point it at a folder of their own.
QString baseDir();
void setBaseDir(const QString &dir);

// The other end of a connected local socket runs as this user. Linux and BSD ask the kernel
// (SO_PEERCRED, getpeereid); Windows compares the pipe client's or server's account.
// isServerSide: descriptor is a socket that the server accepted (its peer is the client).
bool peerIsThisUser(qintptr descriptor, bool isServerSide);

} // namespace PrivateFolder
