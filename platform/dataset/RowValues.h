#pragma once

#include <QByteArrayView>
#include <QList>
#include <QTypeInfo>
#include <QVariant>

#include <initializer_list>
#include <string>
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
    struct Block;
    explicit TRowValues(Block* block) noexcept : FBlock(block) {}

    Block* FBlock = nullptr;
};

Q_DECLARE_TYPEINFO(TRowValues, Q_RELOCATABLE_TYPE);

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

    std::vector<quint8> FKinds;
    std::vector<quint32> FEnds;
    std::string FData;
    std::vector<QVariant*> FOthers; // owned until Take
};
