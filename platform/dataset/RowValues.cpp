/*
 * Packs a row of QVariants into one reference-counted memory block and reads them back. The
 * builder collects each value's kind, its bytes and the offset where they end; Take copies these
 * into a block laid out as header, kinds, ends and data, and leaves the builder empty for the next
 * row. Copies of a row share its block, so replace, append and removeLast build a new one rather
 * than write to it. A value without a compact form stays a QVariant on the heap with its pointer
 * as the data, owned by the builder until Take hands it to the block.
 */
#include "dataset/RowValues.h"

#include <QString>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

// fetch_sub returns the count before the subtraction, so 1 means that this was the last reference.
// The acquire-release order makes other threads' use of the block finish before it is freed.
void TRowValues::Block::Release(Block* block) noexcept
{
    if (!block || block->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The heap QVariants go first, since finding them needs the kinds and pointers held in the
    // block.
    if (block->HasOthers)
        for (qsizetype i = 0; i < qsizetype(block->Count); ++i)
            if (block->Kind(i) == TValueKind::Other)
                delete block->Other(i);
    block->~Block();
    ::operator delete(block);
}

namespace {
// A QString in UTF-8; false when it holds a lone surrogate, which UTF-8 cannot carry.
template <class Bytes> bool AppendUtf8(Bytes& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const qsizetype start = out.size();
    // Three bytes per UTF-16 unit is the most ever needed: a surrogate pair takes two units and
    // gives only four bytes. The surplus is cut off at the end.
    out.resize(start + text.size() * 3);
    char* put = out.data() + start;
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            *put++ = char(u);
        } else if (u < 0x800) {
            *put++ = char(0xC0 | (u >> 6));
            *put++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *put++ = char(0xE0 | (u >> 12));
            *put++ = char(0x80 | ((u >> 6) & 0x3F));
            *put++ = char(0x80 | (u & 0x3F));
        } else if (u <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
            // as four bytes.
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *put++ = char(0xF0 | (cp >> 18));
            *put++ = char(0x80 | ((cp >> 12) & 0x3F));
            *put++ = char(0x80 | ((cp >> 6) & 0x3F));
            *put++ = char(0x80 | (cp & 0x3F));
        } else {
            // Takes back what was written so far, so that the caller can store the value in
            // another way.
            out.resize(start);
            return false;
        }
    }
    out.resize(put - out.data());
    return true;
}

bool IsPlainCompare(TValueKind k)
{
    // Kinds whose bytes are equal exactly when their values are.
    return k != TValueKind::Float && k != TValueKind::Other;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

TRowValues::TRowValues(const QVariantList& values)
{
    TRowValuesBuilder builder;
    for (const QVariant& v : values)
        builder.Append(v);
    *this = builder.Take();
}

TRowValues::TRowValues(std::initializer_list<QVariant> values)
{
    TRowValuesBuilder builder;
    for (const QVariant& v : values)
        builder.Append(v);
    *this = builder.Take();
}

TRowValues::TRowValues(const TRowValues& other) noexcept : FBlock(other.FBlock)
{
    // Relaxed order is enough, because the row being copied already keeps the block alive.
    if (FBlock)
        FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
}

TRowValues& TRowValues::operator=(const TRowValues& other) noexcept
{
    // Takes the new reference before dropping the old one, so assigning a row to itself, or to one
    // that shares its block, cannot free the block in between.
    if (other.FBlock)
        other.FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
    Block::Release(FBlock);
    FBlock = other.FBlock;
    return *this;
}

TRowValues& TRowValues::operator=(TRowValues&& other) noexcept
{
    // Without this test, moving a row onto itself would release its block and then leave it empty.
    if (this != &other) {
        Block::Release(FBlock);
        FBlock = other.FBlock;
        other.FBlock = nullptr;
    }
    return *this;
}

TRowValues::~TRowValues()
{
    Block::Release(FBlock);
}

const QVariant& TRowValues::OtherAt(qsizetype i) const noexcept
{
    // A static null QVariant gives the returned reference something lasting to point to when the
    // value is of another kind.
    static const QVariant none;
    return KindAt(i) == TValueKind::Other ? *FBlock->Other(i) : none;
}

// Rebuilds the QVariant with the type it was given: Int comes back as int and Integer as
// qlonglong, and the null kinds as a null QString or QByteArray rather than a plain NULL.
const QVariant TRowValues::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    switch (KindAt(i)) {
    case TValueKind::Null:
        return QVariant();
    case TValueKind::Integer:
        return QVariant(qlonglong(IntegerAt(i)));
    case TValueKind::Int:
        return QVariant(int(IntegerAt(i)));
    case TValueKind::Float:
        return QVariant(FloatAt(i));
    case TValueKind::Text: {
        const QByteArrayView bytes = BytesAt(i);
        return QVariant(QString::fromUtf8(bytes.data(), bytes.size()));
    }
    case TValueKind::NullText:
        return QVariant(QString());
    case TValueKind::Bytes: {
        const QByteArrayView bytes = BytesAt(i);
        return QVariant(QByteArray(bytes.data(), bytes.size()));
    }
    case TValueKind::NullBytes:
        return QVariant(QByteArray());
    case TValueKind::Other:
        return OtherAt(i);
    }
    return QVariant();
}

QVariant TRowValues::value(qsizetype i, const QVariant& fallback) const
{
    return (i >= 0 && i < size()) ? QVariant(at(i)) : fallback;
}

QVariantList TRowValues::toList() const
{
    QVariantList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

// Copies the whole row into a new block, so its cost grows with the row; rows that share the old
// block keep their values.
void TRowValues::replace(qsizetype i, const QVariant& value)
{
    Q_ASSERT(i >= 0 && i < size());
    TRowValuesBuilder builder;
    for (qsizetype j = 0; j < size(); ++j) {
        if (j == i)
            builder.Append(value);
        else
            builder.AppendFrom(*this, j);
    }
    *this = builder.Take();
}

void TRowValues::append(const QVariant& value)
{
    TRowValuesBuilder builder;
    for (qsizetype j = 0; j < size(); ++j)
        builder.AppendFrom(*this, j);
    builder.Append(value);
    *this = builder.Take();
}

void TRowValues::removeLast()
{
    Q_ASSERT(!isEmpty());
    TRowValuesBuilder builder;
    // Writing j + 1 < size() rather than subtracting from the size lets an empty row simply stay
    // empty where the assertion is compiled out.
    for (qsizetype j = 0; j + 1 < size(); ++j)
        builder.AppendFrom(*this, j);
    *this = builder.Take();
}

void TRowValues::clear() noexcept
{
    Block::Release(FBlock);
    FBlock = nullptr;
}

bool operator==(const TRowValues& a, const TRowValues& b)
{
    // Covers two copies of one row and two empty rows, which have no block.
    if (a.FBlock == b.FBlock)
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TValueKind ka = a.KindAt(i), kb = b.KindAt(i);
        // Integers can be compared as bytes because each value has just one shortest form. Floats
        // cannot: 0.0 and -0.0 are equal but differ in bytes. They and values of different kinds
        // are compared as QVariants.
        if (ka == kb && IsPlainCompare(ka)) {
            const quint32 beginA = a.FBlock->Begin(i), beginB = b.FBlock->Begin(i);
            const quint32 lengthA = a.FBlock->End(i) - beginA, lengthB = b.FBlock->End(i) - beginB;
            if (lengthA != lengthB ||
                std::memcmp(a.FBlock->Data() + beginA, b.FBlock->Data() + beginB, lengthA) != 0)
                return false;
        } else if (a.at(i) != b.at(i)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

TRowValuesBuilder::~TRowValuesBuilder()
{
    Clear();
}

// Deletes the heap QVariants, so it is for values that no block has taken over; Take empties
// FOthers itself once a block owns them.
void TRowValuesBuilder::Clear()
{
    for (QVariant* other : FOthers)
        delete other;
    FOthers.clear();
    FKinds.clear();
    FEnds.clear();
    FData.clear();
}

void TRowValuesBuilder::Put(TValueKind kind, const void* data, size_t length)
{
    // Ends are kept in 32 bits, so the total is checked before the bytes are added; a larger one
    // would wrap and point into the wrong value.
    if (size_t(FData.size()) + length > 0xFFFFFFFFu)
        throw std::length_error("a row's values take more than 4 GiB");
    if (length > 0)
        FData.append(static_cast<const char*>(data), qsizetype(length));
    FKinds.push_back(quint8(kind));
    FEnds.push_back(quint32(FData.size()));
}

void TRowValuesBuilder::PutInteger(TValueKind kind, qint64 value)
{
    // The fewest bytes (little-endian) whose sign extension gives the value; none for 0.
    int length = 0;
    // With n bytes the range is -2^(8n-1) to 2^(8n-1) - 1. So -128 takes one byte (80), while 200
    // exceeds 127 and takes two (C8 00), as C8 alone would read back as -56.
    if (value != 0) {
        length = 8;
        for (int n = 1; n < 8; ++n) {
            const qint64 limit = qint64(1) << (8 * n - 1);
            if (value >= -limit && value < limit) {
                length = n;
                break;
            }
        }
    }
    char bytes[8];
    for (int k = 0; k < length; ++k)
        bytes[k] = char(quint64(value) >> (8 * k));
    Put(kind, bytes, size_t(length));
}

void TRowValuesBuilder::AppendNull()
{
    Put(TValueKind::Null, nullptr, 0);
}

void TRowValuesBuilder::AppendInteger(qint64 value)
{
    PutInteger(TValueKind::Integer, value);
}

void TRowValuesBuilder::AppendFloat(double value)
{
    Put(TValueKind::Float, &value, sizeof value);
}

void TRowValuesBuilder::AppendText(const char* utf8, qsizetype length)
{
    // A null pointer, not a length of 0, marks the null text; an empty text with a valid pointer
    // stays Text.
    if (utf8)
        Put(TValueKind::Text, utf8, size_t(length));
    else
        Put(TValueKind::NullText, nullptr, 0);
}

void TRowValuesBuilder::AppendBytes(const char* data, qsizetype length)
{
    if (data)
        Put(TValueKind::Bytes, data, size_t(length));
    else
        Put(TValueKind::NullBytes, nullptr, 0);
}

void TRowValuesBuilder::Append(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (!type.isValid()) {
        AppendNull();
        return;
    }
    if (!value.isNull()) { // a null of some type stays as it is, below
        switch (type.id()) {
        case QMetaType::LongLong:
            PutInteger(TValueKind::Integer, *static_cast<const qlonglong*>(value.constData()));
            return;
        case QMetaType::Int:
            PutInteger(TValueKind::Int, *static_cast<const int*>(value.constData()));
            return;
        case QMetaType::Double:
            AppendFloat(*static_cast<const double*>(value.constData()));
            return;
        case QMetaType::QString: {
            const QString& text = *static_cast<const QString*>(value.constData());
            // In Qt 6 a QVariant holding a null QString is not null itself, so it gets here and
            // needs its own kind.
            if (text.isNull()) {
                Put(TValueKind::NullText, nullptr, 0);
                return;
            }
            // Encodes straight into FData, without a temporary copy, so the size check and the
            // entries for kind and end that Put would make are done here.
            if (AppendUtf8(FData, text)) {
                if (size_t(FData.size()) > 0xFFFFFFFFu)
                    throw std::length_error("a row's values take more than 4 GiB");
                FKinds.push_back(quint8(TValueKind::Text));
                FEnds.push_back(quint32(FData.size()));
                return;
            }
            break; // a lone surrogate: kept as the QVariant
        }
        case QMetaType::QByteArray: {
            const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
            AppendBytes(bytes.isNull() ? nullptr : bytes.constData(), bytes.size());
            return;
        }
        default:
            break;
        }
    }
    // Reached by types without a kind of their own, typed nulls and texts with a lone surrogate.
    // FOthers holds the pointer so that Clear can delete the copy if the row is never taken.
    FOthers.push_back(new QVariant(value));
    QVariant* other = FOthers.back();
    Put(TValueKind::Other, &other, sizeof other);
}

void TRowValuesBuilder::AppendFrom(const TRowValues& row, qsizetype i)
{
    const TValueKind kind = row.KindAt(i);
    // Goes through Append to make a new QVariant, because copying the pointer bytes would give two
    // blocks the same object to delete.
    if (kind == TValueKind::Other) {
        Append(row.OtherAt(i));
        return;
    }
    if (i < 0 || i >= row.size()) {
        AppendNull();
        return;
    }
    // The other kinds are copied as raw bytes, with no decoding or encoding again.
    const quint32 begin = row.FBlock->Begin(i);
    Put(kind, row.FBlock->Data() + begin, row.FBlock->End(i) - begin);
}

TRowValues TRowValuesBuilder::Take()
{
    const size_t count = size_t(FKinds.size());
    // An empty row has no block at all, so it costs no allocation.
    if (count == 0) {
        Clear();
        return TRowValues();
    }
    // Ends take two bytes each while the data fits in 65535 bytes, else four. Three values with 10
    // bytes of data need 3 + 6 + 10 bytes after the header; with 70000 bytes, 3 + 12 + 70000.
    const bool wide = FData.size() > 0xFFFF;
    const size_t size = sizeof(TRowValues::Block) + count + (wide ? 4 : 2) * count + size_t(FData.size());
    auto* block = new (::operator new(size)) TRowValues::Block(quint32(count), wide, !FOthers.empty());
    std::memcpy(block->Kinds(), FKinds.data(), count);
    char* ends = block->Ends();
    for (size_t i = 0; i < count; ++i) {
        // Copied with memcpy because the ends follow the one-byte kinds without padding and may
        // lie at an odd address.
        if (wide) {
            std::memcpy(ends + 4 * i, &FEnds[qsizetype(i)], 4);
        } else {
            const quint16 end = quint16(FEnds[qsizetype(i)]);
            std::memcpy(ends + 2 * i, &end, 2);
        }
    }
    if (!FData.isEmpty())
        std::memcpy(block->Data(), FData.data(), size_t(FData.size()));
    FOthers.clear(); // the block owns them now
    FKinds.clear();
    FEnds.clear();
    FData.clear();
    return TRowValues(block);
}
