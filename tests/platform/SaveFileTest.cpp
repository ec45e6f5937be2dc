// Files written whole or not at all, on a real small file system filled to its last byte: every way the
// program saves a file reports the full disk, names the file, and leaves the previous file whole with
// nothing beside it; and what stands where a file should be is named as what it is.
#include "shell/SaveFile.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "db/SqlBlob.h"
#include "db/SqlDatabase.h"
#include "system/Exceptions.h"

#include "TestEnv.h"
#include "TestFileSystems.h"
#include "TestFiles.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
class SaveFileTest : public FreshEnvTest
{
};

// Rows whose saved file has about Size bytes.
TDataPacket RowsOfSize(int Size)
{
    TDataPacket packet({{u"Code"_s, TFieldType::Integer, 0}, {u"Text"_s, TFieldType::Memo, 0}});
    packet.Rows = {{{1LL, QString(Size / 2, u'x')}, TUpdateStatus::Unmodified, {}, 0}};
    return packet;
}
} // namespace

TEST_F(SaveFileTest, EverySaveThatMeetsAFullDiskSaysSoAndLeavesThePreviousFileWhole)
{
    TSmallDisk disk(Env.Root() + u"/small disk"_s);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString fileName = disk.Folder() + u"/saved file.dat"_s;

    // A database beside it (on the big disk) with one blob of each size.
    SqlDatabase db;
    db.Open(Env.Root() + u"/blobs.db"_s, SqlDatabase::OpenMode::Create);
    db.Execute(u"CREATE TABLE b (id INTEGER PRIMARY KEY, v BLOB);"
               "INSERT INTO b VALUES (1, zeroblob(3000)), (2, zeroblob(300000));"_s);

    // Each writer saves about Size bytes and answers the text of its failure (empty on success).
    using TWriter = std::function<QString(int Size)>;
    const struct
    {
        const char* Name;
        TWriter Save;
        QString Failure; // the failure's text on the full disk
    } writers[] = {
        {"a whole file",
         [&](int Size) {
             QString error;
             return SafeFiles::SaveWholeFile(fileName, QByteArray(Size, 'w'), &error) ? QString() : error;
         },
         TSmallDisk::FullText()},
        {"a record-set file",
         [&](int Size) {
             try {
                 TClientDataSet rows;
                 rows.SetData(RowsOfSize(Size));
                 rows.SaveToFile(fileName);
                 return QString();
             } catch (const EDataSetError& error) {
                 return error.Message();
             }
         },
         u"Cannot write file \"%1\": %2"_s.arg(fileName, TSmallDisk::FullText())},
        {"a blob exported",
         [&](int Size) {
             try {
                 SqlBlobs::ReadToFile(db, u"b"_s, u"v"_s, Size < 16 * 1024 ? 1 : 2, fileName);
                 return QString();
             } catch (const Exception& error) {
                 return error.Message();
             }
         },
         u"%1 could not be written: %2"_s.arg(fileName, TSmallDisk::FullText())},
    };
    // Smaller than the device's buffer, which reaches the file only with the last flush; and larger.
    for (const int size : {3000, 300000}) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(w.Name) + ", " + std::to_string(size) + " bytes");
            QFile::remove(fileName);
            ASSERT_EQ(w.Save(100), QString());
            const QByteArray previous = ReadFile(fileName);
            disk.Fill();
            EXPECT_EQ(w.Save(size), w.Failure);
            EXPECT_EQ(ReadFile(fileName), previous);
            EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{u".filler"_s, u"saved file.dat"_s}))
                << "no temporary file is left";
            disk.Free();
            EXPECT_EQ(w.Save(size), QString()) << "with room again";
            EXPECT_GE(QFileInfo(fileName).size(), qint64(size));
        }
    }
}

TEST_F(SaveFileTest, WhatStandsWhereAFileShouldBeIsNamed)
{
    const QString root = Env.Root() + u"/"_s;
    WriteFile(root + u"file"_s, "f");
    QDir().mkpath(root + u"folder"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + u"fifo"_s).constData(), 0600), 0) << std::strerror(errno);
    QFile::link(root + u"folder"_s, root + u"link to a folder"_s);
    QFile::link(root + u"missing"_s, root + u"dangling link"_s);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(root + u"socket"_s);
    ASSERT_LT(size_t(socketName.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

    const struct
    {
        const char* Path;
        std::optional<QString> Kind;
    } cases[] = {
        {"file", std::nullopt},    {"missing", std::nullopt},           {"dangling link", std::nullopt},
        {"folder", u"a folder"_s}, {"link to a folder", u"a folder"_s}, {"fifo", u"a FIFO (named pipe)"_s},
        {"socket", u"a socket"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(SafeFiles::NonFileKind(root + QString::fromUtf8(c.Path)), c.Kind);
    }
    EXPECT_EQ(SafeFiles::NonFileKind(u"/dev/null"_s), u"a device"_s);
    ::close(socket);
}
