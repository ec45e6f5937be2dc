/*
 * Builds zip archives member by member through libzip and lists the members of existing ones.
 * WriteRawArchive adds each member, then sets its encryption and attributes by the index the
 * adding returned, and the file is written by the final zip_close. StoredMembers opens an archive
 * read-only and copies out what it reports for each index.
 */
#include "TestZips.h"

#include <QFile>

#include <gtest/gtest.h>

#include <zip.h>

namespace TestZips {
// The header repeats these numbers so that its users need no zip.h; the build stops if libzip's
// differ.
static_assert(TraditionalEncryption == ZIP_EM_TRAD_PKWARE && Aes256Encryption == ZIP_EM_AES_256 &&
              Deflated == ZIP_CM_DEFLATE);

void WriteRawArchive(const QString& Path, const QList<RawMember>& Members, const char* Password)
{
    int error = 0;
    // An archive already at Path is replaced, not added to.
    zip_t* archive = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const RawMember& m : Members) {
        zip_int64_t index = 0;
        if (m.Folder) {
            index = zip_dir_add(archive, m.Name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // The buffer is read at zip_close; Members outlives it.
            zip_source_t* source =
                zip_source_buffer(archive, m.Data.constData(), zip_uint64_t(m.Data.size()), 0);
            index = zip_file_add(archive, m.Name.constData(), source, ZIP_FL_ENC_RAW);
        }
        // Adding gives -1 on failure, which has to be caught before the index is cast to an
        // unsigned type below.
        ASSERT_GE(index, 0) << zip_strerror(archive);
        if (m.Encryption != NoEncryption) {
            ASSERT_EQ(zip_file_set_encryption(archive, zip_uint64_t(index), m.Encryption, Password), 0);
        }
        if (m.MadeOnDos) {
            const zip_uint32_t dosFolder = m.Folder ? 0x10 : 0;
            ASSERT_EQ(
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, dosFolder),
                0);
        } else if (m.UnixMode) {
            // The Unix mode sits in the upper 16 bits: S_IFLNK | 0777 is 0xA1FF, stored as
            // 0xA1FF0000.
            ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                       zip_uint32_t(m.UnixMode) << 16),
                      0);
        }
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

QList<StoredMember> StoredMembers(const QString& Path)
{
    QList<StoredMember> members;
    zip_t* archive = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &opsys, &attributes);
        // The names are copied into Qt types because libzip's pointers end with the archive.
        members.append({QString::fromUtf8(st.name), st.encryption_method, st.comp_method,
                        QByteArray(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW)),
                        opsys == ZIP_OPSYS_UNIX});
    }
    // Nothing was changed, so the archive is dropped without writing.
    zip_discard(archive);
    return members;
}
} // namespace TestZips
