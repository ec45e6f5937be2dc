/*
 * Makes writes fail for real, with Linux mounts, folder modes and capabilities. A small disk first
 * needs the private mount namespace, then mounts its tmpfs inside it; Fill and Free take and
 * return the room through one filler file. A read-only folder loses its write bits, and the thread
 * loses the rights that would override them. Namespace and capabilities belong to a thread, so
 * these objects should be made, used and destroyed on the same one.
 */
#include "TestFileSystems.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
QString SystemError(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Once per program: a mount namespace of its own (for the calling thread, the test's, and the processes
// it starts), whose mounts do not reach the machine's. Answers why not, or nothing.
QString OwnMountNamespace()
{
    // The static keeps the first answer, so a refusal is repeated to later disks without another
    // try.
    static const QString reason = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own (%1)").arg(SystemError(errno));
        // A new namespace copies the mounts together with their sharing, so without this step a
        // mount made here could still spread to the machine's.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("the mounts cannot be made private (%1)").arg(SystemError(errno));
        return QString();
    }();
    return reason;
}

QByteArray Encoded(const QString& Path)
{
    return QFile::encodeName(Path);
}
} // namespace

TSmallDisk::TSmallDisk(QString Folder, int SizeKiB) : FFolder(std::move(Folder))
{
    QDir().mkpath(FFolder);
    FReason = OwnMountNamespace();
    if (!FReason.isEmpty())
        return;
    // With the default of 1024 this gives "size=1024k,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(SizeKiB) + "k,mode=0700";
    if (::mount("tmpfs", Encoded(FFolder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        FReason = QStringLiteral("mount -t tmpfs is refused (%1)").arg(SystemError(errno));
        return;
    }
    FMounted = true;
}

TSmallDisk::~TSmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is open; the rest is
    // released with its last user.
    if (FMounted && ::umount2(Encoded(FFolder).constData(), MNT_DETACH) != 0)
        ADD_FAILURE() << "the small file system stays mounted: " << std::strerror(errno);
}

void TSmallDisk::Fill()
{
    ASSERT_TRUE(FMounted);
    const QByteArray name = Encoded(FFolder + QStringLiteral("/.filler"));
    // O_APPEND lets a second Fill go on at the end of a filler that is already there.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'f');
    // Blocks first, then single bytes for what is left of a partly used page.
    for (size_t size : {block.size(), size_t(1)}) {
        for (;;) {
            const ssize_t written = ::write(fd, block.data(), size);
            if (written > 0)
                continue;
            // A short write counts as progress; the first failed one ends the pass, and a cause
            // other than a full disk fails the test.
            EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
            break;
        }
    }
    ::close(fd);
}

void TSmallDisk::Free()
{
    ASSERT_TRUE(FMounted);
    EXPECT_EQ(::unlink(Encoded(FFolder + QStringLiteral("/.filler")).constData()), 0) << std::strerror(errno);
}

QString TSmallDisk::FullText()
{
    return SystemError(ENOSPC);
}

// ---- TReadOnlyFolder

TReadOnlyFolder::TReadOnlyFolder(QString Folder) : FFolder(std::move(Folder))
{
    struct stat status
    {
    };
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. When
    // stat fails, the default 0700 stays.
    if (::stat(Encoded(FFolder).constData(), &status) == 0)
        FMode = status.st_mode & 07777;
    EXPECT_EQ(::chmod(Encoded(FFolder).constData(), 0500), 0) << std::strerror(errno);
    // Pid 0 means the calling thread. Version 3 of this interface passes each set as two 32-bit
    // halves, hence the arrays of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, FCapabilities) != 0)
        return;
    // The two capabilities are numbers 1 and 2, so the mask is 2 | 4 = 6, within the first half.
    const unsigned overriding = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if ((FCapabilities[0].effective & overriding) == 0)
        return;
    __user_cap_data_struct without[2] = {FCapabilities[0], FCapabilities[1]};
    // Only the effective set shrinks. The permitted set keeps both rights, which is what lets the
    // destructor raise them again.
    without[0].effective &= ~overriding;
    FCapabilitiesDropped = ::syscall(SYS_capset, &header, without) == 0;
    EXPECT_TRUE(FCapabilitiesDropped) << std::strerror(errno);
}

TReadOnlyFolder::~TReadOnlyFolder()
{
    if (FCapabilitiesDropped) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capset, &header, FCapabilities) != 0)
            ADD_FAILURE() << "the capabilities did not come back: " << std::strerror(errno);
    }
    ::chmod(Encoded(FFolder).constData(), FMode);
}
