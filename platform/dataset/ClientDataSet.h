#pragma once

#include "dataset/DataPacket.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
struct TApplyResult;

// One field of a record set, read and written at the record set's current record (in Edit or Insert
// state: the record being edited). Owned by its TClientDataSet; a pointer stays valid while the record
// set keeps the same field definitions (reloading data of the same structure keeps it).
class TField final
{
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const QString& FieldName() const noexcept { return FDef.Name; }
    TFieldType DataType() const noexcept { return FDef.DataType; }
    int Size() const noexcept { return FDef.Size; }
    int Index() const noexcept { return FIndex; }
    TClientDataSet& DataSet() const noexcept { return FDataSet; }

    // Reads. NULL reads as "", 0, 0.0, an invalid QDateTime or an empty byte array; a value that does not
    // convert raises EConvertError.
    QVariant AsVariant() const;
    QString AsString() const; // dates as "yyyy-MM-dd hh:mm:ss"
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    bool IsNull() const;

    // Writes; the record set must be in Edit or Insert state (EDataSetError otherwise). The value is
    // converted to the field's type (EConvertError when it does not convert; "" stores NULL in a field that
    // is not text). Each write fires TDataSetEvent::DataChange with this field.
    void SetAsVariant(const QVariant& value);
    void SetAsString(const QString& value) { SetAsVariant(QVariant(value)); }
    void SetAsInteger(int value) { SetAsVariant(QVariant(qlonglong(value))); }
    void SetAsFloat(double value) { SetAsVariant(QVariant(value)); }
    void SetAsDateTime(const QDateTime& value) { SetAsVariant(QVariant(value)); }
    void SetAsBytes(const QByteArray& value) { SetAsVariant(QVariant(value)); }
    void Clear() { SetAsVariant(QVariant()); }

private:
    friend class TClientDataSet;
    TField(TClientDataSet& dataSet, int index, TFieldDef def);

    TClientDataSet& FDataSet;
    int FIndex;
    TFieldDef FDef;
};

enum class TDataSetState
{
    Inactive, // no data (never loaded, or closed)
    Browse,
    Edit,  // the current record is being changed (Edit)
    Insert // a new record is being made (Insert, Append)
};

// What observers of a record set are told.
// - DataChange: the current record is another one (the cursor moved), the records changed (a post,
//   delete, load, cancel of updates, new index order, new master record: field is null), or a field of the
//   record being edited was set (field is that field).
// - StateChange: State() changed.
// - Destroying: the record set is being destroyed; drop every pointer to it.
enum class TDataSetEvent
{
    DataChange,
    StateChange,
    Destroying
};

enum class TLocateOption
{
    CaseInsensitive = 0x1, // texts compared ignoring letter case
    PartialKey = 0x2       // a text field matches when it begins with the value
};
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

using TDataSetObserver = std::function<void(TDataSetEvent event, TField* field)>;

// An in-memory record set: rows of a TDataPacket, a cursor, an edit buffer and a change log.
//
// Records. Data() and SetData() move the whole contents, change log included; a packet read from a query
// loads as unchanged rows. Every Post, Delete and edit is logged: an inserted row as Inserted, a changed row
// as Modified with its original values exactly as loaded (kept through later edits), a deleted row as
// Deleted with its original values. Delta() is that log, ChangeCount() its number of rows; MergeChangeLog()
// makes the current rows the unchanged state, CancelUpdates() returns to it. SaveToFile()/LoadFromFile()
// keep rows and log together (format: TDataPacket::SaveToFile). A date and time is kept as its text, as
// the database stores it; a value written to a DateTime field is rounded to the minute, the precision
// the database keeps, so a record set applied twice still finds its rows.
//
// Cursor. First/Next/Prior/Last move over the records in the order of IndexFieldNames ("entry;type;name":
// ascending by each field in turn, values ordered as the database orders them (DataValues::Compare),
// ties in record order); Bof/Eof behave as usual (First; while (!Eof()) { ...; Next(); }). RecNo counts
// from 1. Moving the cursor, Locate, FindKey, a range, a new index and a new master record first post a
// changed edit (or cancel an unchanged one).
//
// Orders. An order is built once, with the first bytes of each row's key (texts folded only that far)
// kept with it, and shared by every record set over the same records that uses the same index fields
// (clones included); Post, Insert and Delete move, add or remove the one row in each order, nothing is
// sorted again. Setting the index in force again costs nothing. An order no record set uses any more is
// dropped. Rows keep their values as the packet held them (TRowValues: texts in UTF-8, shared with the
// packets that Data() and Delta() give); a value is made a QVariant when it is read.
//
// Seek and range. FindKey and SetRange work on the leading fields of the index: with IndexFieldNames
// "Parent;Name", SetRange(5, 5) shows the records whose Parent is 5, in name order, found by binary
// search, so its cost is that of the records in range. Texts compare as the database compares them.
//
// Master-detail. With SetMasterSource and SetMasterFields ("code"), the record set shows only the records
// whose first index fields (one per master field, "entry" of "entry;type;name") equal the master's current
// values, and follows the master's cursor: each new master record moves it to its first record. That is
// a range of the detail's order: a move of the master costs the detail records of that master only.
// Without a master record it shows none. New records get no link values of their own.
//
// Clones. CloneCursor shares the records, the change log and the orders of another record set: a change
// through one is seen by all, each with its own cursor, index, range, master link and edit buffer.
// Records live as long as one record set that shares them.
//
// Field pointers (FieldByName) stay valid while the field definitions stay the same.
// Field names are matched ignoring letter case. Errors raise EDataSetError. Not thread-safe.
class TClientDataSet final
{
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // Contents
    TDataPacket Data() const; // rows with their change log; an empty packet while inactive
    // Replaces the records of this set and of its clones; every cursor goes to the first record. Raises
    // EDataSetError, changing nothing, when the packet is inconsistent or lacks a field of IndexFieldNames.
    void SetData(const TDataPacket& packet);
    void SetData(TDataPacket&& packet); // the same, taking the rows over
    bool Active() const noexcept;
    void Close(); // leaves the records to the clones, if any; State() becomes Inactive
    TDataSetState State() const noexcept { return FState; }
    void LoadFromFile(const QString& fileName);
    void
    SaveToFile(const QString& fileName) const; // posted rows and the change log; unposted edits are not saved
    void EmptyDataSet();                       // removes every record and the change log, keeps the fields

    // Fields
    int FieldCount() const;
    TField* Fields(int index) const;
    TField* FindField(QStringView name) const;   // nullptr when there is none
    TField* FieldByName(QStringView name) const; // raises EDataSetError when there is none

    // Cursor
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const;
    bool Eof() const;
    int RecNo() const;        // 1 .. RecordCount(), 0 without records
    void SetRecNo(int recNo); // outside 1 .. RecordCount() nothing happens
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // A number that changes whenever the records this cursor shows change (which records, their order
    // or their values: a post, delete, load, new index order, new master record, closing), and never
    // when only the cursor moves. An observer of DataChange compares it to tell the two apart.
    quint64 RecordsGeneration() const;
    // Moves to the first record (in index order) whose fields ("a;b") hold the values: one value, or a
    // QVariantList with one value per field. Answers false and stays put when none does.
    bool Locate(const QString& fieldNames, const QVariant& values, TLocateOptions options = {});
    // Moves to the first record (in index order) whose leading index fields equal the values (one value,
    // or a QVariantList of one value per leading field, at most as many as there are index fields); binary
    // search. Answers false and stays put when none does (or a value does not convert to its field).
    bool FindKey(const QVariant& values);

    // Editing
    void Append(); // a new record, placed at the end of the record order
    void Insert(); // a new record, placed before the current one in the record order
    void Edit();   // on an empty record set: Insert()
    void Post();   // stores the edit; nothing happens in Browse state
    void Cancel(); // drops the edit
    void Delete(); // deletes the current record (in Insert state: Cancel); the next one becomes current
    void CheckBrowseMode();         // Post when the edit changed a field, else Cancel
    bool Modified() const noexcept; // in Edit or Insert state, a field was set

    // Order and links
    const QString& IndexFieldNames() const noexcept { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& names); // "" restores the record order; the current record stays
    TClientDataSet* MasterSource() const noexcept { return FMaster; }
    void SetMasterSource(TClientDataSet* master);
    const QString& MasterFields() const noexcept { return FMasterFields; }
    void SetMasterFields(const QString& names);
    // Shows only the records whose leading index fields lie between the start and the end values,
    // both included (each one value or a QVariantList, as FindKey takes them) and moves to the first of
    // them; no record when a value does not convert to its field. Raises EDataSetError without index
    // fields enough, or on a record set that has a master. A new index cancels the range.
    void SetRange(const QVariant& startValues, const QVariant& endValues);
    void CancelRange();
    // Shares source's records and orders; with reset false the index, range and master link are copied
    // too. The cursor starts on source's current record.
    void CloneCursor(TClientDataSet& source, bool reset);

    // Change log
    TDataPacket Delta() const; // the logged rows in the order of their first change
    int ChangeCount() const;
    void MergeChangeLog(); // posts a pending edit first
    // Merges only the rows that an apply reached the database with (TApplyResult, DataSetProvider.h):
    // an applied deletion goes, other applied rows become unchanged and an inserted row takes the
    // identity the table gave it, so that a later change finds its row; the rest stays in the log. The
    // current record stays. Posts a pending edit first.
    void MergeChangeLog(const TApplyResult& applied);
    void CancelUpdates(); // drops a pending edit first

    // Notifications; an observer may subscribe, unsubscribe or destroy the record set while it is told.
    int Subscribe(TDataSetObserver observer);
    void Unsubscribe(int id);

private:
    friend class TField;
    struct Record;
    struct Index;
    struct Store;
    struct Probe;
    struct Bounds;

    void CheckActive() const;
    void Attach(std::shared_ptr<Store> store);
    void Detach();
    void EnsureFields() const;
    void EnsureView() const;
    Bounds ViewBounds() const;
    Record* RecordAt(int pos) const;
    Record* CurrentRecord() const;
    QVariant FieldValue(int index) const;
    // The current record's values as kept, when they are what FieldValue reads (not while editing or
    // inserting); nullptr when there are none.
    const TRowValues* PostedValues() const;
    void SetFieldValue(TField& field, const QVariant& value);
    void SetCursor(int pos, bool bof, bool eof);
    void StartInsert(bool append);
    void EndEdit(); // back to Browse without storing
    void EndEditsOfAll(std::vector<TClientDataSet*>& changedState);
    QList<int> ResolveFields(const QStringList& names, bool raise) const;
    bool ProbeOf(const QVariant& values, Probe& probe) const;
    void LinkMaster(TClientDataSet* master);
    void RefreshMasterRange(bool force);
    void MoveToFirstInView();
    void Fire(TDataSetEvent event, TField* field = nullptr);
    static void NotifyAll(const std::shared_ptr<Store>& store);

    std::shared_ptr<Store> FStore;
    mutable std::vector<std::unique_ptr<TField>> FFields;
    mutable quint64 FFieldsVersion = 0;

    // The view: the part [FLow, FHigh) of the order FIndex, as of the store's FSyncedVersion.
    mutable std::shared_ptr<Index> FIndex;
    mutable qsizetype FLow = 0;
    mutable qsizetype FHigh = 0;
    mutable quint64 FSyncedVersion = 0;
    mutable quint64 FSyncedEpoch = 0;
    mutable bool FViewDirty = true;
    mutable quint64 FRecordsGeneration = 1;
    mutable int FPos = -1;
    mutable Record* FCurrent = nullptr;
    bool FBof = true;
    bool FEof = true;

    TDataSetState FState = TDataSetState::Inactive;
    QVariantList FBuffer;
    bool FModified = false;
    Record* FEditRecord = nullptr;   // the record being edited
    Record* FInsertBefore = nullptr; // the record a new record goes before; nullptr = at the end

    QString FIndexFieldNames;
    QStringList FIndexFields;

    TClientDataSet* FMaster = nullptr;
    int FMasterSubscription = 0;
    QString FMasterFields;
    QStringList FMasterFieldList;
    bool FRangeActive = false;
    bool FRangeHasRecord = false;
    QVariantList FRangeValues;
    bool FUserRange = false;
    QVariant FRangeStart;
    QVariant FRangeEnd;

    struct Observer
    {
        int Id;
        TDataSetObserver Fn;
    };
    std::vector<Observer> FObservers;
    int FNextObserverId = 1;
    std::shared_ptr<bool> FAlive;
};
