#include "system/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// How long a later start waits for the running copy's socket to take its request.
constexpr int ConnectTimeoutMs = 2000;

QString LockFileIn(const QString& Folder)
{
    return Folder + QLatin1Char('/') + TSingleInstance::Name() + QStringLiteral(".lock");
}

// Per user, so that two users whose runtime folders coincide (no XDG_RUNTIME_DIR) never meet.
QString ServerIn(const QString& Folder)
{
    return Folder + QLatin1Char('/') + TSingleInstance::Name() + QLatin1Char('-') +
           QString::number(::getuid());
}

void PrepareLock(QLockFile& Lock)
{
    // A lock is stale only when the process it names is gone, never because of its age.
    Lock.setStaleLockTime(0);
}

bool RequestActivation(const QString& Folder)
{
    QLocalSocket socket;
    socket.connectToServer(ServerIn(Folder));
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    // The connection itself is the request.
    socket.disconnectFromServer();
    return true;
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
    : QObject(Parent), FFolder(std::move(Folder)), FLock(LockFileIn(FFolder))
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
    return LockFileIn(FFolder);
}

QString TSingleInstance::ServerName() const
{
    return ServerIn(FFolder);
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
        RequestActivation(FFolder);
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
    QLockFile lock(LockFileIn(Folder));
    PrepareLock(lock);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

std::unique_ptr<QLockFile> HoldProgramLock(const QString& Folder, bool& Running)
{
    auto lock = std::make_unique<QLockFile>(LockFileIn(Folder));
    PrepareLock(*lock);
    Running = false;
    if (lock->tryLock(0))
        return lock;
    Running = lock->error() == QLockFile::LockFailedError;
    return nullptr;
}
} // namespace SingleInstance
