#include "dataset/ClientDataSet.h"

#include "db/SqlDatabase.h"

#include <QLocale>

#include <algorithm>
#include <limits>

// A record of the shared store. Id is unique within the store and never reused, so cursors can find
// their record again after the records changed.
struct TClientDataSet::Record
{
    quint64 Id = 0;
    TPacketRow Row;
};

// The records and change log shared by a record set and its clones.
struct TClientDataSet::Store
{
    QList<TFieldDef> Fields;
    std::vector<std::unique_ptr<Record>> Records; // record order; deleted rows stay (hidden) for the log
    quint64 NextId = 1;
    qint64 NextChange = 1;
    quint64 Version = 1;          // raised by every change of the records
    quint64 StructureVersion = 1; // raised when the field definitions change
    std::vector<TClientDataSet*> Cursors;

    int IndexOf(quint64 id) const
    {
        for (size_t i = 0; i < Records.size(); ++i)
            if (Records[i]->Id == id)
                return int(i);
        return -1;
    }
    Record* Find(quint64 id) const
    {
        const int i = IndexOf(id);
        return i < 0 ? nullptr : Records[size_t(i)].get();
    }
    bool HasCursor(const TClientDataSet* c) const
    {
        return std::find(Cursors.begin(), Cursors.end(), c) != Cursors.end();
    }
};

namespace {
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
} // namespace

// ---------------------------------------------------------------------------------------------------------
// TField

TField::TField(TClientDataSet& dataSet, int index, TFieldDef def)
    : FDataSet(dataSet), FIndex(index), FDef(std::move(def))
{
}

QVariant TField::AsVariant() const
{
    return FDataSet.FieldValue(FIndex);
}

bool TField::IsNull() const
{
    return AsVariant().isNull();
}

QString TField::AsString() const
{
    const QVariant v = AsVariant();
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
    const QVariant v = DataValues::Convert(AsVariant(), TFieldType::Integer);
    const qlonglong i = v.toLongLong();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(i));
    return int(i);
}

double TField::AsFloat() const
{
    return DataValues::Convert(AsVariant(), TFieldType::Float).toDouble();
}

QDateTime TField::AsDateTime() const
{
    return DataValues::Convert(AsVariant(), TFieldType::DateTime).toDateTime();
}

QByteArray TField::AsBytes() const
{
    return DataValues::Convert(AsVariant(), TFieldType::Blob).toByteArray();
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
        Fire(TDataSetEvent::Destroying);
    } catch (...) {
        // Observers are told as a courtesy; a failing one must not stop the destruction.
    }
    *FAlive = false;
    if (FMaster && FMasterSubscription)
        FMaster->Unsubscribe(FMasterSubscription);
    Detach();
}

void TClientDataSet::Attach(std::shared_ptr<Store> store)
{
    Detach();
    FStore = std::move(store);
    FStore->Cursors.push_back(this);
    FFieldsVersion = 0;
    FViewDirty = true;
}

void TClientDataSet::Detach()
{
    if (!FStore)
        return;
    auto& c = FStore->Cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    FStore.reset();
    FView.clear();
    FPos = -1;
    FCurrentId = 0;
}

int TClientDataSet::Subscribe(TDataSetObserver observer)
{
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
    const std::shared_ptr<bool> alive = FAlive;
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
    if (FFieldsVersion == FStore->StructureVersion)
        return;
    FFields.clear();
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

QList<int> TClientDataSet::ResolveFields(const QStringList& names, bool raise) const
{
    QList<int> out;
    if (!FStore)
        return out;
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

void TClientDataSet::EnsureView() const
{
    if (!FStore) {
        FView.clear();
        FPos = -1;
        FCurrentId = 0;
        return;
    }
    if (!FViewDirty && FViewVersion == FStore->Version)
        return;

    const QList<int> order = ResolveFields(FIndexFields, false);
    QList<int> link;
    bool showNone = false;
    if (FRangeActive) {
        link = order.mid(0, FMasterFieldList.size());
        showNone =
            !FRangeHasRecord || link.size() < FMasterFieldList.size() || FRangeValues.size() < link.size();
    }

    FView.clear();
    if (!showNone) {
        for (const auto& r : FStore->Records) {
            if (r->Row.Status == TUpdateStatus::Deleted)
                continue;
            bool in = true;
            for (int k = 0; in && k < link.size(); ++k)
                in = DataValues::Compare(r->Row.Values[link[k]], FRangeValues[k]) == 0;
            if (in)
                FView.push_back(r.get());
        }
    }
    if (!order.isEmpty())
        std::stable_sort(FView.begin(), FView.end(), [&order](const Record* a, const Record* b) {
            for (int i : order) {
                const int c = DataValues::Compare(a->Row.Values[i], b->Row.Values[i]);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });

    int pos = -1;
    if (FCurrentId != 0)
        for (size_t i = 0; i < FView.size(); ++i)
            if (FView[i]->Id == FCurrentId) {
                pos = int(i);
                break;
            }
    if (pos < 0 && !FView.empty())
        pos = std::clamp(FPos, 0, int(FView.size()) - 1);
    FPos = FView.empty() ? -1 : pos;
    FCurrentId = FPos < 0 ? 0 : FView[size_t(FPos)]->Id;
    FViewVersion = FStore->Version;
    FViewDirty = false;
}

const TClientDataSet::Record* TClientDataSet::CurrentRecord() const
{
    EnsureView();
    return FPos < 0 ? nullptr : FView[size_t(FPos)];
}

QVariant TClientDataSet::FieldValue(int index) const
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return FBuffer.value(index);
    const Record* r = CurrentRecord();
    if (!r || r->Row.Values.size() <= index)
        return {};
    return r->Row.Values[index];
}

void TClientDataSet::SetFieldValue(TField& field, const QVariant& value)
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    FBuffer[field.Index()] = DataValues::Convert(value, field.DataType());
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
    p.Rows.reserve(qsizetype(FStore->Records.size()));
    for (const auto& r : FStore->Records)
        p.Rows.append(r->Row);
    return p;
}

void TClientDataSet::SetData(const TDataPacket& packet)
{
    packet.Validate();
    for (const QString& n : std::as_const(FIndexFields))
        if (packet.FieldIndex(n) < 0)
            RaiseFieldNotFound(n);

    if (!FStore)
        Attach(std::make_shared<Store>());
    const std::shared_ptr<Store> store = FStore;

    std::vector<TClientDataSet*> changedState;
    for (TClientDataSet* c : store->Cursors) {
        if (c->FState != TDataSetState::Browse)
            changedState.push_back(c);
        c->EndEdit();
        c->FState = TDataSetState::Browse;
    }
    if (store->Fields != packet.Fields)
        ++store->StructureVersion;
    store->Fields = packet.Fields;
    store->Records.clear();
    store->Records.reserve(size_t(packet.Rows.size()));
    qint64 lastChange = 0;
    for (const TPacketRow& row : packet.Rows) {
        auto r = std::make_unique<Record>();
        r->Id = store->NextId++;
        r->Row = row;
        lastChange = std::max(lastChange, row.ChangeOrder);
        store->Records.push_back(std::move(r));
    }
    store->NextChange = lastChange + 1;
    ++store->Version;

    for (TClientDataSet* c : store->Cursors) {
        // A clone whose index names a field the new data lacks falls back to the record order.
        for (const QString& n : std::as_const(c->FIndexFields))
            if (packet.FieldIndex(n) < 0) {
                c->FIndexFields.clear();
                c->FIndexFieldNames.clear();
                break;
            }
        c->FCurrentId = 0;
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
    Cancel();
    FStore->Records.clear();
    FStore->NextChange = 1;
    ++FStore->Version;
    NotifyAll(std::shared_ptr<Store>(FStore));
}

// ---------------------------------------------------------------------------------------------------------
// Cursor

void TClientDataSet::SetCursor(int pos, bool bof, bool eof)
{
    const quint64 before = FCurrentId;
    FPos = pos;
    FCurrentId = pos < 0 ? 0 : FView[size_t(pos)]->Id;
    FBof = bof;
    FEof = eof;
    if (FCurrentId != before)
        Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    SetCursor(FView.empty() ? -1 : 0, true, FView.empty());
}

void TClientDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    SetCursor(int(FView.size()) - 1, FView.empty(), true);
}

void TClientDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    EnsureView();
    if (FPos + 1 < int(FView.size()))
        SetCursor(FPos + 1, false, false);
    else
        FEof = true;
}

void TClientDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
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
    return FPos + 1;
}

void TClientDataSet::SetRecNo(int recNo)
{
    CheckActive();
    EnsureView();
    if (recNo < 1 || recNo > int(FView.size()))
        return;
    CheckBrowseMode();
    EnsureView();
    if (recNo <= int(FView.size()))
        SetCursor(recNo - 1, false, false);
}

int TClientDataSet::RecordCount() const
{
    EnsureView();
    return int(FView.size());
}

bool TClientDataSet::Locate(const QString& fieldNames, const QVariant& values, TLocateOptions options)
{
    CheckActive();
    const QList<int> fields = ResolveFields(SplitNames(fieldNames), true);
    if (fields.isEmpty())
        return false;
    QVariantList keys;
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
            const QVariant& v = r->Row.Values[fields[k]];
            const QVariant& key = keys[k];
            if (key.isNull() || v.isNull()) {
                if (key.isNull() != v.isNull())
                    return false;
                continue;
            }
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
    EnsureView();
    for (size_t i = 0; i < FView.size(); ++i)
        if (matches(FView[i])) {
            SetCursor(int(i), false, false);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Editing

bool TClientDataSet::Modified() const noexcept
{
    return FModified && (FState == TDataSetState::Edit || FState == TDataSetState::Insert);
}

void TClientDataSet::EndEdit()
{
    FBuffer.clear();
    FModified = false;
    FEditId = 0;
    FInsertBeforeId = 0;
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        FState = TDataSetState::Browse;
}

void TClientDataSet::StartInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    const Record* current = CurrentRecord();
    FInsertBeforeId = (append || !current) ? 0 : current->Id;
    FBuffer = QVariantList(FStore->Fields.size());
    FModified = false;
    FState = TDataSetState::Insert;
    FBof = FEof = false;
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
    const Record* current = CurrentRecord();
    if (!current) {
        Insert();
        return;
    }
    FEditId = current->Id;
    FBuffer = current->Row.Values;
    FModified = false;
    FState = TDataSetState::Edit;
    Fire(TDataSetEvent::StateChange);
}

void TClientDataSet::Post()
{
    CheckActive();
    if (FState == TDataSetState::Edit) {
        Record* r = FStore->Find(FEditId);
        if (!r || r->Row.Status == TUpdateStatus::Deleted) {
            EndEdit();
            Fire(TDataSetEvent::StateChange);
            throw EDataSetError(QStringLiteral("The record being edited no longer exists"));
        }
        const bool changed = FModified;
        if (changed) {
            if (r->Row.Status == TUpdateStatus::Unmodified) {
                r->Row.OriginalValues = r->Row.Values;
                r->Row.Status = TUpdateStatus::Modified;
                r->Row.ChangeOrder = FStore->NextChange++;
            }
            r->Row.Values = FBuffer;
            ++FStore->Version;
        }
        FCurrentId = FEditId;
        EndEdit();
        const std::shared_ptr<Store> store = FStore;
        Fire(TDataSetEvent::StateChange);
        if (changed)
            NotifyAll(store);
        return;
    }
    if (FState == TDataSetState::Insert) {
        auto r = std::make_unique<Record>();
        r->Id = FStore->NextId++;
        r->Row.Values = FBuffer;
        r->Row.Status = TUpdateStatus::Inserted;
        r->Row.ChangeOrder = FStore->NextChange++;
        const int at = FInsertBeforeId ? FStore->IndexOf(FInsertBeforeId) : -1;
        FCurrentId = r->Id;
        if (at < 0)
            FStore->Records.push_back(std::move(r));
        else
            FStore->Records.insert(FStore->Records.begin() + at, std::move(r));
        ++FStore->Version;
        EndEdit();
        FBof = FEof = false;
        const std::shared_ptr<Store> store = FStore;
        Fire(TDataSetEvent::StateChange);
        NotifyAll(store);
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
    if (FModified)
        Post();
    else
        Cancel();
}

void TClientDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    const bool wasEditing = FState == TDataSetState::Edit;
    EndEdit();
    EnsureView();
    if (FPos < 0) {
        if (wasEditing)
            Fire(TDataSetEvent::StateChange);
        throw EDataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    Record* r = FView[size_t(FPos)];
    switch (r->Row.Status) {
    case TUpdateStatus::Inserted:
        FStore->Records.erase(FStore->Records.begin() + FStore->IndexOf(r->Id));
        break;
    case TUpdateStatus::Unmodified:
        r->Row.OriginalValues = r->Row.Values;
        r->Row.ChangeOrder = FStore->NextChange++;
        [[fallthrough]];
    case TUpdateStatus::Modified:
        r->Row.Values.clear();
        r->Row.Status = TUpdateStatus::Deleted;
        break;
    case TUpdateStatus::Deleted:
        break;
    }
    ++FStore->Version;
    const int oldPos = FPos;
    FCurrentId = 0;
    EnsureView(); // the record after the deleted one takes its place
    FBof = FView.empty();
    FEof = oldPos >= int(FView.size());
    const std::shared_ptr<Store> store = FStore;
    if (wasEditing)
        Fire(TDataSetEvent::StateChange);
    NotifyAll(store);
}

// ---------------------------------------------------------------------------------------------------------
// Order, links, clones

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    const QStringList list = SplitNames(names);
    if (FStore)
        ResolveFields(list, true);
    CheckBrowseMode();
    FIndexFieldNames = names;
    FIndexFields = list;
    FViewDirty = true;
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
    FMasterSubscription = master->Subscribe([this](TDataSetEvent event, TField*) {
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
    if (active && FMaster->Active() &&
        (FMaster->State() == TDataSetState::Insert || FMaster->RecordCount() > 0)) {
        hasRecord = true;
        for (const QString& name : std::as_const(FMasterFieldList)) {
            const TField* f = FMaster->FindField(name);
            values.append(f ? f->AsVariant() : QVariant());
        }
    }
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
    if (!FStore)
        return;
    CheckBrowseMode();
    EnsureView();
    FPos = FView.empty() ? -1 : 0;
    FCurrentId = FPos < 0 ? 0 : FView[0]->Id;
    FBof = true;
    FEof = FView.empty();
    Fire(TDataSetEvent::DataChange);
}

void TClientDataSet::CloneCursor(TClientDataSet& source, bool reset)
{
    if (&source == this)
        return;
    source.CheckActive();
    source.EnsureView();
    const bool wasEditing = FState == TDataSetState::Edit || FState == TDataSetState::Insert;
    const bool wasInactive = FState == TDataSetState::Inactive;
    EndEdit();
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
    } else {
        if (source.FMaster != FMaster)
            LinkMaster(source.FMaster);
        FIndexFieldNames = source.FIndexFieldNames;
        FIndexFields = source.FIndexFields;
        FMasterFields = source.FMasterFields;
        FMasterFieldList = source.FMasterFieldList;
        FRangeActive = source.FRangeActive;
        FRangeHasRecord = source.FRangeHasRecord;
        FRangeValues = source.FRangeValues;
    }
    FCurrentId = source.FCurrentId;
    FPos = source.FPos;
    FViewDirty = true;
    EnsureView();
    FBof = FPos <= 0;
    FEof = FView.empty();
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
    for (const auto& r : FStore->Records)
        if (r->Row.Status != TUpdateStatus::Unmodified)
            p.Rows.append(r->Row);
    std::stable_sort(p.Rows.begin(), p.Rows.end(),
                     [](const TPacketRow& a, const TPacketRow& b) { return a.ChangeOrder < b.ChangeOrder; });
    return p;
}

int TClientDataSet::ChangeCount() const
{
    if (!FStore)
        return 0;
    return int(std::count_if(FStore->Records.begin(), FStore->Records.end(),
                             [](const auto& r) { return r->Row.Status != TUpdateStatus::Unmodified; }));
}

void TClientDataSet::MergeChangeLog()
{
    CheckActive();
    CheckBrowseMode();
    auto& recs = FStore->Records;
    recs.erase(std::remove_if(recs.begin(), recs.end(),
                              [](const auto& r) { return r->Row.Status == TUpdateStatus::Deleted; }),
               recs.end());
    for (auto& r : recs) {
        r->Row.Status = TUpdateStatus::Unmodified;
        r->Row.OriginalValues.clear();
        r->Row.ChangeOrder = 0;
    }
    FStore->NextChange = 1;
    ++FStore->Version;
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    auto& recs = FStore->Records;
    recs.erase(std::remove_if(recs.begin(), recs.end(),
                              [](const auto& r) { return r->Row.Status == TUpdateStatus::Inserted; }),
               recs.end());
    for (auto& r : recs) {
        if (r->Row.Status == TUpdateStatus::Modified || r->Row.Status == TUpdateStatus::Deleted)
            r->Row.Values = r->Row.OriginalValues;
        r->Row.Status = TUpdateStatus::Unmodified;
        r->Row.OriginalValues.clear();
        r->Row.ChangeOrder = 0;
    }
    FStore->NextChange = 1;
    ++FStore->Version;
    NotifyAll(FStore);
}
