#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <linux/capability.h>

// Real file systems that refuse writes, for the tests of what a program does when a save fails.

// A small file system of its own (a tmpfs) mounted on a folder for the life of the object, which can be
// filled to its last byte: the next write that needs room then fails as on a full disk ("No space left
// on device"). The mount is made in a mount namespace of the test program's own, so nothing outside
// the program sees it and it goes with the program, also when the program is killed. Mounting needs the
// right to (root, or CAP_SYS_ADMIN); where the machine refuses, Mounted() is false and Reason() says
// why: the test then skips (SKIP_WITHOUT_SMALL_DISK).
class TSmallDisk final
{
public:
    // Mounts a tmpfs of SizeKiB at Folder, which is made when missing and should be empty.
    explicit TSmallDisk(QString Folder, int SizeKiB = 1024);
    // Unmounts it; what was written on it goes with it.
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const noexcept { return FMounted; }
    const QString& Reason() const noexcept { return FReason; }
    const QString& Folder() const noexcept { return FFolder; }

    // Fills every free byte with a file of its own (".filler" in the folder), so that the next write
    // that needs a block fails.
    void Fill();
    // Removes the filler: the room is there again.
    void Free();
    // The system's text for a full disk.
    static QString FullText();

private:
    QString FFolder;
    QString FReason;
    bool FMounted = false;
};

#define SKIP_WITHOUT_SMALL_DISK(Disk)                                                                        \
    do {                                                                                                     \
        if (!(Disk).Mounted())                                                                               \
            GTEST_SKIP() << "no small file system to fill: " << (Disk).Reason().toStdString();               \
    } while (false)

// A folder the program may read but not write (mode 0500) while the object lives; its mode is put back
// at the end. A process that may write anywhere (root's CAP_DAC_OVERRIDE) gives that right up on the
// calling thread meanwhile, so that the folder's mode holds for it as for a user.
class TReadOnlyFolder final
{
public:
    explicit TReadOnlyFolder(QString Folder);
    ~TReadOnlyFolder();
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

private:
    QString FFolder;
    unsigned FMode = 0700;
    bool FCapabilitiesDropped = false;
    __user_cap_data_struct FCapabilities[2]{};
};
