#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Another local account for the tests of what only this user may reach. The tests run as root
// and start a copy of their own executable as that account ("--peer" as its first argument),
// which then acts as the other user's program would: it makes folders, listens on socket
// names, connects and sends a frame, or asks the single-instance guard.
namespace OtherUser {

constexpr unsigned NobodyId = 65534;

// The other account's process, ended with the test that started it.
class Peer : public QProcess
{
public:
    ~Peer() override { finish(); }
    // Ends it and takes in everything it printed.
    void finish()
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
};

// Empty when the test can switch users (it runs as root), else why not.
QString cannotSwitch();

// Starts this test executable as uid (and the same gid) with "--peer" + args and env changes
// (name=value; a bare name removes the variable). The test then waits, serving its own sockets,
// until lines() holds "ready".
bool start(QProcess &peer, const QStringList &args, unsigned uid = NobodyId, const QStringList &env = {});
// The peer's output lines so far.
QStringList lines(QProcess &peer);

// The peer's side, called from main() when argv[1] is "--peer". Steps, in order:
//   base:DIR         the private folder's base directory
//   mkdir:DIR        mkdir DIR 0700 and print "made DIR" or "not-made DIR"
//   listen:PATH      listen on PATH (world access); "listening PATH" or "not-listening PATH";
//                    afterwards every frame received prints "received" and is acknowledged
//   send:PATH        connect and send the text frame "a;b"; "acked", "no-ack" or "no-connect"
//   home:DIR         the program directory
//   flood:PATH,N,BYTES  N connections each declaring a 64 MiB frame and sending BYTES of it
//   acquire:NAME     the single-instance guard of program NAME, its key made here as the
//                    program makes it: "acquired", "running" or "refused <why>"
// then "ready", and serves the listeners until it is killed.
int peerMain(const QStringList &args);

} // namespace OtherUser
