// The compact values of rows: every value comes back as it was given, and the orders built on them
// are those of the values' comparison.
#include "dataset/ClientDataSet.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

namespace {
QString S(const char16_t* text)
{
    return QString::fromUtf16(text);
}

bool Same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.typeId() == QMetaType::Double) // -0 and 0 too
        return std::signbit(a.toDouble()) == std::signbit(b.toDouble()) && a == b;
    if (a.typeId() == QMetaType::QString)
        return a.toString().isNull() == b.toString().isNull() && a == b;
    if (a.typeId() == QMetaType::QByteArray)
        return a.toByteArray().isNull() == b.toByteArray().isNull() && a == b;
    return a == b;
}

const QList<QVariant>& EveryKind()
{
    static const QList<QVariant> values = {
        QVariant(),
        QVariant(0LL),
        QVariant(-1LL),
        QVariant(127LL),
        QVariant(128LL),
        QVariant(-129LL),
        QVariant(std::numeric_limits<qlonglong>::max()),
        QVariant(std::numeric_limits<qlonglong>::min()),
        QVariant(1), // an int stays an int
        QVariant(-70000),
        QVariant(0.0),
        QVariant(-0.0),
        QVariant(2.5),
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(-std::numeric_limits<double>::infinity()),
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(S(u"Straße, Łódź, 가, 😀")),
        QVariant(QString(QChar(0xD800))), // a lone surrogate, which UTF-8 cannot carry
        QVariant(QString::fromUtf16(u"\0x", 2)),
        QVariant(QByteArray()),
        QVariant(QByteArray("")),
        QVariant(QByteArray("\0\1\xff", 3)),
        QVariant(true),
        QVariant(QDate(2024, 3, 5)),
        QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 15), Qt::OffsetFromUTC, 3600)),
        QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
        QVariant(QMetaType::fromType<QString>()), // a null of a type
    };
    return values;
}

TEST(DatasetValuesTest, EveryValueComesBackExactlyAsItWasGiven)
{
    const QVariantList given(EveryKind().begin(), EveryKind().end());
    const TRowValues row(given);
    ASSERT_EQ(row.size(), given.size());
    for (int i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(row.at(i), given[i])) << row.at(i).typeName() << " " << given[i].typeName();
    }
    // Equal as QVariantList compares (where NaN is equal to nothing).
    QVariantList comparable = given;
    comparable.removeIf(
        [](const QVariant& v) { return v.typeId() == QMetaType::Double && std::isnan(v.toDouble()); });
    EXPECT_TRUE(TRowValues(comparable) == TRowValues(comparable));
    EXPECT_FALSE(row == TRowValues(given));
    EXPECT_EQ(row.value(given.size(), QStringLiteral("none")), QVariant(QStringLiteral("none")));

    // Through a record set and back, and with a value that moves the others beyond 64 KiB.
    TDataPacket packet;
    for (int i = 0; i < given.size(); ++i)
        packet.Fields.append({QStringLiteral("F%1").arg(i), TFieldType::Memo, 0});
    packet.Fields.append({QStringLiteral("Long"), TFieldType::Memo, 0});
    QVariantList wide = given;
    wide.append(QString(70000, QLatin1Char('w')));
    packet.Rows = {{given + QVariantList{QVariant()}, TUpdateStatus::Unmodified, {}, 0},
                   {wide, TUpdateStatus::Unmodified, {}, 0}};
    TClientDataSet ds;
    ds.SetData(packet);
    for (ds.First(); !ds.Eof(); ds.Next())
        for (int i = 0; i < given.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(Same(ds.Fields(i)->AsVariant(), given[i]));
        }
    EXPECT_EQ(ds.Data().Rows[1].Values.last().toString().size(), 70000);

    // A copy shares the values until it changes; the changes leave the original as it was.
    const TRowValues original(comparable);
    TRowValues copy = original;
    copy.replace(2, QStringLiteral("changed"));
    copy.append(42LL);
    EXPECT_EQ(copy.at(2), QVariant(QStringLiteral("changed")));
    EXPECT_EQ(copy.last(), QVariant(42LL));
    EXPECT_TRUE(Same(original.at(2), comparable[2]));
    EXPECT_EQ(original.size(), comparable.size());
    copy.removeLast();
    copy.replace(2, comparable[2]);
    EXPECT_TRUE(copy == original);
    EXPECT_FALSE(copy == TRowValues({1LL}));
}

// A field's text and integer are those of its value, whatever its kind (texts and integers are read
// without a QVariant made, the rest through one), and while a record is edited, those of the edit.
TEST(DatasetValuesTest, TextsAndIntegersAreThoseOfTheValueAndOfAnEdit)
{
    const QList<QVariant>& given = EveryKind();
    TDataPacket packet;
    for (int i = 0; i < given.size(); ++i)
        packet.Fields.append({QStringLiteral("F%1").arg(i), TFieldType::Memo, 0});
    packet.Rows = {{QVariantList(given.begin(), given.end()), TUpdateStatus::Unmodified, {}, 0}};
    TClientDataSet ds;
    ds.SetData(packet);
    ds.First();
    for (int i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant& v = given[i];
        QString text;
        if (!v.isNull())
            text = v.typeId() == QMetaType::QDateTime    ? DataValues::DateTimeText(v.toDateTime())
                   : v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                         : v.toString();
        const QString read = ds.Fields(i)->AsString();
        EXPECT_EQ(read, text);
        EXPECT_EQ(read.isNull(), text.isNull());

        std::optional<qlonglong> integer;
        try {
            integer = DataValues::Convert(v, TFieldType::Integer).toLongLong();
        } catch (const EConvertError&) {
        }
        if (integer && *integer >= std::numeric_limits<int>::min() &&
            *integer <= std::numeric_limits<int>::max())
            EXPECT_EQ(ds.Fields(i)->AsInteger(), *integer);
        else
            EXPECT_THROW(ds.Fields(i)->AsInteger(), EConvertError);
    }
    const int code = 1, name = int(given.indexOf(QVariant(S(u"Straße, Łódź, 가, 😀"))));
    ds.Edit();
    ds.Fields(code)->SetAsInteger(77);
    ds.Fields(name)->SetAsString(QStringLiteral("edited"));
    EXPECT_EQ(ds.Fields(code)->AsInteger(), 77);
    EXPECT_EQ(ds.Fields(name)->AsString(), QStringLiteral("edited"));
    ds.Cancel();
    EXPECT_EQ(ds.Fields(code)->AsInteger(), 0);
    EXPECT_EQ(ds.Fields(name)->AsString(), S(u"Straße, Łódź, 가, 😀"));
}

// An order is a stable sort of the records by DataValues::Compare, whatever the values are: texts that
// agree far beyond their first letters, whole numbers that one double cannot tell apart, NULLs,
// bytes 0 and 1, trailing blanks and values of other types among them.
TEST(DatasetValuesTest, OrdersAreThoseOfTheValuesComparison)
{
    const QList<QVariant> values = {
        S(u"Straßenbahn Nord"),
        S(u"STRASSENBAHN NORD"),
        S(u"strassenbahn nord  "),
        S(u"Strassenbahn Ost"),
        S(u"strassenbahn"),
        S(u"abcdefg"),
        S(u"abcdefgh"),
        S(u"abcdefg "),
        QString::fromUtf16(u"\0a", 2),
        QString(QChar(1)),
        S(u""),
        QString(),
        QVariant(),
        QVariant(9007199254740992LL), // 2^53
        QVariant(9007199254740993LL), // the same double
        QVariant(9007199254740992.0),
        QVariant(-0.0),
        QVariant(0LL),
        QVariant(1),
        QVariant(0.5),
        QVariant(QByteArray("\0\1", 2)),
        QVariant(QByteArray("\0", 1)),
        QVariant(QByteArray("\1", 1)),
        QVariant(QByteArray()),
        QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 15))), // a text among the texts
        QVariant(true),
        S(u"2024-03-05 10:15:00"),
        S(u"Øre"),
        S(u"ORE"),
    };
    TDataPacket packet({{QStringLiteral("Code"), TFieldType::Integer, 0},
                        {QStringLiteral("Value"), TFieldType::Memo, 0},
                        {QStringLiteral("Short"), TFieldType::String, 0}});
    for (int i = 0; i < values.size(); ++i)
        packet.Rows.append(
            {{qlonglong(i), values[i], i % 2 ? S(u"a") : S(u"b")}, TUpdateStatus::Unmodified, {}, 0});
    TClientDataSet ds;
    ds.SetData(packet);

    const struct
    {
        const char* index;
        std::function<int(int, int)> compare;
    } orders[] = {
        {"Value", [&](int a, int b) { return DataValues::Compare(values[a], values[b]); }},
        {"Short;Value", // the first field's key leaves room for the second's in the first eight bytes
         [&](int a, int b) {
             const int c = DataValues::Compare(packet.Rows[a].Values[2], packet.Rows[b].Values[2]);
             return c ? c : DataValues::Compare(values[a], values[b]);
         }},
        {"Value;Code", [&](int a, int b) { return DataValues::Compare(values[a], values[b]); }},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.index);
        std::vector<int> expected(size_t(values.size()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return order.compare(a, b) < 0; });
        ds.SetIndexFieldNames(QString::fromLatin1(order.index));
        std::vector<int> got;
        for (ds.First(); !ds.Eof(); ds.Next())
            got.push_back(ds.FieldByName(u"Code")->AsInteger());
        EXPECT_EQ(got, expected);
    }

    // FindKey finds the first record of each text, ranges take every record equal to their ends.
    ds.SetIndexFieldNames(QStringLiteral("Value"));
    EXPECT_FALSE(ds.FindKey(S(u"strasse NBAHN nord")));
    ASSERT_TRUE(ds.FindKey(S(u"strassenbahn NORD")));
    EXPECT_EQ(ds.FieldByName(u"Code")->AsInteger(), 0);
    ASSERT_TRUE(ds.FindKey(S(u"ABCDEFG")));
    EXPECT_EQ(ds.FieldByName(u"Code")->AsInteger(), 5);
    ds.SetRange(S(u"STRASSENBAHN nord"), S(u"strassenbahn ost"));
    std::vector<int> range;
    for (ds.First(); !ds.Eof(); ds.Next())
        range.push_back(ds.FieldByName(u"Code")->AsInteger());
    EXPECT_EQ(range, (std::vector<int>{0, 1, 2, 3}));
}
} // namespace
