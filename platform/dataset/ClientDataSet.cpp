/*
 * Keeps records in memory together with a log of their changes, and lets several record sets
 * browse and edit the same records through cursors of their own. The shared Store owns the
 * records, the log and the sorted orders; a cursor holds a position, a view (FLow up to FHigh
 * within one order) and, while editing, a buffer of values. Reads pass through EnsureView, which
 * finds the view and the current record again when the store has moved on. Post carries a changed
 * buffer into the store, logs it, corrects the built orders and tells the cursors. Code that
 * changes records must raise Version, and code that replaces them Epoch too, because cursors keep
 * plain record pointers.
 */
#include "dataset/ClientDataSet.h"

#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"
#include "db/TextFold.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>

// A record of the shared store. Seq grows along the record order (with room between neighbours for
// inserted records); its address stays the same while the store holds the same load of data, so cursors
// keep pointers to their records. A record taken out of the store (an inserted record deleted again, a
// deletion merged) stays, emptied and Gone, until the next load. What the change log holds of a record
// (its original values and change order) is kept in the store's Log, for the records that changed.
struct TClientDataSet::Record
{
    TRowValues Values; // empty for a deleted record
    qint64 Seq = 0;
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    bool Gone = false;

    // Decides what an order holds: a deleted record stays in the store's Order for the log's sake,
    // but is left out of each Index.
    bool Live() const { return !Gone && Status != TUpdateStatus::Deleted; }
};

// One order of the live records: by the values of its fields (as DataValues::Compare orders them),
// ties (and an order without fields) by Seq. Each entry keeps the first eight bytes of its record's
// key with it: the values of the fields encoded so that bytewise order is the order of the values
// (texts folded). Most comparisons end there; the others compare the records' values, so no key is
// kept whole (only while an order led by a text field is sorted, that field's keys are made once).
struct TClientDataSet::Index
{
    struct Entry
    {
        // Not owned: it points into the store's Records, so the entries have to be dropped before
        // those are cleared.
        Record* R;
        // Must match what PrefixOf gives for the record's present values, since a comparison looks
        // here first and may go no further.
        quint64 Prefix;
    };

    // Positions in the store's field definitions, the leading field first; empty means the plain
    // record order.
    QList<int> Fields;
    std::vector<Entry> Entries;
    // While false the entries mean nothing: changes to records pass this order by, and EnsureView
    // builds it before use.
    bool Built = false;

    // The order of a record's values against the entry's: <0, 0, >0; ties by Seq.
    int CompareEntry(const Entry& e, quint64 prefix, const TRowValues& values, qint64 seq) const;
    // The position of the first entry not before (values, seq); self's entry, if given, counts as
    // placed by values (it is, while its record's values change).
    qsizetype LowerBound(const TRowValues& values, qint64 seq, const Record* self = nullptr) const;
    // The entry's leading fields against the probe's values, one per leading field.
    int CompareProbe(const Entry& e, const Probe& probe) const;
    void Insert(Record* r);
    void Erase(Record* r, const TRowValues& values); // values: those r is placed by
};

// The records and change log shared by a record set and its clones.
struct TClientDataSet::Store
{
    QList<TFieldDef> Fields;
    // A deque because adding at its end leaves the other records where they are; a vector would
    // move them when it grows and break the Record pointers held by cursors, orders and the log.
    std::deque<Record> Records; // every record of this load, in the order they came
    std::vector<Record*> Order; // the record order: every record not Gone, deleted ones too, by Seq
    // The number the next logged change receives. SetData starts it one past the highest number in
    // the packet, so new changes sort after the loaded ones.
    qint64 NextChange = 1;
    quint64 Version = 1;          // raised by every change of the records
    quint64 StructureVersion = 1; // raised when the field definitions change
    quint64 Epoch = 1;            // raised when the records are replaced: record pointers go stale
    // Not owned: Attach adds a cursor and Detach, which the destructor calls too, takes it out
    // again.
    std::vector<TClientDataSet*> Cursors;
    // Weak, so that an order lives just as long as some cursor uses it; Acquire clears away the
    // ended ones.
    std::vector<std::weak_ptr<Index>> Indexes;

    // The change log's part of each record that is not Unmodified.
    struct Logged
    {
        TRowValues Original; // a Modified or Deleted record's values as loaded
        qint64 ChangeOrder = 0;
    };
    // Keyed by the record's address. An entry has to go when its record becomes Unmodified again,
    // or a stale original would stay behind.
    std::unordered_map<const Record*, Logged> Log;

    // An Unmodified record is answered without a lookup, since it has no log entry; a changed one
    // without an entry is given no original values and change order 0.
    TPacketRow RowOf(const Record* r) const
    {
        if (r->Status == TUpdateStatus::Unmodified)
            return {r->Values, r->Status, {}, 0};
        const auto it = Log.find(r);
        return it == Log.end()
                   ? TPacketRow{r->Values, r->Status, {}, 0}
                   : TPacketRow{r->Values, r->Status, it->second.Original, it->second.ChangeOrder};
    }
    qint64 ChangeOrderOf(const Record* r) const
    {
        const auto it = Log.find(r);
        return it == Log.end() ? 0 : it->second.ChangeOrder;
    }
    // Logs the first change of an Unmodified record: its values as they are, and the next change order.
    void LogFirstChange(Record* r, TUpdateStatus status)
    {
        // Keeps the values before the caller replaces or clears them. A record already changed
        // must not come here again, or its loaded values would be overwritten by edited ones.
        Log[r] = {r->Values, NextChange++};
        r->Status = status;
    }
    void Forget(Record* r) // the record leaves the store
    {
        // Just empties the record: taking it out of Order and of the built orders is up to the
        // caller. Its slot in Records stays, so a cursor still pointing at it reads Gone instead
        // of freed memory.
        Log.erase(r);
        r->Values.clear();
        r->Status = TUpdateStatus::Unmodified;
        r->Gone = true;
    }

    // Compares addresses and looks into nothing, so it may be asked about a cursor that has been
    // destroyed in the meantime.
    bool HasCursor(const TClientDataSet* c) const
    {
        return std::find(Cursors.begin(), Cursors.end(), c) != Cursors.end();
    }

    std::shared_ptr<Index> Acquire(const QList<int>& fields);
    void Build(Index& index) const;
    template <class Fn> void ForEachBuiltIndex(Fn fn);
    void AddToIndexes(Record* r);
    void RemoveFromIndexes(Record* r);
    void UpdateInIndexes(Record* r, const TRowValues& oldValues);
    void DropIndexes(); // every order is built again when next used
    qsizetype OrderPosition(const Record* r) const;
    qint64 SeqBefore(const Record* next);
    void Renumber();
    void TakeOut(TUpdateStatus status); // the records of that status leave the store
};

// Values to seek in an order, one per leading field of the index, with the first bytes of their key:
// an entry whose first bytes differ there is placed by them alone.
struct TClientDataSet::Probe
{
    // Value k belongs to the order's field Fields[k], so the position here is not a field number
    // of the record.
    TRowValues Values;
    quint64 Prefix = 0;
    quint64 Mask = 0; // the bytes of Prefix that the values' key fills
};

// The part of an order a cursor shows.
struct TClientDataSet::Bounds
{
    // Positions in the order's entries, Low included and High not; equal values mean an empty
    // view, which is also what a default Bounds says.
    qsizetype Low = 0;
    qsizetype High = 0;
};

namespace {
// The room between neighbours. Twenty records can go in one after another just before the same
// record, each halving the gap from 1048576 down to 1; the next one makes SeqBefore renumber.
constexpr qint64 SeqStep = qint64(1) << 20;

// Blank names are dropped and the others trimmed: "Name; ;Id " gives Name and Id, and an empty
// text gives no names, which as an index means the record order.
QStringList SplitNames(const QString& names)
{
    QStringList out;
    const QStringList parts = names.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

[[noreturn]] void RaiseFieldNotFound(QStringView name)
{
    throw EDataSetError(QStringLiteral("Field '%1' not found").arg(name));
}

bool IsTextType(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::Memo;
}

// Bytes 0 and 1 of an encoded text or byte array are escaped (0 -> 1 1, 1 -> 1 2), so that the
// terminating 0 sorts before any content.
void Escape(QByteArray& key, qsizetype from)
{
    // Only the part from this position on is looked at, as the key may already hold the parts of
    // earlier fields. Most content has neither byte, and then nothing is copied.
    const size_t length = size_t(key.size() - from);
    if (!std::memchr(key.constData() + from, 0, length) && !std::memchr(key.constData() + from, 1, length))
        return;
    const QByteArray content = key.mid(from);
    key.truncate(from);
    for (char c : content) {
        // The order survives the escaping: 0 becomes 1 1, 1 becomes 1 2 and 2 stays 2, which still
        // ascend bytewise, while a bare 0 is left to mean the end.
        if (static_cast<unsigned char>(c) <= 1) {
            key.append('\x01');
            key.append(char(c + 1));
        } else {
            key.append(c);
        }
    }
}

// A number's key bytes: order-preserving bits of its double (whole numbers beyond 2^53 by their
// nearest double), most significant first.
quint64 NumberBits(double d)
{
    if (d == 0)
        d = 0; // -0 equals 0
    const quint64 bits = std::bit_cast<quint64>(d);
    // Positive numbers get the top bit and so rise above the negative ones; negative ones are
    // inverted, so that the larger magnitude comes first. -2 starts with 3F FF, -1 with 40 0F and
    // 1 with BF F0.
    return (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
}

// The value's part of a key; bytewise order of the parts is the order of DataValues::Compare: the storage
// class first, numbers as order-preserving doubles, texts by their fold.
void AppendValueKey(QByteArray& key, const QVariant& v)
{
    // The first byte ranks the classes: NULL, numbers, texts, then byte arrays. PrefixOf writes
    // the same bytes by itself, so a change here must be made there as well.
    switch (DataValues::StorageClass(v)) {
    case 0:
        key.append('\x01');
        return;
    case 1: {
        const int type = v.typeId();
        const quint64 bits = NumberBits(
            (type == QMetaType::Double || type == QMetaType::Float) ? v.toDouble() : double(v.toLongLong()));
        // A number always takes nine bytes, so it needs neither escaping nor an ending 0 before
        // the next field's part.
        char bytes[9];
        bytes[0] = '\x02';
        for (int i = 0; i < 8; ++i)
            bytes[1 + i] = char(bits >> (56 - 8 * i));
        key.append(bytes, 9);
        return;
    }
    case 3: {
        key.append('\x05');
        const qsizetype from = key.size();
        key.append(v.toByteArray());
        Escape(key, from);
        key.append('\x00');
        return;
    }
    default: {
        key.append('\x04');
        const qsizetype from = key.size();
        // Date and time values are keyed by their text, the same form in which SetFieldValue and
        // NormaliseDates keep them.
        if (v.typeId() == QMetaType::QString)
            TextFold::AppendKey(key, *static_cast<const QString*>(v.constData()));
        else if (v.typeId() == QMetaType::QDateTime)
            TextFold::AppendKey(key, DataValues::DateTimeText(v.toDateTime()));
        else
            TextFold::AppendKey(key, v.toString());
        Escape(key, from);
        key.append('\x00');
        return;
    }
    }
}

// The storage class of a kind of value (DataValues::StorageClass); -1 for a value of another type,
// which is compared as its QVariant.
int ClassOf(TValueKind kind)
{
    // NullText and NullBytes count as text and bytes here, so they sort after the numbers and not
    // together with Null.
    switch (kind) {
    case TValueKind::Null:
        return 0;
    case TValueKind::Integer:
    case TValueKind::Int:
    case TValueKind::Float:
        return 1;
    case TValueKind::Text:
    case TValueKind::NullText:
        return 2;
    case TValueKind::Bytes:
    case TValueKind::NullBytes:
        return 3;
    case TValueKind::Other:
        break;
    }
    return -1;
}

double NumberAt(const TRowValues& values, qsizetype i)
{
    // Meant for values of class 1: whatever is not Float is read as an integer, and beyond 2^53
    // the result may be rounded.
    return values.KindAt(i) == TValueKind::Float ? values.FloatAt(i) : double(values.IntegerAt(i));
}

int Sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Value i of a against value j of b, as DataValues::Compare orders them (a value past the end is NULL).
int CompareAt(const TRowValues& a, qsizetype i, const TRowValues& b, qsizetype j)
{
    const TValueKind ka = a.KindAt(i), kb = b.KindAt(j);
    const int ca = ClassOf(ka), cb = ClassOf(kb);
    // A kind without a class of its own goes to the general comparison, which costs a QVariant for
    // both sides.
    if (ca < 0 || cb < 0)
        return DataValues::Compare(a.value(i), b.value(j));
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 0:
        return 0;
    case 1: {
        // Two whole numbers are compared exactly. 9007199254740992 and 9007199254740993 have the
        // same nearest double and so the same prefix; this comparison is what tells them apart.
        if (ka != TValueKind::Float && kb != TValueKind::Float) {
            const qint64 x = a.IntegerAt(i), y = b.IntegerAt(j);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = NumberAt(a, i), y = NumberAt(b, j);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const QByteArrayView x = a.BytesAt(i), y = b.BytesAt(j);
        // Compares the folds, so texts that differ just in letter case are equal here and leave
        // the decision to later fields or Seq.
        return Sign(TextFold::CompareUtf8(x.data(), int(x.size()), y.data(), int(y.size())));
    }
    default: {
        const QByteArrayView x = a.BytesAt(i), y = b.BytesAt(j);
        // memcmp must not be handed a null pointer even for no bytes, and an empty value may have
        // one. When the shared bytes are equal, the shorter value comes first.
        const int c =
            x.size() && y.size() ? std::memcmp(x.data(), y.data(), size_t(std::min(x.size(), y.size()))) : 0;
        if (c != 0)
            return Sign(c);
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    }
}

// The first eight bytes of the key of the values of fields (zeros after its end), as a number whose
// order is the bytes' order: built as far as it needs, texts folded only that far. length, when given,
// receives how many of the eight bytes the key fills.
template <class Fields>
quint64 PrefixOf(const TRowValues& values, const Fields& fields, int* length = nullptr)
{
    // Starts as zeros, so a key shorter than eight bytes is already filled up as PrefixOfBytes
    // does it.
    unsigned char key[8] = {};
    int n = 0;
    // Bytes beyond the eighth are dropped here, which lets the branches below write without
    // checking the room themselves.
    const auto put = [&](unsigned char c) {
        if (n < 8)
            key[n++] = c;
    };
    const auto putEscaped = [&](unsigned char c) {
        if (c <= 1) {
            put(1);
            put(c + 1);
        } else {
            put(c);
        }
    };
    for (int f : fields) {
        // A later field cannot change a full prefix, so its text is not folded for nothing.
        if (n >= 8)
            break;
        const TValueKind kind = values.KindAt(f);
        switch (ClassOf(kind)) {
        case 0:
            put(0x01);
            break;
        case 1: {
            const quint64 bits = NumberBits(NumberAt(values, f));
            put(0x02);
            for (int i = 0; i < 8; ++i)
                put(static_cast<unsigned char>(bits >> (56 - 8 * i)));
            break;
        }
        case 2: {
            put(0x04);
            // The room left after the class byte, at most seven. A fold of two plain bytes fills
            // four in all (class byte, two bytes, ending 0) and leaves four for the next field.
            const int want = 8 - n;
            char folded[8];
            const QByteArrayView text = values.BytesAt(f);
            const int got = TextFold::KeyPrefixUtf8(text.data(), int(text.size()), folded, want);
            for (int i = 0; i < got; ++i)
                putEscaped(static_cast<unsigned char>(folded[i]));
            if (got < want)
                put(0x00); // the whole key is in: its end
            break;
        }
        case 3: {
            put(0x05);
            const QByteArrayView bytes = values.BytesAt(f);
            qsizetype i = 0;
            for (; i < bytes.size() && n < 8; ++i)
                putEscaped(static_cast<unsigned char>(bytes[i]));
            // The end is written just when the whole value went in; a value cut off at eight bytes
            // must not look finished. If the room ran out exactly at its end, put drops the 0.
            if (i == bytes.size())
                put(0x00);
            break;
        }
        default: {
            // A value of another type has its whole key made and cut, so that its bytes cannot
            // differ from those of AppendValueKey.
            QByteArray whole;
            AppendValueKey(whole, values.value(f));
            for (qsizetype i = 0; i < whole.size() && n < 8; ++i)
                put(static_cast<unsigned char>(whole[i]));
            break;
        }
        }
    }
    // The first byte ends up highest, which makes comparing the numbers the same as comparing the
    // bytes: 04 31 00 and zeros become 0x0431000000000000.
    quint64 prefix = 0;
    for (unsigned char c : key)
        prefix = (prefix << 8) | c;
    if (length)
        *length = n;
    return prefix;
}

// The key of one value of a row (the same bytes as AppendValueKey of the value).
void AppendFieldKey(QByteArray& key, const TRowValues& values, int f)
{
    // Texts are folded straight from their UTF-8 bytes, without a QVariant or QString for each
    // record; other kinds take the general way.
    const TValueKind kind = values.KindAt(f);
    if (kind != TValueKind::Text && kind != TValueKind::NullText) {
        AppendValueKey(key, values.value(f));
        return;
    }
    key.append('\x04');
    const qsizetype from = key.size();
    const QByteArrayView text = values.BytesAt(f);
    TextFold::AppendKeyUtf8(key, text.data(), int(text.size()));
    Escape(key, from);
    key.append('\x00');
}

// The first eight bytes of a key (zeros after its end) as a number of the same order.
quint64 PrefixOfBytes(const char* key, qsizetype length)
{
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

int CompareBytes(const char* a, qsizetype la, const char* b, qsizetype lb)
{
    // The sign alone has meaning. If one key is the start of the other, the shorter one comes
    // first.
    const int c = std::memcmp(a, b, size_t(std::min(la, lb)));
    if (c != 0)
        return c;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// The values of the fields of a against those of b, field by field.
int CompareFields(const TRowValues& a, const TRowValues& b, const QList<int>& fields)
{
    // The first field that differs decides. Without fields the answer is 0, which leaves an
    // unkeyed order to Seq.
    for (int f : fields)
        if (const int c = CompareAt(a, f, b, f))
            return c;
    return 0;
}

// A packet's date and time values as the record sets keep them: their text.
void NormaliseDates(const QList<TFieldDef>& fields, TRowValues& values)
{
    // A row may hold fewer values than there are fields, hence both limits. Values already kept as
    // text are passed over, and so is NULL.
    for (int i = 0; i < fields.size() && i < values.size(); ++i)
        if (fields[i].DataType == TFieldType::DateTime && values.KindAt(i) == TValueKind::Other) {
            const QVariant& v = values.OtherAt(i);
            if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                values.replace(i, QVariant(DataValues::DateTimeText(DataValues::ToDateTime(v))));
        }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Orders

int TClientDataSet::Index::CompareEntry(const Entry& e, quint64 prefix, const TRowValues& values,
                                        qint64 seq) const
{
    // Different prefixes settle the order, while equal ones prove nothing, since the keys may
    // differ after eight bytes. In an order without fields each prefix is 0, so Seq alone decides.
    if (e.Prefix != prefix)
        return e.Prefix < prefix ? -1 : 1;
    if (const int c = CompareFields(e.R->Values, values, Fields))
        return c;
    return e.R->Seq < seq ? -1 : (e.R->Seq > seq ? 1 : 0);
}

qsizetype TClientDataSet::Index::LowerBound(const TRowValues& values, qint64 seq, const Record* self) const
{
    const quint64 prefix = PrefixOf(values, Fields);
    // The 0 just fills the place of the sought value that lower_bound asks for; the lambda takes
    // the real one from its captures.
    const auto it = std::lower_bound(Entries.begin(), Entries.end(), 0, [&](const Entry& e, int) {
        // An entry for self stands by its old values while its record already holds new ones, so
        // comparing it would mislead the search. Counted as not before, it is where the search
        // stops if values are the old ones.
        return e.R != self && CompareEntry(e, prefix, values, seq) < 0;
    });
    return it - Entries.begin();
}

int TClientDataSet::Index::CompareProbe(const Entry& e, const Probe& probe) const
{
    // Bytes of the probe's key that differ from the entry's lie within the leading fields of both.
    const quint64 mine = e.Prefix & probe.Mask;
    // Limiting the entry to the bytes the probe fills keeps later fields out of it. A probe of one
    // NULL fills a single byte, so only the top byte of each entry is compared.
    if (mine != probe.Prefix)
        return mine < probe.Prefix ? -1 : 1;
    // Fields of the order beyond the probe's values are ignored, so a whole run of entries can
    // answer 0; searches depend on that run being unbroken.
    for (qsizetype k = 0; k < probe.Values.size() && k < Fields.size(); ++k)
        if (const int c = CompareAt(e.R->Values, Fields[k], probe.Values, k))
            return c;
    return 0;
}

void TClientDataSet::Index::Insert(Record* r)
{
    // The record must have its final values and Seq by now and must not be in the order yet, as
    // both its place and its prefix are taken from them.
    const qsizetype at = LowerBound(r->Values, r->Seq);
    Entries.insert(Entries.begin() + at, Entry{r, PrefixOf(r->Values, Fields)});
}

void TClientDataSet::Index::Erase(Record* r, const TRowValues& values)
{
    // The record itself is passed as self because its values may have been replaced already; the
    // place is sought by the values it was sorted under.
    qsizetype at = LowerBound(values, r->Seq, r);
    if (at >= qsizetype(Entries.size()) || Entries[size_t(at)].R != r) {
        // Not where its values say: an order out of step would be a fault; find it the long way.
        const auto it =
            std::find_if(Entries.begin(), Entries.end(), [r](const Entry& e) { return e.R == r; });
        // A record that is not in this order is no error: there is nothing to take out.
        if (it == Entries.end())
            return;
        at = it - Entries.begin();
    }
    Entries.erase(Entries.begin() + at);
}

// Cursors with the same field list share one order. One pass both drops the ended orders and looks
// for a match; a new order is returned unbuilt, and the caller's pointer is what keeps it alive.
std::shared_ptr<TClientDataSet::Index> TClientDataSet::Store::Acquire(const QList<int>& fields)
{
    std::shared_ptr<Index> found;
    Indexes.erase(std::remove_if(Indexes.begin(), Indexes.end(),
                                 [&](const std::weak_ptr<Index>& w) {
                                     std::shared_ptr<Index> index = w.lock();
                                     if (!index)
                                         return true;
                                     if (!found && index->Fields == fields)
                                         found = index;
                                     return false;
                                 }),
                  Indexes.end());
    if (found)
        return found;
    auto index = std::make_shared<Index>();
    index->Fields = fields;
    Indexes.push_back(index);
    return index;
}

void TClientDataSet::Store::Build(Index& index) const
{
    index.Entries.clear();
    index.Entries.reserve(Order.size());
    const bool keyed = !index.Fields.isEmpty();
    const auto byValues = [&index](const Index::Entry& a, const Index::Entry& b) {
        return index.CompareEntry(a, b.Prefix, b.R->Values, b.R->Seq) < 0;
    };
    // Seq breaks every tie, so each order is total and the same as a stable sort of the record order.
    if (keyed && IsTextType(Fields[index.Fields.first()].DataType)) {
        // Texts tie in their first bytes often (titles that begin with the same word): for the sort,
        // the whole key of the leading field is made once, and dropped again.
        struct Keyed
        {
            Index::Entry E;
            // An offset and not a pointer, because the array of keys may move its bytes while it
            // grows.
            quint32 Offset;
            quint32 Length;
        };
        std::vector<Keyed> keyedEntries;
        keyedEntries.reserve(Order.size());
        QByteArray keys;
        // Sixteen bytes for each record is just a start; longer keys make the array grow.
        keys.reserve(qsizetype(Order.size()) * 16);
        for (Record* r : Order)
            if (r->Live()) {
                const qsizetype offset = keys.size();
                AppendFieldKey(keys, r->Values, index.Fields.first());
                // The prefix must be exactly what PrefixOf gives, since LowerBound compares with
                // that later. A key of three bytes leaves five for the next field, so the leading
                // key alone would give zeros in their place; eight bytes or more need no other
                // field.
                const qsizetype length = keys.size() - offset;
                // The entry's first bytes are the leading field's, unless its key is shorter.
                const quint64 prefix = (length >= 8 || index.Fields.size() == 1)
                                           ? PrefixOfBytes(keys.constData() + offset, length)
                                           : PrefixOf(r->Values, index.Fields);
                keyedEntries.push_back({{r, prefix}, quint32(offset), quint32(length)});
            }
        // Taken after the last key has been added, when the bytes no longer move.
        const char* data = keys.constData();
        std::stable_sort(keyedEntries.begin(), keyedEntries.end(), [&](const Keyed& a, const Keyed& b) {
            // Three steps, the cheapest first: the prefix, then the whole key of the leading
            // field, then the values for the remaining fields and Seq.
            if (a.E.Prefix != b.E.Prefix)
                return a.E.Prefix < b.E.Prefix;
            if (const int c = CompareBytes(data + a.Offset, a.Length, data + b.Offset, b.Length))
                return c < 0;
            return byValues(a.E, b.E);
        });
        for (const Keyed& k : keyedEntries)
            index.Entries.push_back(k.E);
    } else {
        for (Record* r : Order)
            if (r->Live())
                index.Entries.push_back({r, keyed ? PrefixOf(r->Values, index.Fields) : 0});
        // Without fields the entries are already sorted, as they were taken from Order, which runs
        // by Seq.
        if (keyed)
            std::sort(index.Entries.begin(), index.Entries.end(), byValues);
    }
    // Room was reserved for the deleted records too, and an order may be kept for long.
    index.Entries.shrink_to_fit();
    index.Built = true;
}

template <class Fn> void TClientDataSet::Store::ForEachBuiltIndex(Fn fn)
{
    // The locked pointer keeps the order alive while fn runs. An unbuilt order is skipped because
    // building it reads the present values anyway.
    for (const std::weak_ptr<Index>& w : Indexes)
        if (const std::shared_ptr<Index> index = w.lock(); index && index->Built)
            fn(*index);
}

void TClientDataSet::Store::AddToIndexes(Record* r)
{
    ForEachBuiltIndex([&](Index& index) { index.Insert(r); });
}

void TClientDataSet::Store::RemoveFromIndexes(Record* r)
{
    // Has to run before the record's values are cleared, since they are what finds its entry.
    ForEachBuiltIndex([&](Index& index) { index.Erase(r, r->Values); });
}

void TClientDataSet::Store::UpdateInIndexes(Record* r, const TRowValues& oldValues)
{
    ForEachBuiltIndex([&](Index& index) {
        // The same place in this order when the fields compare equal (say, only the letter case changed).
        if (CompareFields(oldValues, r->Values, index.Fields) == 0)
            return;
        // The entry is sought by the old values and put back by the new ones, which also renews
        // its prefix. The record must hold its new values before this is called.
        index.Erase(r, oldValues);
        index.Insert(r);
    });
}

void TClientDataSet::Store::DropIndexes()
{
    // Cursors may still hold these orders, so the caller has to raise Version, which makes
    // EnsureView build them again.
    ForEachBuiltIndex([](Index& index) {
        index.Built = false;
        index.Entries = {};
    });
}

qsizetype TClientDataSet::Store::OrderPosition(const Record* r) const
{
    // A binary search that relies on Order running by Seq without equal neighbours. The result is
    // -1 for a record that has left the store.
    const auto it = std::lower_bound(Order.begin(), Order.end(), r->Seq,
                                     [](const Record* x, qint64 seq) { return x->Seq < seq; });
    return (it != Order.end() && *it == r) ? it - Order.begin() : -1;
}

// A Seq for a record placed just before next (nullptr: at the end).
qint64 TClientDataSet::Store::SeqBefore(const Record* next)
{
    // A record that is no longer in Order gives no place to go before, so the new one goes to the
    // end.
    const qsizetype at = next ? OrderPosition(next) : -1;
    if (at < 0)
        return Order.empty() ? SeqStep : Order.back()->Seq + SeqStep;
    // Before the first record the gap is counted from 0: with a first Seq of 1048576 the new
    // record gets 524288.
    const qint64 previous = at == 0 ? 0 : Order[size_t(at - 1)]->Seq;
    // With a gap below 2 no whole number lies between the neighbours. After renumbering the gap is
    // SeqStep, so the second call finds room and the recursion ends.
    if (next->Seq - previous < 2) {
        Renumber();
        return SeqBefore(next);
    }
    return previous + (next->Seq - previous) / 2;
}

void TClientDataSet::Store::TakeOut(TUpdateStatus status)
{
    // Forget changes the status that is tested here, which works because each record is tested
    // once. The orders are not touched: deleted records are not in them, and for inserted ones the
    // caller drops the orders.
    Order.erase(std::remove_if(Order.begin(), Order.end(),
                               [this, status](Record* r) {
                                   if (r->Status != status)
                                       return false;
                                   Forget(r);
                                   return true;
                               }),
                Order.end());
}

void TClientDataSet::Store::Renumber()
{
    // The same order with room again; the orders stay sorted, their ties by Seq too.
    qint64 seq = 0;
    for (Record* r : Order)
        r->Seq = (seq += SeqStep);
}

// ---------------------------------------------------------------------------------------------------------
// TField

TField::TField(TClientDataSet& dataSet, int index, TFieldDef def)
    : FDataSet(dataSet), FIndex(index), FDef(std::move(def))
{
}

QVariant TField::AsVariant() const
{
    const QVariant v = FDataSet.FieldValue(FIndex);
    // Dates are kept as text, so they are turned into a QDateTime on reading; a text that is no
    // valid date is returned as it stands.
    if (FDef.DataType == TFieldType::DateTime && v.typeId() == QMetaType::QString) {
        const QDateTime d = SqlDateTimeFromText(*static_cast<const QString*>(v.constData()));
        if (d.isValid())
            return QVariant(d);
    }
    return v;
}

bool TField::IsNull() const
{
    return FDataSet.FieldValue(FIndex).isNull();
}

QString TField::AsString() const
{
    // A text or a NULL is read as kept, without a QVariant made of it (a tree of thousands of rows is
    // read this way); the other kinds convert below.
    if (const TRowValues* values = FDataSet.PostedValues(); values && FIndex < values->size()) {
        switch (values->KindAt(FIndex)) {
        case TValueKind::Null:
        case TValueKind::NullText:
            return {};
        case TValueKind::Text: {
            const QByteArrayView bytes = values->BytesAt(FIndex);
            return QString::fromUtf8(bytes.data(), bytes.size());
        }
        default:
            break;
        }
    }
    // Reached for the other kinds and while editing or inserting, when PostedValues gives nothing
    // and the value comes from the buffer.
    const QVariant v = FDataSet.FieldValue(FIndex);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return DataValues::DateTimeText(v.toDateTime());
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

int TField::AsInteger() const
{
    qlonglong i = 0;
    const TRowValues* values = FDataSet.PostedValues();
    // Other stands here for a value that cannot be read directly and sends it through the
    // conversion below.
    const TValueKind kind = values && FIndex < values->size() ? values->KindAt(FIndex) : TValueKind::Other;
    if (kind == TValueKind::Integer || kind == TValueKind::Int)
        i = values->IntegerAt(FIndex); // an integer as kept, without a QVariant
    else
        i = DataValues::Convert(FDataSet.FieldValue(FIndex), TFieldType::Integer).toLongLong();
    // Values are 64 bits wide: 2147483648 raises an error here, where a plain cast would return a
    // negative number.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(i));
    return int(i);
}

double TField::AsFloat() const
{
    return DataValues::Convert(FDataSet.FieldValue(FIndex), TFieldType::Float).toDouble();
}

QDateTime TField::AsDateTime() const
{
    return DataValues::ToDateTime(FDataSet.FieldValue(FIndex));
}

QByteArray TField::AsBytes() const
{
    return DataValues::Convert(FDataSet.FieldValue(FIndex), TFieldType::Blob).toByteArray();
}

void TField::SetAsVariant(const QVariant& value)
{
    FDataSet.SetFieldValue(*this, value);
}

// ---------------------------------------------------------------------------------------------------------
// Life, store and notifications

TClientDataSet::TClientDataSet() : FAlive(std::make_shared<bool>(true)) {}

TClientDataSet::~TClientDataSet()
{
    try {
        // Told first, while the store and fields are still there. A detail set linked to this one
        // drops its pointer to it on this event.
        Fire(TDataSetEvent::Destroying);
    } catch (...) {
        // Observers are told as a courtesy; a failing one must not stop the destruction.
    }
    *FAlive = false;
    // FMaster is null by now if the master went first. Otherwise its observer, which captures this
    // object, must be removed before the object is gone.
    if (FMaster && FMasterSubscription)
        FMaster->Unsubscribe(FMasterSubscription);
    Detach();
}

void TClientDataSet::Attach(std::shared_ptr<Store> store)
{
    // The new store came in by value, so leaving the old one cannot end it, even if both are the
    // same.
    Detach();
    FStore = std::move(store);
    FStore->Cursors.push_back(this);
    // A store's StructureVersion starts at 1, so 0 matches none and the TField objects are made
    // anew for this store.
    FFieldsVersion = 0;
    FViewDirty = true;
    FSyncedEpoch = FStore->Epoch;
}

void TClientDataSet::Detach()
{
    if (!FStore)
        return;
    auto& c = FStore->Cursors;
    // The last cursor to leave also ends the store. State and fields are left as they are, so the
    // caller has to set them.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    FStore.reset();
    FIndex.reset();
    FLow = FHigh = 0;
    FPos = -1;
    FCurrent = nullptr;
    FEditRecord = FInsertBefore = nullptr;
    // Tells callers who remember the generation that the rows they knew are gone.
    ++FRecordsGeneration;
}

int TClientDataSet::Subscribe(TDataSetObserver observer)
{
    // Numbers are not used twice, so unsubscribing with an old one cannot remove another observer.
    const int id = FNextObserverId++;
    FObservers.push_back({id, std::move(observer)});
    return id;
}

void TClientDataSet::Unsubscribe(int id)
{
    FObservers.erase(
        std::remove_if(FObservers.begin(), FObservers.end(), [id](const Observer& o) { return o.Id == id; }),
        FObservers.end());
}

void TClientDataSet::Fire(TDataSetEvent event, TField* field)
{
    // An observer may destroy this object. This copy of the flag outlives it, so the loop can tell
    // without touching a member.
    const std::shared_ptr<bool> alive = FAlive;
    // The numbers are copied because observers may subscribe or unsubscribe during the calls:
    // those added now miss this event, and those removed before their turn are skipped.
    std::vector<int> ids;
    ids.reserve(FObservers.size());
    for (const Observer& o : FObservers)
        ids.push_back(o.Id);
    for (int id : ids) {
        if (!*alive)
            return;
        const auto it = std::find_if(FObservers.begin(), FObservers.end(),
                                     [id](const Observer& o) { return o.Id == id; });
        if (it == FObservers.end())
            continue;
        const TDataSetObserver fn = it->Fn; // the observer may unsubscribe itself while it runs
        fn(event, field);
    }
}

void TClientDataSet::NotifyAll(const std::shared_ptr<Store>& store)
{
    const std::shared_ptr<Store> keep = store;
    // A copy, since observers may open, close or destroy cursors meanwhile; HasCursor is asked
    // before each call so that one that has left is not touched.
    const std::vector<TClientDataSet*> cursors = keep->Cursors;
    for (TClientDataSet* c : cursors)
        if (keep->HasCursor(c))
            c->Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::CheckActive() const
{
    if (!FStore)
        throw EDataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

bool TClientDataSet::Active() const noexcept
{
    return FStore != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Fields and view

void TClientDataSet::EnsureFields() const
{
    if (!FStore) {
        FFields.clear();
        FFieldsVersion = 0;
        return;
    }
    // Fields are made again just when the definitions changed, so TField pointers taken before
    // stay good until then or until the set is closed.
    if (FFieldsVersion == FStore->StructureVersion)
        return;
    FFields.clear();
    // The fields are a cache filled on demand, even from const methods, but a TField needs a set
    // it can write to.
    auto* self = const_cast<TClientDataSet*>(this);
    for (int i = 0; i < FStore->Fields.size(); ++i)
        FFields.emplace_back(new TField(*self, i, FStore->Fields[i]));
    FFieldsVersion = FStore->StructureVersion;
}

int TClientDataSet::FieldCount() const
{
    EnsureFields();
    return int(FFields.size());
}

TField* TClientDataSet::Fields(int index) const
{
    EnsureFields();
    if (index < 0 || index >= int(FFields.size()))
        throw EDataSetError(QStringLiteral("Field index out of range: %1").arg(index));
    return FFields[size_t(index)].get();
}

TField* TClientDataSet::FindField(QStringView name) const
{
    EnsureFields();
    // Letter case is ignored and the first match wins; an unknown name gives nullptr here and an
    // error in FieldByName.
    for (const auto& f : FFields)
        if (QStringView(f->FieldName()).compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TClientDataSet::FieldByName(QStringView name) const
{
    TField* f = FindField(name);
    if (!f)
        RaiseFieldNotFound(name);
    return f;
}

// With raise off unknown names are left out, so the result can be shorter than the list. A closed
// set gives an empty list without an error, even with raise on.
QList<int> TClientDataSet::ResolveFields(const QStringList& names, bool raise) const
{
    QList<int> out;
    if (!FStore)
        return out;
    // Made just for its FieldIndex, so that names are matched in the same way as in a packet.
    TDataPacket shape(FStore->Fields);
    for (const QString& n : names) {
        const int i = shape.FieldIndex(n);
        if (i < 0) {
            if (raise)
                RaiseFieldNotFound(n);
            continue;
        }
        out.append(i);
    }
    return out;
}

// The values (one value or a list) for the leading fields of the order in force, each in its field's
// type; false when there are more values than index fields or a value does not convert.
bool TClientDataSet::ProbeOf(const QVariant& values, Probe& probe) const
{
    QVariantList list;
    if (values.typeId() == QMetaType::QVariantList)
        list = values.toList();
    else
        list.append(values);
    // The values stand for the first fields of the order: with an index on Country;City one value
    // seeks a country and two a city within it; three are refused.
    const QList<int> fields = ResolveFields(FIndexFields, false);
    if (list.isEmpty() || list.size() > fields.size())
        return false;
    TRowValuesBuilder builder;
    for (int k = 0; k < list.size(); ++k) {
        try {
            builder.Append(DataValues::Convert(list[k], FStore->Fields[fields[k]].DataType));
        } catch (const EConvertError&) {
            return false; // a key that cannot be in the field matches nothing
        }
    }
    probe.Values = builder.Take();
    // In the probe the values lie at 0, 1, 2 and so on, whatever their field numbers in the
    // records are.
    QVarLengthArray<int, 8> leading;
    for (int k = 0; k < list.size(); ++k)
        leading.append(k);
    int length = 0;
    const quint64 prefix = PrefixOf(probe.Values, leading, &length);
    // Ones for the bytes the key fills: a length of 4 gives FFFFFFFF00000000. The full length is
    // handled apart, as shifting a 64-bit number by 64 is undefined.
    probe.Mask = length >= 8 ? ~quint64(0) : ~(~quint64(0) >> (8 * length));
    probe.Prefix = prefix & probe.Mask;
    return true;
}

TClientDataSet::Bounds TClientDataSet::ViewBounds() const
{
    // The order must be built by now; EnsureView sees to that before it calls this.
    const qsizetype size = qsizetype(FIndex->Entries.size());
    bool limited = false;
    bool single = false; // one key: the start is the end
    QVariant start, end;
    if (FRangeActive) {
        // A link to a master comes before a range of the set's own. Without a master record, or
        // with fewer values or index fields than master fields, the view is empty rather than
        // showing unrelated records.
        if (!FRangeHasRecord || FRangeValues.size() < FMasterFieldList.size() ||
            FIndexFields.size() < FMasterFieldList.size())
            return {};
        limited = single = true;
        start = QVariant(FRangeValues);
    } else if (FUserRange) {
        limited = true;
        start = FRangeStart;
        end = FRangeEnd;
    }
    if (!limited)
        return {0, size};
    Probe low, high;
    // A value that cannot occur in its field matches no record, so the view is empty and no error
    // is raised.
    if (!ProbeOf(start, low))
        return {};
    if (single)
        high = low;
    else if (!ProbeOf(end, high))
        return {};
    const Index& index = *FIndex;
    // With entries 5, 7, 7, 9 and 7 as both start and end, first is 1 and last is 3: the view
    // holds the two sevens.
    const auto first =
        std::lower_bound(index.Entries.begin(), index.Entries.end(), 0,
                         [&](const Index::Entry& e, int) { return index.CompareProbe(e, low) < 0; });
    // Past the end: the first entry whose leading fields are greater than the end's values.
    const auto last = std::upper_bound(first, index.Entries.end(), 0, [&](int, const Index::Entry& e) {
        return index.CompareProbe(e, high) > 0;
    });
    // When the start lies after the end, the search for the end begins at first and stops there at
    // once, so the view is empty.
    return {first - index.Entries.begin(), std::max(first, last) - index.Entries.begin()};
}

void TClientDataSet::EnsureView() const
{
    if (!FStore) {
        FLow = FHigh = 0;
        FPos = -1;
        FCurrent = nullptr;
        return;
    }
    // The usual way out: nothing moved since the last look, so calling this before each read costs
    // little.
    if (!FViewDirty && FSyncedVersion == FStore->Version && FSyncedEpoch == FStore->Epoch)
        return;
    // Must come before FCurrent is looked into below, since a pointer from an earlier load leads
    // to freed memory.
    if (FSyncedEpoch != FStore->Epoch)
        FCurrent = nullptr; // the records were replaced

    const QList<int> fields = ResolveFields(FIndexFields, false);
    // Taking another order lets go of the old one, which ends there if no other cursor uses it.
    if (!FIndex || FIndex->Fields != fields)
        FIndex = FStore->Acquire(fields);
    if (!FIndex->Built)
        FStore->Build(*FIndex);
    const Bounds bounds = ViewBounds();
    FLow = bounds.Low;
    FHigh = bounds.High;
    const int count = int(FHigh - FLow);
    const auto& entries = FIndex->Entries;

    int pos = -1;
    if (FCurrent && FCurrent->Live()) {
        // Tried first because most changes leave the current record in its place, which saves the
        // search.
        if (FPos >= 0 && FPos < count && entries[size_t(FLow + FPos)].R == FCurrent) {
            pos = FPos;
        } else {
            // The record may have moved in the order, so it is sought by its own values; if it now
            // lies outside the view, it no longer counts as current.
            const qsizetype at = FIndex->LowerBound(FCurrent->Values, FCurrent->Seq);
            if (at >= FLow && at < FHigh && entries[size_t(at)].R == FCurrent)
                pos = int(at - FLow);
        }
    }
    // With the current record gone, the cursor keeps its position: after deleting position 3 of
    // five the former fourth is current, after deleting position 4 the new last one at 3. A
    // position of -1 becomes 0.
    if (pos < 0 && count > 0)
        pos = std::clamp(FPos, 0, count - 1);
    FPos = count > 0 ? pos : -1;
    FCurrent = FPos < 0 ? nullptr : entries[size_t(FLow + FPos)].R;
    FSyncedVersion = FStore->Version;
    FSyncedEpoch = FStore->Epoch;
    FViewDirty = false;
    // Raised at each renewal, even if the rows came out the same, so a caller can compare it to
    // learn whether remembered rows may be old.
    ++FRecordsGeneration;
}

TClientDataSet::Record* TClientDataSet::RecordAt(int pos) const
{
    // Needs an up-to-date view and a position from 0 to below the record count; neither is checked
    // here.
    return FIndex->Entries[size_t(FLow + pos)].R;
}

TClientDataSet::Record* TClientDataSet::CurrentRecord() const
{
    EnsureView();
    return FPos < 0 ? nullptr : RecordAt(FPos);
}

const TRowValues* TClientDataSet::PostedValues() const
{
    // While editing or inserting the valid values are in the buffer, so callers are sent to
    // FieldValue by the nullptr.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return nullptr;
    const Record* r = CurrentRecord();
    return r ? &r->Values : nullptr;
}

QVariant TClientDataSet::FieldValue(int index) const
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return FBuffer.value(index);
    const Record* r = CurrentRecord();
    if (!r)
        return {};
    return r->Values.value(index);
}

void TClientDataSet::SetFieldValue(TField& field, const QVariant& value)
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field.DataType() == TFieldType::DateTime) {
        // Kept as the database will keep it: the text, rounded to the minute.
        const QDateTime d = DataValues::ToDateTime(value);
        // A value that gives no valid date is stored as NULL.
        FBuffer[field.Index()] = d.isValid() ? QVariant(SqlDateTimeText(d)) : QVariant();
    } else {
        // A value that does not convert raises its error before the buffer or the modified flag
        // changes.
        FBuffer[field.Index()] = DataValues::Convert(value, field.DataType());
    }
    // Set even when the new value equals the old one. CheckBrowseMode goes by this flag when it
    // chooses between posting and cancelling.
    FModified = true;
    Fire(TDataSetEvent::DataChange, &field);
}

// ---------------------------------------------------------------------------------------------------------
// Contents

TDataPacket TClientDataSet::Data() const
{
    TDataPacket p;
    if (!FStore)
        return p;
    p.Fields = FStore->Fields;
    p.Rows.reserve(qsizetype(FStore->Order.size()));
    // Deleted records go along with their original values, so a set loaded from this packet still
    // knows its pending changes.
    for (const Record* r : FStore->Order)
        p.Rows.append(FStore->RowOf(r));
    return p;
}

void TClientDataSet::EndEditsOfAll(std::vector<TClientDataSet*>& changedState)
{
    for (TClientDataSet* c : FStore->Cursors) {
        // Pending edits are dropped without being posted. The cursors are only collected here,
        // because an observer told now would read a store that is half replaced.
        if (c->FState != TDataSetState::Browse)
            changedState.push_back(c);
        c->EndEdit();
        c->FState = TDataSetState::Browse;
    }
}

void TClientDataSet::SetData(const TDataPacket& packet)
{
    // The copy shares its rows with the caller's packet, so the other overload finds them not
    // detached and leaves the values in place instead of moving them out.
    SetData(TDataPacket(packet));
}

void TClientDataSet::SetData(TDataPacket&& packet)
{
    // The checks come before the first change, so a packet that is refused leaves the present data
    // as it was.
    packet.Validate();
    for (const QString& n : std::as_const(FIndexFields))
        if (packet.FieldIndex(n) < 0)
            RaiseFieldNotFound(n);

    if (!FStore)
        Attach(std::make_shared<Store>());
    // Holds the store to the end, since an observer may close or destroy this set during the calls
    // below.
    const std::shared_ptr<Store> store = FStore;

    std::vector<TClientDataSet*> changedState;
    EndEditsOfAll(changedState);
    // Raised only for different definitions, so that loading the same table again keeps the TField
    // objects callers hold.
    if (store->Fields != packet.Fields)
        ++store->StructureVersion;
    store->Fields = packet.Fields;
    // Clones may still hold these orders, whose entries point into Records; they are emptied
    // before the records go.
    store->DropIndexes();
    store->Indexes.clear();
    store->Order.clear();
    store->Log.clear();
    store->Records.clear();
    store->Order.reserve(size_t(packet.Rows.size()));
    bool hasDates = false;
    for (const TFieldDef& f : std::as_const(store->Fields))
        hasDates = hasDates || f.DataType == TFieldType::DateTime;
    qint64 lastChange = 0;
    qint64 seq = 0;
    // The rows are taken over unless the packet shares them with another (a copy of it): then each
    // row's values are shared instead, which copies nothing either.
    const bool own = packet.Rows.isDetached();
    for (qsizetype i = 0; i < packet.Rows.size(); ++i) {
        Record& r = store->Records.emplace_back();
        TPacketRow* row = own ? &packet.Rows[i] : nullptr;
        // Read through the const packet so that shared rows are not copied. Status and change
        // order are still good after the values were moved out.
        const TPacketRow& shared = std::as_const(packet.Rows)[i];
        r.Values = row ? std::move(row->Values) : shared.Values;
        r.Status = shared.Status;
        r.Seq = (seq += SeqStep);
        if (hasDates)
            NormaliseDates(store->Fields, r.Values);
        if (r.Status != TUpdateStatus::Unmodified) {
            Store::Logged& logged = store->Log[&r];
            logged.Original = row ? std::move(row->OriginalValues) : shared.OriginalValues;
            logged.ChangeOrder = shared.ChangeOrder;
            if (hasDates)
                NormaliseDates(store->Fields, logged.Original);
            lastChange = std::max(lastChange, shared.ChangeOrder);
        }
        store->Order.push_back(&r);
    }
    packet.Rows.clear();
    store->NextChange = lastChange + 1;
    ++store->Version;
    // Marks the record pointers that cursors keep as stale, since the records they led to were
    // destroyed above.
    ++store->Epoch;

    for (TClientDataSet* c : store->Cursors) {
        // A clone whose index names a field the new data lacks falls back to the record order.
        for (const QString& n : std::as_const(c->FIndexFields))
            if (store->Fields.isEmpty() || TDataPacket(store->Fields).FieldIndex(n) < 0) {
                // This empties the list the loop is running over, so the break below has to follow
                // before another name is read.
                c->FIndexFields.clear();
                c->FIndexFieldNames.clear();
                c->FUserRange = false;
                break;
            }
        // The store's list of orders was cleared, so an order held on to here would no longer
        // learn of changes.
        c->FIndex.reset();
        c->FCurrent = nullptr;
        c->FPos = -1;
        c->FViewDirty = true;
        c->FBof = true;
        c->FEof = false;
    }
    for (TClientDataSet* c : changedState)
        if (store->HasCursor(c))
            c->Fire(TDataSetEvent::StateChange);
    NotifyAll(store);
}

void TClientDataSet::Close()
{
    if (!FStore)
        return;
    // Pending changes are dropped, not posted. Clones keep the store with its records and log.
    EndEdit();
    Detach();
    FFields.clear();
    FFieldsVersion = 0;
    FState = TDataSetState::Inactive;
    FBof = FEof = true;
    Fire(TDataSetEvent::StateChange);
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    SetData(TDataPacket::LoadFromFile(fileName));
}

void TClientDataSet::SaveToFile(const QString& fileName) const
{
    CheckActive();
    Data().SaveToFile(fileName);
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    const std::shared_ptr<Store> store = FStore;
    std::vector<TClientDataSet*> changedState;
    EndEditsOfAll(changedState);
    // The field definitions stay, so the orders are just emptied and can be built again for the
    // same cursors.
    store->DropIndexes();
    store->Order.clear();
    store->Log.clear();
    store->Records.clear();
    store->NextChange = 1;
    ++store->Version;
    ++store->Epoch;
    for (TClientDataSet* c : changedState)
        if (store->HasCursor(c))
            c->Fire(TDataSetEvent::StateChange);
    NotifyAll(store);
}

// ---------------------------------------------------------------------------------------------------------
// Cursor

void TClientDataSet::SetCursor(int pos, bool bof, bool eof)
{
    // DataChange is sent just when the cursor lands on another record. The flags are set before
    // it, because observers may ask for Bof and Eof.
    const Record* before = FCurrent;
    FPos = pos;
    FCurrent = pos < 0 ? nullptr : RecordAt(pos);
    FBof = bof;
    FEof = eof;
    if (FCurrent != before)
        Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    // Counted after the pending edit is settled, as posting can add a record or move one out of
    // the view.
    const int count = RecordCount();
    SetCursor(count == 0 ? -1 : 0, true, count == 0);
}

void TClientDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    const int count = RecordCount();
    SetCursor(count - 1, count == 0, true);
}

void TClientDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    // On the last record the cursor stays and just FEof is raised, so a loop that runs until Eof
    // handles the last record once and then ends.
    if (FPos + 1 < RecordCount())
        SetCursor(FPos + 1, false, false);
    else
        FEof = true;
}

void TClientDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    // Brings FPos up to date before it is tested, as another cursor may have changed the records.
    EnsureView();
    if (FPos > 0)
        SetCursor(FPos - 1, false, false);
    else
        FBof = true;
}

bool TClientDataSet::Bof() const
{
    return FBof || RecordCount() == 0;
}

bool TClientDataSet::Eof() const
{
    return FEof || RecordCount() == 0;
}

int TClientDataSet::RecNo() const
{
    EnsureView();
    // Counts from 1; without a current record it is 0.
    return FPos + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    CheckActive();
    // A number outside the view is ignored without an error, and a pending edit stays as it is.
    if (recNo < 1 || recNo > RecordCount())
        return;
    CheckBrowseMode();
    // Asked again because settling the edit may have taken a record out of the view.
    if (recNo <= RecordCount())
        SetCursor(recNo - 1, false, false);
}

int TClientDataSet::RecordCount() const
{
    EnsureView();
    return int(FHigh - FLow);
}

quint64 TClientDataSet::RecordsGeneration() const
{
    EnsureView();
    return FRecordsGeneration;
}

bool TClientDataSet::Locate(const QString& fieldNames, const QVariant& values, TLocateOptions options)
{
    CheckActive();
    const QList<int> fields = ResolveFields(SplitNames(fieldNames), true);
    if (fields.isEmpty())
        return false;
    QVariantList keys;
    // A single field may be given its bare value; several fields need a list with as many values
    // as fields.
    if (fields.size() == 1 && values.typeId() != QMetaType::QVariantList)
        keys.append(values);
    else
        keys = values.toList();
    if (keys.size() != fields.size())
        throw EDataSetError(QStringLiteral("Locate needs one value per field"));

    // The keys in the fields' types; a key that does not convert matches nothing.
    const QList<TFieldDef>& defs = FStore->Fields;
    for (int k = 0; k < keys.size(); ++k) {
        try {
            keys[k] = DataValues::Convert(keys[k], defs[fields[k]].DataType);
        } catch (const EConvertError&) {
            return false;
        }
    }
    const Qt::CaseSensitivity cs =
        options.testFlag(TLocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(TLocateOption::PartialKey);
    const auto matches = [&](const Record* r) {
        for (int k = 0; k < fields.size(); ++k) {
            const QVariant v = r->Values.value(fields[k]);
            const QVariant& key = keys[k];
            // NULL matches NULL and nothing else, not even an empty start with PartialKey.
            if (key.isNull() || v.isNull()) {
                if (key.isNull() != v.isNull())
                    return false;
                continue;
            }
            // Letter case counts unless the option says otherwise, although the orders ignore it.
            // PartialKey applies to texts alone; other types have to be equal.
            if (IsTextType(defs[fields[k]].DataType)) {
                const QString text = v.toString();
                const QString want = key.toString();
                if (partial ? !text.startsWith(want, cs) : text.compare(want, cs) != 0)
                    return false;
            } else if (DataValues::Compare(v, key) != 0) {
                return false;
            }
        }
        return true;
    };

    CheckBrowseMode();
    const int count = RecordCount();
    // Runs through the view from its start, whatever the index, and takes the first match. Without
    // one the cursor stays where it was.
    for (int i = 0; i < count; ++i)
        if (matches(RecordAt(i))) {
            SetCursor(i, false, false);
            return true;
        }
    return false;
}

bool TClientDataSet::FindKey(const QVariant& values)
{
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    Probe key;
    if (!ProbeOf(values, key))
        return false;
    const Index& index = *FIndex;
    // The search stays within the view, so a key outside the range or the master's details is not
    // found.
    const auto begin = index.Entries.begin() + FLow, end = index.Entries.begin() + FHigh;
    const auto it = std::lower_bound(
        begin, end, 0, [&](const Index::Entry& e, int) { return index.CompareProbe(e, key) < 0; });
    // lower_bound gives the first entry not before the key, which may be a greater one; just an
    // equal one counts. With fewer values than index fields this is the first record of the run.
    if (it == end || index.CompareProbe(*it, key) != 0)
        return false;
    SetCursor(int(it - begin), false, false);
    return true;
}

void TClientDataSet::SetRange(const QVariant& startValues, const QVariant& endValues)
{
    CheckActive();
    if (FMaster)
        throw EDataSetError(QStringLiteral("A detail record set cannot have a range of its own"));
    const auto count = [](const QVariant& v) {
        return v.typeId() == QMetaType::QVariantList ? v.toList().size() : qsizetype(1);
    };
    // One value stands for the leading index field, a list for as many fields as it has values;
    // more than the index has could not be compared.
    if (count(startValues) > FIndexFields.size() || count(endValues) > FIndexFields.size())
        throw EDataSetError(QStringLiteral("A range needs index fields for each of its values"));
    // Settles the edit while the old range still holds; the view is then made anew under the new
    // one.
    CheckBrowseMode();
    FUserRange = true;
    FRangeStart = startValues;
    FRangeEnd = endValues;
    FViewDirty = true;
    MoveToFirstInView();
}

void TClientDataSet::CancelRange()
{
    if (!FUserRange)
        return;
    CheckBrowseMode();
    FUserRange = false;
    FRangeStart = FRangeEnd = QVariant();
    FViewDirty = true;
    if (FStore) {
        // The current record was in the range and so is in the wider view too: the cursor stays on
        // it while its number may change.
        EnsureView();
        Fire(TDataSetEvent::DataChange);
    }
}

void TClientDataSet::MoveToFirstInView()
{
    EnsureView();
    const int count = int(FHigh - FLow);
    FPos = count > 0 ? 0 : -1;
    FCurrent = FPos < 0 ? nullptr : RecordAt(0);
    FBof = true;
    FEof = count == 0;
    // Sent even when the same record is current as before, because the view around it may have
    // changed.
    Fire(TDataSetEvent::DataChange);
}

// ---------------------------------------------------------------------------------------------------------
// Editing

bool TClientDataSet::Modified() const noexcept
{
    return FModified && (FState == TDataSetState::Edit || FState == TDataSetState::Insert);
}

void TClientDataSet::EndEdit()
{
    // Ends an edit without storing it and without telling anyone: Post calls this after it has
    // stored the buffer, Cancel to throw it away. An inactive set stays inactive.
    FBuffer.clear();
    FModified = false;
    FEditRecord = nullptr;
    FInsertBefore = nullptr;
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        FState = TDataSetState::Browse;
}

void TClientDataSet::StartInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    Record* current = CurrentRecord();
    // Insert puts the new record before the current one, Append at the end; so does Insert when
    // there is no current record.
    FInsertBefore = (append || !current) ? nullptr : current;
    FBuffer = QVariantList(FStore->Fields.size());
    FModified = false;
    FState = TDataSetState::Insert;
    FBof = FEof = false;
    // An observer of the first event may destroy this set, so the flag is asked before the second.
    const std::shared_ptr<bool> alive = FAlive;
    Fire(TDataSetEvent::StateChange);
    if (*alive)
        Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::Append()
{
    StartInsert(true);
}

void TClientDataSet::Insert()
{
    StartInsert(false);
}

void TClientDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    Record* current = CurrentRecord();
    // With no record to edit, a new one is begun instead.
    if (!current) {
        Insert();
        return;
    }
    FEditRecord = current;
    // The edit works on this copy, so the record and the other cursors keep the old values until
    // Post.
    FBuffer = current->Values.toList();
    FModified = false;
    FState = TDataSetState::Edit;
    Fire(TDataSetEvent::StateChange);
}

void TClientDataSet::Post()
{
    CheckActive();
    if (FState == TDataSetState::Edit) {
        Record* r = FEditRecord;
        // Another cursor may have deleted the record meanwhile. The pointer can still be followed,
        // because the slot stays until the next load, and that ends the edits first.
        if (!r || !r->Live()) {
            EndEdit();
            Fire(TDataSetEvent::StateChange);
            throw EDataSetError(QStringLiteral("The record being edited no longer exists"));
        }
        // Read now because EndEdit below clears the flag.
        const bool changed = FModified;
        if (changed) {
            // The log keeps the values as loaded: a second edit of a Modified record, or an edit
            // of an Inserted one, makes no new entry.
            if (r->Status == TUpdateStatus::Unmodified)
                FStore->LogFirstChange(r, TUpdateStatus::Modified);
            // The new values go in first and the old ones are handed on, since the orders need the
            // old ones to find the entry and the new ones to place it.
            const TRowValues old = std::exchange(r->Values, TRowValues(FBuffer));
            FStore->UpdateInIndexes(r, old);
            ++FStore->Version;
        }
        FCurrent = r;
        EndEdit();
        // Observers may close or destroy this set, so from here on the local copies are used and
        // no member.
        const std::shared_ptr<Store> store = FStore;
        Fire(TDataSetEvent::StateChange);
        if (changed)
            NotifyAll(store);
        return;
    }
    if (FState == TDataSetState::Insert) {
        Store& store = *FStore;
        // A record to go before that has left the store no longer gives a place; one that is
        // merely deleted still has its Seq and does.
        Record* before = (FInsertBefore && !FInsertBefore->Gone) ? FInsertBefore : nullptr;
        // Fetched before the new record joins the store, since it may renumber the others to make
        // room.
        const qint64 seq = store.SeqBefore(before);
        Record& r = store.Records.emplace_back();
        r.Values = TRowValues(FBuffer);
        r.Status = TUpdateStatus::Inserted;
        // No original values, as the record was not in the loaded data; the change order alone
        // says when it came.
        store.Log[&r] = {{}, store.NextChange++};
        r.Seq = seq;
        const auto at = std::upper_bound(store.Order.begin(), store.Order.end(), seq,
                                         [](qint64 s, const Record* x) { return s < x->Seq; });
        store.Order.insert(at, &r);
        // Comes after values and Seq are set, because the orders place the record by both.
        store.AddToIndexes(&r);
        ++store.Version;
        // Makes the new record current; if it falls outside the range, EnsureView gives up on it
        // and keeps to the position.
        FCurrent = &r;
        EndEdit();
        FBof = FEof = false;
        const std::shared_ptr<Store> keep = FStore;
        Fire(TDataSetEvent::StateChange);
        NotifyAll(keep);
    }
}

void TClientDataSet::Cancel()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    EndEdit();
    const std::shared_ptr<bool> alive = FAlive;
    Fire(TDataSetEvent::StateChange);
    if (*alive)
        Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::CheckBrowseMode()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    // An edit in which nothing was set is dropped: a record begun with Insert and left empty does
    // not reach the store.
    if (FModified)
        Post();
    else
        Cancel();
}

void TClientDataSet::Delete()
{
    CheckActive();
    // A record still being inserted is not in the store yet, so giving it up is all there is to
    // do.
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    const bool wasEditing = FState == TDataSetState::Edit;
    EndEdit();
    Record* r = CurrentRecord();
    if (!r) {
        if (wasEditing)
            Fire(TDataSetEvent::StateChange);
        throw EDataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    Store& store = *FStore;
    // Must precede the switch, which empties the values that the orders find the record by.
    store.RemoveFromIndexes(r);
    switch (r->Status) {
    case TUpdateStatus::Inserted:
        // A record that was added and deleted again leaves no trace in the log, as the loaded data
        // did not have it.
        if (const qsizetype at = store.OrderPosition(r); at >= 0)
            store.Order.erase(store.Order.begin() + at);
        store.Forget(r);
        break;
    case TUpdateStatus::Unmodified:
        store.LogFirstChange(r, TUpdateStatus::Deleted);
        r->Values.clear();
        break;
    case TUpdateStatus::Modified:
        r->Values.clear();
        // The original values were logged at the first change and stay, together with that
        // change's number.
        r->Status = TUpdateStatus::Deleted;
        break;
    case TUpdateStatus::Deleted:
        break;
    }
    ++store.Version;
    const int oldPos = FPos;
    // Cleared so that EnsureView goes by the position instead of seeking the deleted record.
    FCurrent = nullptr;
    EnsureView(); // the record after the deleted one takes its place
    FBof = FHigh == FLow;
    // True when the last record was deleted: of three records at position 2, two are left, so 2 >=
    // 2, and the cursor now stands on the new last one.
    FEof = oldPos >= int(FHigh - FLow);
    const std::shared_ptr<Store> keep = FStore;
    if (wasEditing)
        Fire(TDataSetEvent::StateChange);
    NotifyAll(keep);
}

// ---------------------------------------------------------------------------------------------------------
// Order, links, clones

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    const QStringList list = SplitNames(names);
    // Raises for an unknown name before anything changes. On a closed set the names are kept
    // unchecked and SetData checks them.
    if (FStore)
        ResolveFields(list, true);
    CheckBrowseMode();
    const bool same = FStore && FIndex && ResolveFields(list, false) == FIndex->Fields;
    FIndexFieldNames = names;
    FIndexFields = list;
    // Range values belong to the index fields they were given for, so another order ends the
    // range; the same order under another spelling keeps it.
    if (!same) {
        FViewDirty = true;
        FUserRange = false;
        FRangeStart = FRangeEnd = QVariant();
    }
    if (FMaster)
        RefreshMasterRange(true);
    else if (FStore)
        Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::LinkMaster(TClientDataSet* master)
{
    if (FMaster && FMasterSubscription)
        FMaster->Unsubscribe(FMasterSubscription);
    FMaster = master;
    FMasterSubscription = 0;
    if (!master)
        return;
    FUserRange = false;
    FMasterSubscription = master->Subscribe([this](TDataSetEvent event, TField*) {
        // The master is being destroyed and its observers with it, so the link is just forgotten
        // and not unsubscribed.
        if (event == TDataSetEvent::Destroying) {
            FMaster = nullptr;
            FMasterSubscription = 0;
            RefreshMasterRange(false);
        } else {
            RefreshMasterRange(false); // a new record, new values, or the master closed
        }
    });
}

void TClientDataSet::SetMasterSource(TClientDataSet* master)
{
    if (master == this)
        throw EDataSetError(QStringLiteral("A dataset cannot be its own master"));
    // Leaves view and position alone when the link is already there.
    if (master == FMaster)
        return;
    LinkMaster(master);
    RefreshMasterRange(true);
}

void TClientDataSet::SetMasterFields(const QString& names)
{
    FMasterFields = names;
    FMasterFieldList = SplitNames(names);
    RefreshMasterRange(true);
}

void TClientDataSet::RefreshMasterRange(bool force)
{
    const bool active = FMaster && !FMasterFieldList.isEmpty();
    bool hasRecord = false;
    QVariantList values;
    // A master that is inserting counts as having a record even when it has no others; its key
    // values then come from its buffer.
    if (active && FMaster->Active() &&
        (FMaster->State() == TDataSetState::Insert || FMaster->RecordCount() > 0)) {
        hasRecord = true;
        for (const QString& name : std::as_const(FMasterFieldList)) {
            const TField* f = FMaster->FindField(name);
            // A name the master does not have gives a NULL key, so the number of values still
            // matches the master fields.
            values.append(f ? FMaster->FieldValue(f->Index()) : QVariant());
        }
    }
    // The master reports each change of a field, and most do not touch the key. With equal keys
    // the detail keeps its position and any edit in progress, unless the caller forces it.
    const bool same = active == FRangeActive && hasRecord == FRangeHasRecord &&
                      values.size() == FRangeValues.size() &&
                      std::equal(values.begin(), values.end(), FRangeValues.begin(),
                                 [](const QVariant& a, const QVariant& b) {
                                     return a.isNull() == b.isNull() && DataValues::Compare(a, b) == 0;
                                 });
    if (same && !force)
        return;
    FRangeActive = active;
    FRangeHasRecord = hasRecord;
    FRangeValues = values;
    FViewDirty = true;
    // A closed detail just remembers the values; its view is made from them when data arrives.
    if (!FStore)
        return;
    CheckBrowseMode();
    MoveToFirstInView();
}

void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset)
{
    if (&source == this)
        return;
    source.CheckActive();
    // Its position and current record are copied below, so they must fit the store as it is now.
    source.EnsureView();
    // Both are read before EndEdit and the new state overwrite what they tell.
    const bool wasEditing = FState == TDataSetState::Edit || FState == TDataSetState::Insert;
    const bool wasInactive = FState == TDataSetState::Inactive;
    EndEdit();
    if (FStore != source.FStore)
        Attach(source.FStore);
    FState = TDataSetState::Browse;
    if (reset) {
        LinkMaster(nullptr);
        FIndexFieldNames.clear();
        FIndexFields.clear();
        FMasterFields.clear();
        FMasterFieldList.clear();
        FRangeActive = false;
        FRangeHasRecord = false;
        FRangeValues.clear();
        FUserRange = false;
        FRangeStart = FRangeEnd = QVariant();
    } else {
        // Linking just subscribes; the range values are taken over from the source below instead
        // of being read from the master again.
        if (source.FMaster != FMaster)
            LinkMaster(source.FMaster);
        FIndexFieldNames = source.FIndexFieldNames;
        FIndexFields = source.FIndexFields;
        FIndex = source.FIndex; // the same order, not sorted again
        FMasterFields = source.FMasterFields;
        FMasterFieldList = source.FMasterFieldList;
        FRangeActive = source.FRangeActive;
        FRangeHasRecord = source.FRangeHasRecord;
        FRangeValues = source.FRangeValues;
        FUserRange = source.FUserRange;
        FRangeStart = source.FRangeStart;
        FRangeEnd = source.FRangeEnd;
    }
    FCurrent = source.FCurrent;
    FPos = source.FPos;
    // Marks the copied record as belonging to the present load, or EnsureView would drop it and go
    // by the position alone.
    FSyncedEpoch = FStore->Epoch;
    FViewDirty = true;
    EnsureView();
    FBof = FPos <= 0;
    FEof = FHigh == FLow;
    const std::shared_ptr<bool> alive = FAlive;
    if (wasEditing || wasInactive)
        Fire(TDataSetEvent::StateChange);
    if (*alive)
        Fire(TDataSetEvent::DataChange);
}

// ---------------------------------------------------------------------------------------------------------
// Change log

TDataPacket TClientDataSet::Delta() const
{
    TDataPacket p;
    if (!FStore)
        return p;
    p.Fields = FStore->Fields;
    for (const Record* r : FStore->Order)
        if (r->Status != TUpdateStatus::Unmodified)
            p.Rows.append(FStore->RowOf(r));
    // The changes go out in the order they were first made. A record edited and later deleted
    // keeps the number of its edit.
    std::stable_sort(p.Rows.begin(), p.Rows.end(),
                     [](const TPacketRow& a, const TPacketRow& b) { return a.ChangeOrder < b.ChangeOrder; });
    return p;
}

int TClientDataSet::ChangeCount() const
{
    if (!FStore)
        return 0;
    // Counts records and not edits: one that was changed three times counts once.
    return int(std::count_if(FStore->Order.begin(), FStore->Order.end(),
                             [](const Record* r) { return r->Status != TUpdateStatus::Unmodified; }));
}

void TClientDataSet::MergeChangeLog()
{
    CheckActive();
    CheckBrowseMode();
    // Deleted records must go before the statuses are reset, or they would come back as live
    // records without values.
    FStore->TakeOut(TUpdateStatus::Deleted);
    for (Record* r : FStore->Order)
        r->Status = TUpdateStatus::Unmodified;
    FStore->Log.clear();
    // The live records and their values stay: so do the orders.
    FStore->NextChange = 1;
    ++FStore->Version;
}

void TClientDataSet::MergeChangeLog(const TApplyResult& applied)
{
    CheckActive();
    CheckBrowseMode();
    // The applied rows by change order, which is what ties them to the log; the identity is there
    // when the table gave the row one.
    QHash<qint64, std::optional<qint64>> rows;
    for (const TApplyResult::TAppliedRow& row : applied.Applied)
        rows.insert(row.ChangeOrder, row.Identity);
    // Stays -1 when no identity field is named or none matches, and then no values are written
    // back.
    int identity = -1;
    for (int i = 0; i < FStore->Fields.size(); ++i)
        if (!applied.IdentityField.isEmpty() &&
            FStore->Fields[i].Name.compare(applied.IdentityField, Qt::CaseInsensitive) == 0)
            identity = i;
    bool valuesChanged = false;
    std::vector<Record*> order;
    order.reserve(FStore->Order.size());
    for (Record* r : FStore->Order) {
        // Unmodified records are in no applied row, so their log lookup is saved.
        const auto found =
            r->Status == TUpdateStatus::Unmodified ? rows.cend() : rows.constFind(FStore->ChangeOrderOf(r));
        if (found != rows.cend() && r->Status == TUpdateStatus::Deleted) {
            FStore->Forget(r); // the deletion reached the table: the record leaves the store
            continue;
        }
        if (found != rows.cend()) {
            if (identity >= 0 && found.value()) {
                const TRowValues old = r->Values;
                // The key the table gave replaces the one in the record; the old values are kept
                // above so that orders by this field can move the entry.
                r->Values.replace(identity, QVariant(qlonglong(*found.value())));
                FStore->UpdateInIndexes(r, old);
                valuesChanged = true;
            }
            r->Status = TUpdateStatus::Unmodified;
            // Just applied rows lose their log entry; the others stay pending with their numbers,
            // which is why NextChange is not started again here.
            FStore->Log.erase(r);
        }
        order.push_back(r);
    }
    // Swapped in after the loop, which still runs over the old list.
    FStore->Order = std::move(order);
    ++FStore->Version;
    if (valuesChanged)
        NotifyAll(FStore);
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    // Drops this cursor's own edit before the records are set back.
    Cancel();
    FStore->TakeOut(TUpdateStatus::Inserted);
    for (Record* r : FStore->Order) {
        // Modified and deleted records alike get their loaded values again, which brings the
        // deleted ones back to life at their old place in Order.
        if (r->Status == TUpdateStatus::Modified || r->Status == TUpdateStatus::Deleted)
            if (const auto it = FStore->Log.find(r); it != FStore->Log.end())
                r->Values = it->second.Original;
        r->Status = TUpdateStatus::Unmodified;
    }
    FStore->Log.clear();
    // Values changed and records came and went without the orders being told, so they are built
    // anew at the next use.
    FStore->DropIndexes();
    FStore->NextChange = 1;
    ++FStore->Version;
    NotifyAll(FStore);
}
