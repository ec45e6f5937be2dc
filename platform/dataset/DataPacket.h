#pragma once

#include "dataset/RowValues.h"
#include "system/Exceptions.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

// Raised by the in-memory record sets and the provider: a missing field, an operation in the wrong
// state, an unreadable packet file, a row that another user changed.
class EDataSetError final : public Exception
{
public:
    using Exception::Exception;
};

// The types a field can have. A value is a QVariant; a null QVariant is NULL.
//   Integer, SmallInt  qlonglong
//   String             QString (Size is the declared length; it is not enforced)
//   Memo               QString (long text; not used to find a row when changes are applied)
//   Blob               QByteArray (not used to find a row when changes are applied)
//   DateTime           QString: the text "yyyy-MM-dd hh:mm:ss" in local time, exactly as the database
//                      stores it (TField::AsDateTime reads it as a QDateTime); a QDateTime given in a
//                      packet is taken as that text
//   Float              double
// A value read from the database that does not convert to its field's type without loss is kept as it
// came (for example a text in an INTEGER column), so nothing read is ever altered.
enum class TFieldType : quint8
{
    Integer = 1,
    SmallInt = 2,
    String = 3,
    Memo = 4,
    Blob = 5,
    DateTime = 6,
    Float = 7
};

struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0; // declared length of a String field, 0 when none

    friend bool operator==(const TFieldDef&, const TFieldDef&) = default;
};

// The state of a row against the data as it was loaded (or last merged).
enum class TUpdateStatus : quint8
{
    Unmodified = 0,
    Modified = 1,
    Inserted = 2,
    Deleted = 3
};

// One row of a packet.
// - Values: the current values, one per field (empty for a Deleted row).
// - OriginalValues: for Modified and Deleted rows, the values exactly as they were loaded; empty otherwise.
// - ChangeOrder: for rows of the change log, the position of the row's first change (1, 2, ...), which is
//   the order in which the changes are applied; 0 for Unmodified rows.
// The values read like a QVariantList and are held compactly (TRowValues); copying a row shares them.
struct TPacketRow
{
    TRowValues Values;
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    TRowValues OriginalValues;
    qint64 ChangeOrder = 0;

    friend bool operator==(const TPacketRow&, const TPacketRow&) = default;
};
Q_DECLARE_TYPEINFO(TPacketRow, Q_RELOCATABLE_TYPE);

// The data of one in-memory record set: its field definitions and its rows.
// - A packet read from a query (PacketFromQuery, DataSetProvider.h) holds Unmodified rows only.
// - TClientDataSet::Data() gives every row in record order with the change log in it: Modified and
//   Inserted rows carry their status, deleted rows stay as Deleted rows with their original values.
// - TClientDataSet::Delta() gives the change log alone: the Modified, Inserted and Deleted rows, in the
//   order of their ChangeOrder. TDataSetProvider applies such a packet to a table.
// Field names are matched ignoring letter case.
class TDataPacket
{
public:
    TDataPacket() = default;
    explicit TDataPacket(QList<TFieldDef> fields) : Fields(std::move(fields)) {}

    QList<TFieldDef> Fields;
    QList<TPacketRow> Rows;

    // Index of the field of that name (ignoring case), or -1.
    int FieldIndex(QStringView name) const;
    int RowCount() const { return int(Rows.size()); }
    // Raises EDataSetError when a row does not fit the fields or its status (see TPacketRow).
    void Validate() const;

    // Writes the packet to a file of our own format, atomically and readable by the owner only:
    //   quint32 magic 0x4C564450 ("LVDP"), quint32 format version 2, then in QDataStream (Qt 6.4, big
    //   endian): quint32 field count, per field: QString name, quint8 type (TFieldType), qint32 size; quint32
    //   row count, per row: quint8 status (TUpdateStatus), qint64 change order, quint32 n + n values
    //   (current), quint32 m + m values (original); a value: quint8 tag (0 null, 1 qint64, 2 double, 3
    //   QString, 4 QByteArray, 5 date and time) + its data. A date and time is qint64 milliseconds since
    //   the epoch (the lowest qint64 for an invalid one), qint32 offset from UTC in seconds and quint8
    //   kind (0 local time, read back as the same clock time; 1 that fixed offset); no time zone is named.
    //   An offset is at most 18 hours either way: a moment of a larger offset (a file of version 1 may
    //   hold one) is written as the same moment in UTC.
    // Raises EDataSetError when the file cannot be written.
    void SaveToFile(const QString& fileName) const;
    // Reads a file written by SaveToFile, or one of format version 1 (a date and time in Qt's own stream
    // form; a time zone named there is used only when the system lists it, else the clock time is read
    // as local time, so a name from the file never becomes a path); raises EDataSetError when it is
    // missing, of another format or version, truncated or inconsistent.
    static TDataPacket LoadFromFile(const QString& fileName);

    friend bool operator==(const TDataPacket&, const TDataPacket&) = default;
};

Q_DECLARE_METATYPE(TDataPacket)

// Value helpers shared by the record sets and the provider.
namespace DataValues {
// The text form of a date and time in packets and SQL: "yyyy-MM-dd hh:mm:ss" in local time, seconds kept.
QString DateTimeText(const QDateTime& value);
// A date and time value (its text, a QDateTime or a QDate) as a local QDateTime; NULL and an empty text
// give an invalid one. Raises EConvertError for anything else.
QDateTime ToDateTime(const QVariant& value);
// SQLite's storage classes in its order: 0 NULL, 1 number, 2 text (dates too), 3 byte array.
int StorageClass(const QVariant& value);
// Orders two values as the database does: NULL first, then numbers by value, texts by TextFold::Compare
// (case and accents ignored; dates are texts, and their text sorts as the dates do), byte arrays by
// bytes. <0, 0, >0.
int Compare(const QVariant& a, const QVariant& b);
// A value converted to the type of a field; raises EConvertError when it does not convert. An empty text
// given to a field that is not text becomes NULL; a date and time becomes its text (DateTimeText).
QVariant Convert(const QVariant& value, TFieldType type);
} // namespace DataValues
