#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// Archives written and read by the tests with libzip itself, member by member, as other programs
// (or an attacker) would make them.
namespace TestZips {
// The encryption methods of libzip's API.
inline constexpr quint16 NoEncryption = 0;
inline constexpr quint16 TraditionalEncryption = 1; // ZIP_EM_TRAD_PKWARE
inline constexpr quint16 Aes256Encryption = 0x0103; // ZIP_EM_AES_256
inline constexpr qint32 Deflated = 8;               // ZIP_CM_DEFLATE

struct RawMember
{
    QByteArray Name; // stored exactly so ("..\\x", "/abs", "a/")
    QByteArray Data;
    bool Folder = false;
    quint16 Encryption = NoEncryption;
    mode_t UnixMode = 0;    // with a file type (S_IFLNK | 0777): stored as Unix attributes
    bool MadeOnDos = false; // "version made by" MS-DOS (the zip tools of Windows), else Unix (libzip's)
};

// Writes the archive; fails the running test when libzip refuses.
void WriteRawArchive(const QString& Path, const QList<RawMember>& Members, const char* Password = nullptr);

struct StoredMember
{
    QString Name;
    quint16 Encryption;
    qint32 Compression;
    QByteArray RawName; // the name's bytes as stored
    bool MadeOnUnix = false;
};

// The members of an archive in their stored order; empty when it cannot be read.
QList<StoredMember> StoredMembers(const QString& Path);
} // namespace TestZips
