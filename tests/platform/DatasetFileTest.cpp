/*
 * Tests the file form of record sets: what TDataPacket and TClientDataSet save must load again
 * with the same values, change log and original values. Files of format version 1 are built byte
 * by byte by the helpers below, so that the loader's handling of earlier dates, odd offsets and
 * unknown time zones can be checked without a stored sample. The last test damages a good file in
 * several ways and expects EDataSetError each time, with the records already held left unchanged.
 */
#include "dataset/ClientDataSet.h"

#include "TestEnv.h"

#include <QDataStream>
#include <QFile>
#include <QTimeZone>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
class DatasetFileTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/cache AppSettings.dat"); }
    void WriteFile(const QByteArray& Data) const
    {
        QFile file(FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(Data), Data.size());
    }

    // Settings rows of every value type, including NULLs, a blob with a zero byte and non-ASCII text.
    static TDataPacket Rows()
    {
        // The second row has NULL in the optional fields, while the third has an empty string and
        // an empty byte array in two of them, so both kinds go through the file. The blob is given
        // its length, 3, because without it the text would end at the zero byte.
        TDataPacket p({{QStringLiteral("Code"), TFieldType::Integer, 0},
                       {QStringLiteral("_Key"), TFieldType::String, 255},
                       {QStringLiteral("_Values"), TFieldType::Memo, 0},
                       {QStringLiteral("Stamp"), TFieldType::DateTime, 0},
                       {QStringLiteral("Rank"), TFieldType::Float, 0},
                       {QStringLiteral("Data"), TFieldType::Blob, 0}});
        const QString stamp = QStringLiteral("2024-02-29 23:59:30"); // dates are kept as their text
        p.Rows = {
            {{1LL, QStringLiteral("LORVANE\\Settings\\"), QStringLiteral("a=1\r\nb=ß\r\n"), stamp, 0.5,
              QByteArray("z\0p", 3)},
             TUpdateStatus::Unmodified,
             {},
             0},
            {{2LL, QStringLiteral("LORVANE\\Forms\\"), QVariant(), QVariant(), QVariant(), QVariant()},
             TUpdateStatus::Unmodified,
             {},
             0},
            {{3LL, QString::fromUtf16(u"LORVANE\\Données\\"), QString(), QVariant(), -1e300, QByteArray()},
             TUpdateStatus::Unmodified,
             {},
             0},
        };
        return p;
    }
};
// A file of format version 1, where a date and time was in Qt's own stream form: one DateTime field,
// one row per value; each value is given as its bytes after the tag.
QByteArray FirstFormFile(const QList<QByteArray>& Values)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    // Fixes the stream version, so the bytes of strings and dates do not change with the Qt the
    // tests are built against. QtForm and QtFormInZone set the same one, since their output is
    // placed inside this file.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(0x4C564450) << quint32(1) << quint32(1) << QStringLiteral("When")
        << quint8(TFieldType::DateTime) << qint32(0) << quint32(Values.size());
    for (const QByteArray& value : Values) {
        // One row: its status, its order as eight bytes, the number of values, and the tag in
        // front of the value.
        out << quint8(TUpdateStatus::Unmodified) << qint64(0) << quint32(1) << quint8(5);
        // Raw, because streaming the QByteArray with << would put its length in front and shift
        // everything after it.
        out.writeRawData(value.constData(), int(value.size()));
        out << quint32(0);
    }
    return file;
}

QByteArray QtForm(const QDateTime& Value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << Value;
    return bytes;
}

// 2024-03-05 10:15 in Qt's form, with a time zone named Zone.
QByteArray QtFormInZone(const QString& Zone)
{
    // Put together by hand, since a QDateTime cannot be made with a zone that does not exist. The
    // parts follow Qt's order: day number, milliseconds since midnight (10:15 is 36900000), kind
    // of time, zone name.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << qint64(QDate(2024, 3, 5).toJulianDay()) << quint32(QTime(10, 15).msecsSinceStartOfDay())
        << qint8(Qt::TimeZone) << Zone;
    return bytes;
}
} // namespace

TEST_F(DatasetFileTest, DatesAreKeptAsTheirInstantAndFilesOfTheEarlierFormStillLoad)
{
    // The values differ in how they fix their moment: local time with milliseconds, UTC, an offset
    // (10:15 at -5 hours is 15:15 UTC), a named zone, and an invalid date that must stay invalid.
    const QList<QDateTime> values = {
        QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 7), Qt::LocalTime),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::OffsetFromUTC, -5 * 3600),
        QDateTime(QDate(2024, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin")),
        QDateTime(),
    };
    TDataPacket packet({{QStringLiteral("When"), TFieldType::DateTime, 0}});
    for (const QDateTime& value : values)
        packet.Rows.append({{QVariant(value)}, TUpdateStatus::Unmodified, {}, 0});
    packet.SaveToFile(FileName());
    const TDataPacket loaded = TDataPacket::LoadFromFile(FileName());
    ASSERT_EQ(loaded.RowCount(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        const QDateTime back = loaded.Rows[i].Values[0].toDateTime();
        // Equality of QDateTime compares moments and not how they are expressed, so the kind of
        // time and the clock time of the local value are checked separately below.
        EXPECT_EQ(back, values[i]);
        EXPECT_EQ(back.isValid(), values[i].isValid());
    }
    const QDateTime local = loaded.Rows[0].Values[0].toDateTime();
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.time(), QTime(2, 30, 15, 7)) << "local time is read back as the same clock time";

    QList<QByteArray> earlier;
    for (const QDateTime& value : values)
        earlier.append(QtForm(value));
    // A zone that is just a fixed offset has to come back as that offset of 7200 seconds. It is
    // appended last, so the indexes of values still fit the loop below and last() finds it.
    earlier.append(QtForm(QDateTime(QDate(2024, 3, 5), QTime(10, 15), QTimeZone(7200))));
    WriteFile(FirstFormFile(earlier));
    const TDataPacket old = TDataPacket::LoadFromFile(FileName());
    ASSERT_EQ(old.RowCount(), earlier.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(old.Rows[i].Values[0].toDateTime(), values[i]) << i;
    EXPECT_EQ(old.Rows.last().Values[0].toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::OffsetFromUTC, 7200));
}

// A file of the earlier form may hold any offset from UTC; whatever it holds is saved so that it reads
// back, as the same moment.
TEST_F(DatasetFileTest, AnOffsetBeyondEighteenHoursFromAnEarlierFileIsSavedReadably)
{
    const QDate day(2024, 3, 5);
    const QTime time(10, 15);
    // Eighteen hours either way is the largest offset kept. Beyond that the moment is saved as
    // UTC: 10:15 at +20 hours reads back as 14:15 on the day before, with offset 0.
    const struct
    {
        int offset;
        int keptOffset; // the offset read back from the new file
    } cases[] = {{20 * 3600, 0}, {-19 * 3600, 0}, {18 * 3600, 18 * 3600}, {-18 * 3600, -18 * 3600}};
    QList<QByteArray> earlier;
    for (const auto& c : cases)
        earlier.append(QtForm(QDateTime(day, time, Qt::OffsetFromUTC, c.offset)));
    WriteFile(FirstFormFile(earlier));
    const TDataPacket old = TDataPacket::LoadFromFile(FileName());
    ASSERT_EQ(old.RowCount(), int(std::size(cases)));

    const QString again = Env.Root() + QStringLiteral("/saved again.dat");
    old.SaveToFile(again);
    TDataPacket back;
    ASSERT_NO_THROW(back = TDataPacket::LoadFromFile(again));
    ASSERT_EQ(back.RowCount(), int(std::size(cases)));
    for (int i = 0; i < back.RowCount(); ++i) {
        SCOPED_TRACE(cases[i].offset);
        const QDateTime value = back.Rows[i].Values[0].toDateTime();
        // Both checks are needed: equality alone would accept any offset for the same moment, and
        // the offset alone would accept a shifted clock time.
        EXPECT_EQ(value, QDateTime(day, time, Qt::OffsetFromUTC, cases[i].offset)) << "the same moment";
        EXPECT_EQ(value.offsetFromUtc(), cases[i].keptOffset);
    }

    // The same through a record set, which keeps such a date as its local text.
    TClientDataSet ds;
    ds.LoadFromFile(FileName());
    ds.SaveToFile(again);
    ds.LoadFromFile(again);
    EXPECT_EQ(ds.RecordCount(), int(std::size(cases)));
    // After loading, the set stands on its first record, hence cases[0].
    EXPECT_EQ(ds.FieldByName(u"When")->AsDateTime(),
              QDateTime(day, time, Qt::OffsetFromUTC, cases[0].offset).toLocalTime());
}

TEST_F(DatasetFileTest, AZoneNamedInAFileIsNeverOpenedAsAPath)
{
    const QString fifo = Env.Root() + QStringLiteral("/zone pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The second name climbs three levels and then follows the pipe's absolute path, so joined to
    // a folder such as /usr/share/zoneinfo it would lead to the pipe.
    WriteFile(FirstFormFile(
        {QtFormInZone(QStringLiteral("../../etc/passwd")), QtFormInZone(QStringLiteral("../../..") + fifo)}));

    // Anyone opening the pipe to read would wait for a writer: a writer that finds such a reader says so
    // (and lets it go on).
    std::atomic<bool> loading{true};
    std::atomic<bool> opened{false};
    std::thread watcher([&] {
        while (loading) {
            // Opening a pipe for writing with O_NONBLOCK fails as long as nobody has it open for
            // reading, so a valid descriptor means that a reader is there.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            ::usleep(1000);
        }
    });
    TDataPacket loaded;
    // EXPECT and not ASSERT: an early return here would destroy the watcher while it is still
    // joinable, which ends the whole program.
    EXPECT_NO_THROW(loaded = TDataPacket::LoadFromFile(FileName()));
    loading = false;
    // The thread uses loading, opened and fifo by reference, so it has to finish before they go,
    // and before opened is judged.
    watcher.join();
    EXPECT_FALSE(opened) << "the zone's name was opened as a file";
    ASSERT_EQ(loaded.RowCount(), 2);
    for (const TPacketRow& row : loaded.Rows)
        EXPECT_EQ(row.Values[0].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::LocalTime))
            << "an unknown zone: the clock time as local time";
}

TEST_F(DatasetFileTest, ChangeLogSurvivesSaveAndLoadWithItsOriginalValues)
{
    TClientDataSet ds;
    ds.SetData(Rows());
    // Makes one change of each kind: the first row is edited, the second deleted and a new one
    // appended, which gives the three changes counted below. Field names are found whatever their
    // case.
    ds.Edit();
    ds.FieldByName(u"_values")->SetAsString(QStringLiteral("a=2\r\n"));
    ds.FieldByName(u"stamp")->Clear();
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName(u"_key")->SetAsString(QStringLiteral("LORVANE\\New\\"));
    ds.Post();
    const TDataPacket before = ds.Data();
    const TDataPacket delta = ds.Delta();
    ds.SaveToFile(FileName());
    // The mask keeps the read bits of group and others, and neither may be set on a saved file.
    EXPECT_EQ(QFile::permissions(FileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    TClientDataSet loaded;
    loaded.LoadFromFile(FileName());
    EXPECT_EQ(loaded.Data(), before);
    EXPECT_EQ(loaded.Delta(), delta);
    EXPECT_EQ(loaded.ChangeCount(), 3);
    ASSERT_EQ(delta.RowCount(), 3);
    // An edited and a deleted row both carry their complete former values, not just the fields
    // that changed. CancelUpdates needs them after a load.
    EXPECT_EQ(delta.Rows[0].OriginalValues, Rows().Rows[0].Values);
    EXPECT_EQ(delta.Rows[1].OriginalValues, Rows().Rows[1].Values);

    // Later changes go after the loaded ones, and the loaded originals still cancel.
    loaded.Locate(QStringLiteral("code"), 3);
    loaded.Edit();
    loaded.FieldByName(u"rank")->SetAsFloat(2);
    loaded.Post();
    // Row 3 was untouched until now, so its edit is a fourth change. It must come after the three
    // from the file, and Code 3 identifies it.
    EXPECT_EQ(loaded.Delta().Rows.last().Values.value(0), QVariant(3LL));
    // Undoes the three loaded changes together with the new one, which works only if the originals
    // came through the file intact.
    loaded.CancelUpdates();
    EXPECT_EQ(loaded.Data(), Rows());

    // Saving again over the file replaces it.
    loaded.SaveToFile(FileName());
    TClientDataSet again;
    again.LoadFromFile(FileName());
    EXPECT_EQ(again.Data(), Rows());
}

TEST_F(DatasetFileTest, BrokenFilesAreRefusedAndLeaveTheRecordsAlone)
{
    Rows().SaveToFile(FileName());
    QFile good(FileName());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();

    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        // Twelve bytes that announce 4294967280 fields. The count has to be refused as a data set
        // error; running out of memory while making room for them would fail the test.
        out << quint32(0x4C564450) << quint32(1) << quint32(0xFFFFFFF0);
    }
    QByteArray badStatus = bytes;
    const QByteArray firstRow = QByteArray::fromHex("00") + QByteArray(8, '\0'); // status 0, order 0
    // The search starts after four numbers of four bytes each: magic, version, field count and the
    // length of the first name. Nine zero bytes in a row then mark the start of the first row.
    const qsizetype at = badStatus.indexOf(firstRow, 16);
    // indexOf gives -1 when nothing is found, and the write below would then fall outside the
    // array.
    ASSERT_GT(at, 0);
    badStatus[at] = char(9);

    // Each entry goes wrong in its own way, so that one check in the loader cannot cover for
    // another. "newer version" replaces only bytes 4 to 7.
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"other magic", QByteArray("PK\x03\x04") + bytes.mid(4)},
        {"newer version", bytes.left(4) + QByteArray::fromHex("00000003") + bytes.mid(8)},
        {"truncated", bytes.left(bytes.size() - 3)},
        {"trailing bytes", bytes + QByteArray("x")},
        {"field count beyond the file", hugeCount},
        {"unknown row status", badStatus},
    };
    TClientDataSet ds;
    ds.SetData(Rows());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = Env.Root() + QStringLiteral("/broken.dat");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_THROW(ds.LoadFromFile(name), EDataSetError);
        // A load that fails partway must not leave half of the new rows behind, so the set is
        // compared after every case.
        EXPECT_EQ(ds.Data(), Rows());
    }
    EXPECT_THROW(ds.LoadFromFile(Env.Root() + QStringLiteral("/missing.dat")), EDataSetError);
    // A set that was never given any data has nothing to save and refuses.
    EXPECT_THROW(TClientDataSet().SaveToFile(FileName()), EDataSetError);
}
