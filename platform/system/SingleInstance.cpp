#include "system/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
// How long a later start waits for the running copy's socket to take its request.
constexpr int ConnectTimeoutMs = 2000;
// How long a later start keeps trying while the copy that holds the lock does not listen yet (it
// listens right after taking the lock; a holder that never listens, such as the uninstaller, is not
// waited for longer), and the pause between two tries.
constexpr int ListenGraceMs = 500;
constexpr int RetryIntervalMs = 20;

QString LockFileIn(const QString& Folder, const QString& Name)
{
    return Folder + QLatin1Char('/') + Name + QStringLiteral(".lock");
}

// Per user, so that two users whose runtime folders coincide (no XDG_RUNTIME_DIR) never meet.
QString ServerIn(const QString& Folder, const QString& Name)
{
    return Folder + QLatin1Char('/') + Name + QLatin1Char('-') + QString::number(::getuid());
}

void PrepareLock(QLockFile& Lock)
{
    // A lock is stale only when the process it names is gone, never because of its age.
    Lock.setStaleLockTime(0);
}

bool RequestActivation(const QString& ServerName)
{
    // A copy started at the same moment may hold the lock a little before its socket exists.
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    const QDeadlineTimer grace(ListenGraceMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(ServerName);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            // The connection itself is the request.
            socket.disconnectFromServer();
            return true;
        }
        const bool notYet = socket.error() == QLocalSocket::ServerNotFoundError ||
                            socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!notYet || grace.remainingTime() <= RetryIntervalMs)
            return false;
        QThread::msleep(RetryIntervalMs);
    }
}
} // namespace

QString TSingleInstance::Name()
{
    return QStringLiteral("TfrmLorvaneMain");
}

QString TSingleInstance::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

TSingleInstance::TSingleInstance(QString Folder, QObject* Parent)
    : TSingleInstance(Name(), std::move(Folder), Parent)
{
}

TSingleInstance::TSingleInstance(QString GuardName, QString Folder, QObject* Parent)
    : QObject(Parent), FName(std::move(GuardName)), FFolder(std::move(Folder)),
      FLock(LockFileIn(FFolder, FName))
{
    PrepareLock(FLock);
}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close();
    // FLock releases the lock and removes its file when it is destroyed, after the socket is gone.
}

QString TSingleInstance::LockFileName() const
{
    return LockFileIn(FFolder, FName);
}

QString TSingleInstance::ServerName() const
{
    return ServerIn(FFolder, FName);
}

bool TSingleInstance::CheckSingleInstance()
{
    if (FLock.isLocked())
        return false;
    if (FLock.tryLock(0)) {
        Listen();
        return false;
    }
    if (FLock.error() == QLockFile::LockFailedError) {
        RequestActivation(ServerName());
        return true;
    }
    qWarning("Cannot create the lock file %ls; running without the single-instance guard",
             qUtf16Printable(LockFileName()));
    return false;
}

void TSingleInstance::Listen()
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
    // A socket file left by a killed copy would refuse the listen; we hold the lock, so it is ours.
    QLocalServer::removeServer(ServerName());
    if (!FServer->listen(ServerName()))
        qWarning("Cannot listen on %ls: %ls", qUtf16Printable(ServerName()),
                 qUtf16Printable(FServer->errorString()));
}

void TSingleInstance::AcceptConnections()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        socket->disconnectFromServer();
        socket->deleteLater();
        emit ActivationRequested();
    }
}

namespace SingleInstance {
bool IsProgramRunning(const QString& Folder)
{
    QLockFile lock(LockFileIn(Folder, TSingleInstance::Name()));
    PrepareLock(lock);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

std::unique_ptr<QLockFile> HoldProgramLock(const QString& Folder, bool& Running)
{
    auto lock = std::make_unique<QLockFile>(LockFileIn(Folder, TSingleInstance::Name()));
    PrepareLock(*lock);
    Running = false;
    if (lock->tryLock(0))
        return lock;
    Running = lock->error() == QLockFile::LockFailedError;
    return nullptr;
}
} // namespace SingleInstance
