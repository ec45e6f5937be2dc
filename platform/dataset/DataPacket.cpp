/*
 * Moves a record packet to and from a binary file, checks that its rows fit its fields, and holds
 * the rules by which single values are ordered and converted. Saving validates first and then
 * writes header, field definitions and rows; loading reads them in the same order, bounds each
 * count before using it, and validates the finished packet. The value readers don't throw on
 * damage: they leave an error in the stream's status, which LoadFromFile turns into one
 * EDataSetError. A change to what a writer puts out therefore needs the same change in its reader,
 * and a new format version. The DataValues functions work apart from files: Compare ranks values
 * by StorageClass before looking at their contents, and Convert gives a value the form its field
 * type keeps.
 */
#include "dataset/DataPacket.h"

#include "db/SqlDatabase.h"
#include "db/TextFold.h"
#include "shell/SaveFile.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr quint32 PacketMagic = 0x4C564450; // "LVDP"
// 2: a date and time is its milliseconds since the epoch, its offset from UTC and its kind;
// 1 (still read): it was in Qt's own stream form.
constexpr quint32 PacketVersion = 2;
constexpr quint32 FirstPacketVersion = 1;

// The kind of a date and time in a version 2 file.
enum DateTimeKind : quint8
{
    LocalWallClock = 0, // local time: read back as the same date and time on the clock
    FixedOffset = 1     // a given offset from UTC (UTC itself, or a time zone's offset at that moment)
};
// Stands in the milliseconds' place for a date and time that holds none; ReadDateTime tests for it
// before it looks at offset and kind.
constexpr qint64 InvalidDateTime = std::numeric_limits<qint64>::min();
constexpr qint32 MaxOffsetSeconds = 18 * 3600;

// These numbers are stored in files, so an existing one can't be given another meaning; ReadValue
// treats an unknown tag as damage.
enum ValueTag : quint8
{
    TagNull = 0,
    TagInteger = 1,
    TagFloat = 2,
    TagText = 3,
    TagBytes = 4,
    TagDateTime = 5
};

// Bool counts as an integer here, so true is written to a file as 1 and compares equal to 1.
bool IsIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsNumeric(const QVariant& v)
{
    return IsIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Accepts each number up to Deleted, so the enumerators must stay consecutive with Deleted the
// highest; a status added after it would be refused on load and by Validate.
bool IsStatus(quint8 s)
{
    return s <= quint8(TUpdateStatus::Deleted);
}

// Relies on Integer being the lowest and Float the highest field type; a type outside that span
// would not load.
bool IsFieldType(quint8 t)
{
    return t >= quint8(TFieldType::Integer) && t <= quint8(TFieldType::Float);
}

// The order of the tests matters: IsNumeric is also true for integers, so these go first and keep
// all 64 bits instead of passing through a double. What no branch recognises is stored as its text
// and comes back as text.
void WriteValue(QDataStream& out, const QVariant& v)
{
    if (v.isNull()) {
        out << quint8(TagNull);
    } else if (IsIntegral(v)) {
        out << quint8(TagInteger) << qint64(v.toLongLong());
    } else if (IsNumeric(v)) {
        out << quint8(TagFloat) << v.toDouble();
    } else if (v.typeId() == QMetaType::QByteArray) {
        out << quint8(TagBytes) << v.toByteArray();
    } else if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        out << quint8(TagDateTime);
        if (!d.isValid()) {
            // A variant holding an invalid QDateTime is not null itself, so it gets past the null
            // test and needs a marker of its own.
            out << InvalidDateTime << qint32(0) << quint8(LocalWallClock);
        } else if (d.timeSpec() == Qt::LocalTime) {
            out << qint64(d.toMSecsSinceEpoch()) << qint32(d.offsetFromUtc()) << quint8(LocalWallClock);
        } else {
            // An offset beyond what a file may hold (one read from a version 1 file can be anything)
            // goes as the same moment in UTC, so that the file reads back.
            const int offset = d.offsetFromUtc();
            out << qint64(d.toMSecsSinceEpoch())
                << qint32(offset < -MaxOffsetSeconds || offset > MaxOffsetSeconds ? 0 : offset)
                << quint8(FixedOffset);
        }
    } else {
        out << quint8(TagText) << v.toString();
    }
}

// Marks the stream as damaged and answers NULL as a filler. ReadValues looks at the status after
// each value and gives up, so the filler never reaches a loaded packet.
QVariant Corrupt(QDataStream& in)
{
    in.setStatus(QDataStream::ReadCorruptData);
    return {};
}

QVariant ReadDateTime(QDataStream& in)
{
    qint64 msecs = 0;
    qint32 offset = 0;
    quint8 kind = 0;
    in >> msecs >> offset >> kind;
    if (msecs == InvalidDateTime)
        return QVariant(QDateTime());
    if (offset < -MaxOffsetSeconds || offset > MaxOffsetSeconds || kind > FixedOffset)
        return Corrupt(in);
    // Applying the stored offset restores the clock reading of the writer. Example: 10:00 written
    // at offset 7200 is stored as the moment 08:00 UTC; adding the offset gives 10:00 again, and a
    // local value then becomes 10:00 in the reader's own zone, whatever its offset.
    const QDateTime fixed = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
    if (kind == FixedOffset)
        return QVariant(fixed);
    return QVariant(QDateTime(fixed.date(), fixed.time(), Qt::LocalTime));
}

// A time zone named in a file is looked up only when the system lists it: its name is never made
// into a path (a crafted one could name any file, or a pipe that never answers).
bool IsListedZone(const QByteArray& Id)
{
    // Built and sorted on the first call and kept for the life of the process; the binary search
    // below depends on that sorting.
    static const QList<QByteArray> listed = [] {
        QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }();
    return std::binary_search(listed.cbegin(), listed.cend(), Id);
}

// Qt's own stream form of a date and time (format version 1 files), read field by field: the day,
// the time of day, the kind, then an offset or a time zone.
QVariant ReadFirstFormDateTime(QDataStream& in)
{
    qint64 julianDay = 0;
    quint32 msecs = 0;
    qint8 kind = 0;
    in >> julianDay >> msecs >> kind;
    const QDate date = QDate::fromJulianDay(julianDay);
    // The highest 32-bit number is how the stream form writes a null time; it has to be caught
    // before the conversion to int.
    const QTime time =
        msecs == std::numeric_limits<quint32>::max() ? QTime() : QTime::fromMSecsSinceStartOfDay(int(msecs));
    switch (kind) {
    case Qt::LocalTime:
        return QVariant(QDateTime(date, time, Qt::LocalTime));
    case Qt::UTC:
        return QVariant(QDateTime(date, time, Qt::UTC));
    case Qt::OffsetFromUTC: {
        qint32 offset = 0;
        in >> offset;
        return QVariant(QDateTime(date, time, Qt::OffsetFromUTC, offset));
    }
    case Qt::TimeZone: {
        QString id;
        in >> id;
        // The marker takes the place of the zone id, and the real id follows it. All the parts are
        // read although only the offset is used: values carry no length, so an unread part would
        // be taken for the start of the next value.
        if (id == QLatin1String("OffsetFromUtc")) { // a zone of a fixed offset, with its names
            QString name, abbreviation, comment;
            qint32 offset = 0;
            qint32 country = 0;
            in >> id >> offset >> name >> abbreviation >> country >> comment;
            return QVariant(QDateTime(date, time, Qt::OffsetFromUTC, offset));
        }
        const QByteArray zone = id.toUtf8();
        if (IsListedZone(zone))
            return QVariant(QDateTime(date, time, QTimeZone(zone)));
        // Keeps date and time of day as they read on the clock; the moment they denote can differ
        // from the one saved.
        return QVariant(QDateTime(date, time, Qt::LocalTime)); // no zone, or one the system does not know
    }
    default:
        return Corrupt(in);
    }
}

// The version matters for dates and times alone; the other kinds have the same form in both
// versions.
QVariant ReadValue(QDataStream& in, quint32 version)
{
    quint8 tag = 0;
    in >> tag;
    switch (tag) {
    case TagNull:
        return {};
    case TagInteger: {
        qint64 i = 0;
        in >> i;
        return QVariant(qlonglong(i));
    }
    case TagFloat: {
        double d = 0;
        in >> d;
        return QVariant(d);
    }
    case TagText: {
        QString s;
        in >> s;
        return QVariant(s);
    }
    case TagBytes: {
        QByteArray b;
        in >> b;
        return QVariant(b);
    }
    case TagDateTime:
        return version == FirstPacketVersion ? ReadFirstFormDateTime(in) : ReadDateTime(in);
    default:
        return Corrupt(in);
    }
}

// The count goes first, so an empty list, such as the original values of an unchanged row, takes
// just four bytes.
void WriteValues(QDataStream& out, const TRowValues& values)
{
    out << quint32(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        WriteValue(out, values.at(i));
}

bool ReadValues(QDataStream& in, TRowValues& values, TRowValuesBuilder& builder, quint32 maxCount,
                quint32 version)
{
    quint32 n = 0;
    in >> n;
    // No row may hold more values than there are fields, which stops a damaged count before the
    // loop. Fewer are let through here, since a deleted row may have none; Validate later judges
    // the count against the row's status.
    if (in.status() != QDataStream::Ok || n > maxCount)
        return false;
    // One builder serves all the rows of a file, so what it holds from an earlier list has to go
    // first.
    builder.Clear();
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i)
        builder.Append(ReadValue(in, version));
    values = builder.Take();
    return in.status() == QDataStream::Ok;
}

// Being noreturn, it lets ToDateTime and Convert end in this call without a return value. Both
// texts go in through a single arg call, so a value that itself contains "%2" is quoted unchanged.
[[noreturn]] void RaiseConvert(const QVariant& value, const char* what)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), QLatin1String(what)));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

int TDataPacket::FieldIndex(QStringView name) const
{
    // Linear search that answers the first match; in a packet that passes Validate there is at
    // most one, as names differing only in letter case are refused there.
    for (int i = 0; i < Fields.size(); ++i)
        if (QStringView(Fields[i].Name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Raises at the first inconsistency and changes nothing. SaveToFile and LoadFromFile both run it,
// so a file that was saved obeys the same rules as one that loads.
void TDataPacket::Validate() const
{
    const qsizetype n = Fields.size();
    for (int i = 0; i < n; ++i) {
        if (Fields[i].Name.isEmpty())
            throw EDataSetError(QStringLiteral("Invalid data packet: field %1 has no name").arg(i + 1));
        for (int j = 0; j < i; ++j)
            if (Fields[j].Name.compare(Fields[i].Name, Qt::CaseInsensitive) == 0)
                throw EDataSetError(QStringLiteral("Duplicate field name '%1'").arg(Fields[i].Name));
    }
    for (int r = 0; r < Rows.size(); ++r) {
        const TPacketRow& row = Rows[r];
        // With 3 fields, an unmodified row needs 3 values, no originals and change order 0; an
        // inserted one 3 values, no originals and an order above 0; a modified one 3 and 3 and an
        // order above 0; a deleted one 0 or 3 values, 3 originals and an order above 0.
        const bool deleted = row.Status == TUpdateStatus::Deleted;
        const bool hasOriginal = row.Status == TUpdateStatus::Modified || deleted;
        const bool logged = row.Status != TUpdateStatus::Unmodified;
        const bool valuesOk =
            deleted ? (row.Values.isEmpty() || row.Values.size() == n) : row.Values.size() == n;
        const bool originalOk = hasOriginal ? row.OriginalValues.size() == n : row.OriginalValues.isEmpty();
        const bool orderOk = logged ? row.ChangeOrder > 0 : row.ChangeOrder == 0;
        if (!valuesOk || !originalOk || !orderOk || !IsStatus(quint8(row.Status)))
            throw EDataSetError(
                QStringLiteral("Invalid data packet: row %1 does not fit its fields").arg(r + 1));
    }
}

void TDataPacket::SaveToFile(const QString& fileName) const
{
    // Comes before the file is opened, so an inconsistent packet raises without touching the disk.
    Validate();
    SafeFiles::TSaveFile file(fileName);
    if (!file.Open())
        throw EDataSetError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.ErrorString()));
    // Access is limited to the owner before the first record is written.
    file.Device().setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDataStream out(&file.Device());
    // Pins how Qt encodes strings, byte arrays and numbers, whichever Qt runs the program;
    // LoadFromFile must set the same version. It is separate from PacketVersion, which numbers the
    // layout of the packet.
    out.setVersion(QDataStream::Qt_6_4);
    out << PacketMagic << PacketVersion;
    out << quint32(Fields.size());
    for (const TFieldDef& f : Fields)
        out << f.Name << quint8(f.DataType) << qint32(f.Size);
    out << quint32(Rows.size());
    for (const TPacketRow& row : Rows) {
        out << quint8(row.Status) << qint64(row.ChangeOrder);
        WriteValues(out, row.Values);
        WriteValues(out, row.OriginalValues);
    }
    // Commit runs only if every write succeeded, because the test stops at a bad stream status.
    if (out.status() != QDataStream::Ok || !file.Commit())
        throw EDataSetError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.ErrorString()));
}

TDataPacket TDataPacket::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDataSetError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    const auto bad = [&fileName]() {
        return EDataSetError(QStringLiteral("File \"%1\" is not a readable data packet").arg(fileName));
    };
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != PacketMagic || version < FirstPacketVersion ||
        version > PacketVersion)
        throw bad();

    TDataPacket packet;
    quint32 fieldCount = 0;
    in >> fieldCount;
    // Every field takes at least 9 bytes; a count beyond the file's size is damage, not a reason to allocate.
    if (in.status() != QDataStream::Ok || fieldCount > quint64(file.size()) / 9)
        throw bad();
    for (quint32 i = 0; i < fieldCount; ++i) {
        TFieldDef f;
        quint8 type = 0;
        qint32 size = 0;
        in >> f.Name >> type >> size;
        if (in.status() != QDataStream::Ok || !IsFieldType(type) || size < 0)
            throw bad();
        f.DataType = TFieldType(type);
        f.Size = size;
        packet.Fields.append(f);
    }
    quint32 rowCount = 0;
    in >> rowCount;
    // A row takes at least 17 bytes: 1 for the status, 8 for the change order and 4 for each of
    // two empty value lists. The check also keeps the reserve below in proportion to the file's
    // size.
    if (in.status() != QDataStream::Ok || rowCount > quint64(file.size()) / 17)
        throw bad();
    packet.Rows.reserve(int(rowCount));
    TRowValuesBuilder builder;
    for (quint32 r = 0; r < rowCount; ++r) {
        TPacketRow row;
        quint8 status = 0;
        qint64 order = 0;
        in >> status >> order;
        if (in.status() != QDataStream::Ok || !IsStatus(status))
            throw bad();
        row.Status = TUpdateStatus(status);
        // Taken as read; whether it suits the status is left to Validate at the end.
        row.ChangeOrder = order;
        if (!ReadValues(in, row.Values, builder, fieldCount, version) ||
            !ReadValues(in, row.OriginalValues, builder, fieldCount, version))
            throw bad();
        packet.Rows.append(std::move(row));
    }
    // Bytes left over after the last row mean that the counts don't describe this file, so it is
    // refused too.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw bad();
    // Validate's message would speak of a row or field; the caller gets the one that names the
    // file instead.
    try {
        packet.Validate();
    } catch (const EDataSetError&) {
        throw bad();
    }
    return packet;
}

// ---------------------------------------------------------------------------------------------------------

QString DataValues::DateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    // Texts hold local clock time, so other kinds are converted first: 10:00 UTC gives 12:00 on a
    // machine two hours ahead of UTC.
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    return SqlDateTimeText(local.date(), local.time());
}

// NULL and blank text give an invalid QDateTime, while text that doesn't parse and other types,
// numbers included, raise EConvertError.
QDateTime DataValues::ToDateTime(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // The first moment of that day, which is later than midnight where a clock change skips
        // midnight.
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return QDateTime();
        const QDateTime d = SqlDateTimeFromText(text);
        if (d.isValid())
            return d;
        break;
    }
    default:
        break;
    }
    RaiseConvert(value, "date and time");
}

// The rank that decides between values of different kinds: NULL, then numbers, then texts, then
// bytes. Dates fall under texts because they are compared by their text.
int DataValues::StorageClass(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (IsNumeric(v))
        return 1;
    if (v.typeId() == QMetaType::QByteArray)
        return 3;
    return 2;
}

int DataValues::Compare(const QVariant& a, const QVariant& b)
{
    const int ca = StorageClass(a), cb = StorageClass(b);
    // Across kinds the contents don't count: the number 9 comes before the text "1". Two NULLs are
    // equal.
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 0:
        return 0;
    case 1: {
        // Integers are compared as integers because a double can't tell large ones apart:
        // 9007199254740993 and 9007199254740992 would come out equal. If either side is a floating
        // point number, both are compared as doubles.
        if (IsIntegral(a) && IsIntegral(b)) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        break;
    }
    const auto text = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime ? DateTimeText(v.toDateTime()) : v.toString();
    };
    // Gives the same result as the last line but reads the strings in place, sparing two copies
    // per comparison. The cast is valid because IsText has confirmed the stored type and NULLs
    // were dealt with above.
    if (IsText(a) && IsText(b)) {
        const QString* x = static_cast<const QString*>(a.constData());
        const QString* y = static_cast<const QString*>(b.constData());
        return TextFold::Compare(*x, *y);
    }
    return TextFold::Compare(text(a), text(b));
}

// NULL stays NULL for every type. Blank text becomes NULL for integer, floating point and date
// fields, but is kept as it is in text fields and as its bytes in a Blob.
QVariant DataValues::Convert(const QVariant& value, TFieldType type)
{
    if (value.isNull())
        return {};
    const bool emptyText = IsText(value) && value.toString().trimmed().isEmpty();
    switch (type) {
    case TFieldType::Integer:
    case TFieldType::SmallInt: {
        if (emptyText)
            return {};
        bool ok = false;
        qlonglong i = 0;
        if (IsIntegral(value)) {
            i = value.toLongLong(&ok);
        } else if (IsNumeric(value)) {
            // A floating point number is rounded, so 7.6 becomes 8, whereas the text "7.6" is not
            // an integer and raises.
            const double d = value.toDouble();
            // The limits lie just inside the 64-bit range, which ends near 9.22e18. NaN fails both
            // comparisons and so raises as well.
            ok = d >= -9.2e18 && d <= 9.2e18;
            i = qRound64(d);
        } else if (IsText(value)) {
            i = value.toString().trimmed().toLongLong(&ok);
        }
        if (!ok)
            RaiseConvert(value, "integer");
        return QVariant(i);
    }
    case TFieldType::Float: {
        if (emptyText)
            return {};
        bool ok = false;
        double d = 0;
        // Text is read by the rules of the C locale, with a point as decimal separator, so the
        // result doesn't depend on the user's regional settings.
        if (IsNumeric(value))
            d = value.toDouble(&ok);
        else if (IsText(value))
            d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            RaiseConvert(value, "floating point");
        return QVariant(d);
    }
    case TFieldType::String:
    case TFieldType::Memo:
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(DateTimeText(value.toDateTime()));
        // Bytes are taken as UTF-8, the counterpart of the Blob case, which stores text as UTF-8.
        if (value.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(value.toByteArray()));
        if (!value.canConvert<QString>())
            RaiseConvert(value, "text");
        return QVariant(value.toString());
    case TFieldType::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        if (IsText(value))
            return QVariant(value.toString().toUtf8());
        // Never returns, so control doesn't run on into the DateTime case.
        RaiseConvert(value, "binary");
    case TFieldType::DateTime: {
        if (emptyText)
            return {};
        // The detour through QDateTime brings every accepted form to one spelling: the same moment
        // given in UTC or in local time ends as the same text.
        const QDateTime d = ToDateTime(value);
        return d.isValid() ? QVariant(DateTimeText(d)) : QVariant();
    }
    }
    RaiseConvert(value, "field");
}
