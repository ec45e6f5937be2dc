#include "dataset/ClientDataSet.h"

#include "TestEnv.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class DatasetFileTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/cache AppSettings.dat"); }

    // Settings rows of every value type, including NULLs, a blob with a zero byte and non-ASCII text.
    static TDataPacket Rows()
    {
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
} // namespace

TEST_F(DatasetFileTest, ChangeLogSurvivesSaveAndLoadWithItsOriginalValues)
{
    TClientDataSet ds;
    ds.SetData(Rows());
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
    EXPECT_EQ(QFile::permissions(FileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    TClientDataSet loaded;
    loaded.LoadFromFile(FileName());
    EXPECT_EQ(loaded.Data(), before);
    EXPECT_EQ(loaded.Delta(), delta);
    EXPECT_EQ(loaded.ChangeCount(), 3);
    ASSERT_EQ(delta.RowCount(), 3);
    EXPECT_EQ(delta.Rows[0].OriginalValues, Rows().Rows[0].Values);
    EXPECT_EQ(delta.Rows[1].OriginalValues, Rows().Rows[1].Values);

    // Later changes go after the loaded ones, and the loaded originals still cancel.
    loaded.Locate(QStringLiteral("code"), 3);
    loaded.Edit();
    loaded.FieldByName(u"rank")->SetAsFloat(2);
    loaded.Post();
    EXPECT_EQ(loaded.Delta().Rows.last().Values.value(0), QVariant(3LL));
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
        out << quint32(0x4C564450) << quint32(1) << quint32(0xFFFFFFF0);
    }
    QByteArray badStatus = bytes;
    const QByteArray firstRow = QByteArray::fromHex("00") + QByteArray(8, '\0'); // status 0, order 0
    const qsizetype at = badStatus.indexOf(firstRow, 16);
    ASSERT_GT(at, 0);
    badStatus[at] = char(9);

    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"other magic", QByteArray("PK\x03\x04") + bytes.mid(4)},
        {"newer version", bytes.left(4) + QByteArray::fromHex("00000002") + bytes.mid(8)},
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
        EXPECT_EQ(ds.Data(), Rows());
    }
    EXPECT_THROW(ds.LoadFromFile(Env.Root() + QStringLiteral("/missing.dat")), EDataSetError);
    EXPECT_THROW(TClientDataSet().SaveToFile(FileName()), EDataSetError);
}
