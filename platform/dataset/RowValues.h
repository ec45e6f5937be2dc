#pragma once

#include <QByteArrayView>
#include <QList>
#include <QTypeInfo>
#include <QVarLengthArray>
#include <QVariant>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <vector>

// The kind of one value of a TRowValues.
enum class TValueKind : quint8
{
    Null = 0,     // an invalid QVariant: NULL
    Integer = 1,  // qlonglong, in as few bytes as it needs
    Int = 2,      // int (QMetaType::Int), the same way
    Float = 3,    // double
    Text = 4,     // QString, in UTF-8
    NullText = 5, // a null QString
    Bytes = 6,    // QByteArray
    NullBytes = 7,
    Other = 8 // any other type, kept as the QVariant it is
};

// The values of one row, held compactly: one block per row with each value's kind and bytes
// (integers in as few bytes as they need, texts in UTF-8 as the database keeps them), shared by
// copies until one of them changes. It reads like the QVariantList it replaces: each value comes back
// exactly as it was given (the same type and value). Values are read, never changed in place: a
// change goes through replace, append or removeLast.
class TRowValues final
{
public:
    TRowValues() noexcept = default;
    TRowValues(const QVariantList& values); // implicit: a QVariantList converts
    TRowValues(std::initializer_list<QVariant> values);
    TRowValues(const TRowValues& other) noexcept;
    TRowValues(TRowValues&& other) noexcept : FBlock(other.FBlock) { other.FBlock = nullptr; }
    TRowValues& operator=(const TRowValues& other) noexcept;
    TRowValues& operator=(TRowValues&& other) noexcept;
    ~TRowValues();

    qsizetype size() const noexcept;
    qsizetype count() const noexcept { return size(); }
    bool isEmpty() const noexcept { return size() == 0; }
    // The value at i (0 <= i < size()); const, so that an assignment to it does not compile.
    const QVariant at(qsizetype i) const;
    const QVariant operator[](qsizetype i) const { return at(i); }
    // The value at i, or fallback when i is out of range.
    QVariant value(qsizetype i, const QVariant& fallback = QVariant()) const;
    const QVariant first() const { return at(0); }
    const QVariant last() const { return at(size() - 1); }
    QVariantList toList() const;

    void replace(qsizetype i, const QVariant& value);
    void append(const QVariant& value);
    void removeLast();
    void clear() noexcept;

    // Reading without a QVariant. Out of range, a value reads as Null.
    TValueKind KindAt(qsizetype i) const noexcept;
    // The integer of an Integer or Int value.
    qint64 IntegerAt(qsizetype i) const noexcept;
    // The double of a Float value.
    double FloatAt(qsizetype i) const noexcept;
    // The UTF-8 of a Text value, the bytes of a Bytes value; empty for the others.
    QByteArrayView BytesAt(qsizetype i) const noexcept;
    // The QVariant of an Other value.
    const QVariant& OtherAt(qsizetype i) const noexcept;

    class const_iterator
    {
    public:
        using value_type = QVariant;
        using difference_type = qsizetype;
        const_iterator(const TRowValues* values, qsizetype i) : FValues(values), FI(i) {}
        QVariant operator*() const { return FValues->at(FI); }
        const_iterator& operator++()
        {
            ++FI;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return FI == other.FI; }

    private:
        const TRowValues* FValues;
        qsizetype FI;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Equal when the values are, as QVariantList compares its values.
    friend bool operator==(const TRowValues& a, const TRowValues& b);

private:
    friend class TRowValuesBuilder;
    struct Block; // below
    explicit TRowValues(Block* block) noexcept : FBlock(block) {}

    Block* FBlock = nullptr;
};

Q_DECLARE_TYPEINFO(TRowValues, Q_RELOCATABLE_TYPE);

// A row's block: this header, one kind byte per value, the end of each value's bytes (16-bit while
// the values take at most 64 KiB, else 32-bit), then the values' bytes. Everything after the header
// is read with memcpy: nothing there is aligned. Declared here so that reading a value inlines.
struct TRowValues::Block
{
    std::atomic<int> Refs{1};
    quint32 Count : 30;
    quint32 Wide : 1;      // 32-bit ends
    quint32 HasOthers : 1; // some value is an Other: its QVariant is owned by the block

    Block(quint32 count, bool wide, bool others) : Count(count), Wide(wide), HasOthers(others) {}

    const quint8* Kinds() const { return reinterpret_cast<const quint8*>(this + 1); }
    quint8* Kinds() { return reinterpret_cast<quint8*>(this + 1); }
    const char* Ends() const { return reinterpret_cast<const char*>(Kinds() + Count); }
    char* Ends() { return reinterpret_cast<char*>(Kinds() + Count); }
    const char* Data() const { return Ends() + (Wide ? 4 : 2) * size_t(Count); }
    char* Data() { return Ends() + (Wide ? 4 : 2) * size_t(Count); }

    quint32 End(qsizetype i) const
    {
        if (Wide) {
            quint32 end;
            std::memcpy(&end, Ends() + 4 * i, 4);
            return end;
        }
        quint16 end;
        std::memcpy(&end, Ends() + 2 * i, 2);
        return end;
    }
    quint32 Begin(qsizetype i) const { return i == 0 ? 0 : End(i - 1); }
    TValueKind Kind(qsizetype i) const { return TValueKind(Kinds()[i]); }
    QVariant* Other(qsizetype i) const
    {
        QVariant* other;
        std::memcpy(&other, Data() + Begin(i), sizeof other);
        return other;
    }

    static void Release(Block* block) noexcept;
};

inline qsizetype TRowValues::size() const noexcept
{
    return FBlock ? qsizetype(FBlock->Count) : 0;
}

inline TValueKind TRowValues::KindAt(qsizetype i) const noexcept
{
    return (i >= 0 && i < size()) ? FBlock->Kind(i) : TValueKind::Null;
}

inline qint64 TRowValues::IntegerAt(qsizetype i) const noexcept
{
    const TValueKind k = KindAt(i);
    if (k != TValueKind::Integer && k != TValueKind::Int)
        return 0;
    const quint32 begin = FBlock->Begin(i);
    const quint32 length = FBlock->End(i) - begin;
    if (length == 0)
        return 0;
    // Little-endian, in as few bytes as the value needs: sign-extended.
    const char* p = FBlock->Data() + begin;
    quint64 bits = 0;
    for (quint32 b = 0; b < length; ++b)
        bits |= quint64(static_cast<unsigned char>(p[b])) << (8 * b);
    const int unused = 64 - 8 * int(length);
    return unused == 0 ? qint64(bits) : qint64(bits << unused) >> unused;
}

inline double TRowValues::FloatAt(qsizetype i) const noexcept
{
    if (KindAt(i) != TValueKind::Float)
        return 0;
    double d;
    std::memcpy(&d, FBlock->Data() + FBlock->Begin(i), sizeof d);
    return d;
}

inline QByteArrayView TRowValues::BytesAt(qsizetype i) const noexcept
{
    const TValueKind k = KindAt(i);
    if (k != TValueKind::Text && k != TValueKind::Bytes)
        return {};
    const quint32 begin = FBlock->Begin(i);
    return QByteArrayView(FBlock->Data() + begin, qsizetype(FBlock->End(i) - begin));
}

// Builds rows value by value, reusing its buffers from row to row: the way to make many rows fast.
class TRowValuesBuilder final
{
public:
    TRowValuesBuilder() = default;
    ~TRowValuesBuilder();
    TRowValuesBuilder(const TRowValuesBuilder&) = delete;
    TRowValuesBuilder& operator=(const TRowValuesBuilder&) = delete;

    void AppendNull();
    void AppendInteger(qint64 value);
    void AppendFloat(double value);
    // A text given in UTF-8 (nullptr: a null QString) and bytes (nullptr: a null QByteArray).
    void AppendText(const char* utf8, qsizetype length);
    void AppendBytes(const char* data, qsizetype length);
    void Append(const QVariant& value);
    void AppendFrom(const TRowValues& row, qsizetype i); // a value of another row, as it is held

    qsizetype Count() const noexcept { return qsizetype(FKinds.size()); }
    // The row of the values appended since the last Take; the builder starts a new row.
    TRowValues Take();
    void Clear();

private:
    void Put(TValueKind kind, const void* data, size_t length);
    void PutInteger(TValueKind kind, qint64 value);

    // Inline room for a usual row, so that building one takes no allocation besides its block.
    QVarLengthArray<quint8, 32> FKinds;
    QVarLengthArray<quint32, 32> FEnds;
    QVarLengthArray<char, 512> FData;
    std::vector<QVariant*> FOthers; // owned until Take
};
