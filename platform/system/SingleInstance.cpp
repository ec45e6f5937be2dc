#include "system/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket's address; false when the path does not fit into one.
bool AddressOf(const QByteArray& Path, sockaddr_un& Address)
{
    Address = {};
    Address.sun_family = AF_UNIX;
    if (Path.isEmpty() || size_t(Path.size()) >= sizeof(Address.sun_path))
        return false;
    std::memcpy(Address.sun_path, Path.constData(), size_t(Path.size()));
    return true;
}

enum class TConnectResult
{
    Connected,
    NotListening,
    Busy,
    Failed
};

// One try to connect to the running copy's socket; the connection is closed at once.
TConnectResult ConnectOnce(const QByteArray& Path)
{
    sockaddr_un address;
    if (!AddressOf(Path, address))
        return TConnectResult::Failed;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return TConnectResult::Failed;
    TConnectResult result = TConnectResult::Connected;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            result = TConnectResult::NotListening;
        else if (errno == EAGAIN || errno == EINTR)
            result = TConnectResult::Busy; // its queue of connections is full for now
        else
            result = TConnectResult::Failed;
    }
    ::close(fd);
    return result;
}

bool RequestActivation(const QString& ServerName)
{
    // A copy started at the same moment may hold the lock a little before its socket exists.
    const QByteArray path = QFile::encodeName(ServerName);
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    const QDeadlineTimer grace(ListenGraceMs);
    for (;;) {
        // The connection itself is the request.
        const TConnectResult result = ConnectOnce(path);
        if (result == TConnectResult::Connected)
            return true;
        if (result == TConnectResult::Failed)
            return false;
        const QDeadlineTimer& limit = result == TConnectResult::NotListening ? grace : deadline;
        if (limit.remainingTime() <= RetryIntervalMs)
            return false;
        QThread::msleep(RetryIntervalMs);
    }
}

// A socket listening at Path that only this user can reach; -1 with the reason in Error when none can
// be made.
int ListenAt(const QByteArray& Path, QString& Error)
{
    sockaddr_un address;
    if (!AddressOf(Path, address)) {
        Error = QStringLiteral("the name is too long for a local socket");
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Nobody can connect before listen(), so the file has its rights before anyone reaches it.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(Path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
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
    if (FSocket >= 0) {
        delete FNotifier;
        ::close(FSocket);
        QFile::remove(ServerName());
    }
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
    // A socket file left by a killed copy would refuse the listen; we hold the lock, so it is ours.
    QFile::remove(ServerName());
    QString error;
    FSocket = ListenAt(QFile::encodeName(ServerName()), error);
    if (FSocket < 0) {
        qWarning("Cannot listen on %ls: %ls", qUtf16Printable(ServerName()), qUtf16Printable(error));
        return;
    }
    FNotifier = new QSocketNotifier(FSocket, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSingleInstance::AcceptConnections);
}

void TSingleInstance::AcceptConnections()
{
    for (;;) {
        const int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        ::close(connection);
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
