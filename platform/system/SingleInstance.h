#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// One running copy of a program per user; Lorvane's guard unless another name is given (the database
// wizard has its own).
//
// The copy that runs holds a lock file "<name>.lock" ("TfrmLorvaneMain.lock" for Lorvane) in the
// user's runtime folder for as long as it lives, and listens on a local socket in the same folder. A
// later start finds the lock held, connects to that socket to ask the running copy to come to the
// front, and ends; a copy that has just taken the lock is given a moment to start listening. The lock
// of a copy that was killed is taken over by the next start (the lock file names a process that no
// longer runs).
class TSingleInstance final : public QObject
{
    Q_OBJECT

public:
    // The name of Lorvane's guard: the lock file's base name and the socket's prefix.
    static QString Name();
    // The user's runtime folder (XDG_RUNTIME_DIR, private to the user).
    static QString DefaultFolder();

    // Lorvane's guard. Folder: where the lock file and the socket live (tests pass their own).
    explicit TSingleInstance(QString Folder = DefaultFolder(), QObject* Parent = nullptr);
    // The guard of another program, named GuardName.
    TSingleInstance(QString GuardName, QString Folder, QObject* Parent = nullptr);
    ~TSingleInstance() override;

    // True when another copy runs; it has then been asked to come to the front (when it already listens;
    // otherwise the request goes nowhere and the answer is still true). False when this copy is the only
    // one: it holds the lock from now on and signals ActivationRequested for every later start.
    // When the lock cannot be made at all (no runtime folder, no rights), this copy runs unguarded: false.
    bool CheckSingleInstance();

    // True after CheckSingleInstance made this copy the running one.
    bool IsOwner() const noexcept { return FLock.isLocked(); }

    QString GuardName() const { return FName; }
    QString LockFileName() const;
    QString ServerName() const;

signals:
    // A later start asked this copy to come to the front.
    void ActivationRequested();

private:
    void Listen();
    void AcceptConnections();

    QString FName;
    QString FFolder;
    QLockFile FLock;
    // The listening local socket (a plain Unix domain socket, as QLocalSocket reaches it) and the
    // notifier that tells of a connection waiting on it; -1 and none until this copy listens.
    int FSocket = -1;
    QSocketNotifier* FNotifier = nullptr;
};

namespace SingleInstance {
// True when a copy of Lorvane holds the lock in Folder, without keeping the lock. A lock left by a
// killed copy does not count.
bool IsProgramRunning(const QString& Folder = TSingleInstance::DefaultFolder());

// Takes the lock of Lorvane in Folder and keeps it for as long as the answer lives, without listening
// for activation requests: a start of Lorvane meanwhile finds the lock held and ends. Answers nullptr
// when a copy of Lorvane holds the lock (Running is then true), and when the lock cannot be made at
// all (Running false: Lorvane then runs unguarded too). A lock left by a killed copy is taken over.
std::unique_ptr<QLockFile> HoldProgramLock(const QString& Folder, bool& Running);
} // namespace SingleInstance
