/*
 * Carries one entry from fetch to store. LoadFromPackets fills the record sets and copies the row
 * into fields, the setters change those fields and mostly the row too, and BuildSavePackets writes
 * the fields back and answers the change logs. Events of the Entries record set and of the folder
 * list's selection are passed on to the observers. Once a store succeeds, the flags are cleared
 * and the logs merged, which together make the entry count as unmodified again.
 */
#include "engine/EntryData.h"

#include "IUiServices.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "uSystemImageList.h"

#include "dataset/ClientDataSet.h"
#include "shell/DesktopOpen.h"
#include "shell/FileOperations.h"

#include <QDirIterator>

#include <algorithm>

using namespace EngineSupport;
namespace {
// The counter of entry file codes.
const QString EntryFilesTable = QStringLiteral("entryfiles");

// The variant must hold a TDataPacket itself. Without the type check, value() would quietly turn a
// null or foreign variant into an empty packet.
TDataPacket PacketOf(const QVariantList& Data, int Index)
{
    if (Index >= Data.size() || Data[Index].metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(QStringLiteral("The entry's data lack packet %1.").arg(Index));
    return Data[Index].value<TDataPacket>();
}

// In memory 0 stands for no category, in the row a null does: 7 gives 7, 0 gives an invalid
// QVariant.
QVariant CodeOrNull(int Code)
{
    return Code != 0 ? QVariant(Code) : QVariant();
}
} // namespace

TEntryData::TEntryData(TdmMain& Main, bool WatchFolder)
    : FMain(Main), FRecordSet(std::make_unique<TClientDataSet>()),
      FFilesSet(std::make_unique<TClientDataSet>()), FWatchFolder(WatchFolder)
{
    // Destroying is left out, because an observer told then would read an entry whose record set
    // is going away.
    FRecordSetSubscription = FRecordSet->Subscribe([this](TDataSetEvent Event, TField*) {
        if (Event != TDataSetEvent::Destroying)
            NotifyObservers();
    });
    FFolderFiles = std::make_unique<TFolderFiles>(FMain, this);
    FFolderFiles->OnSelectionChange = [this](TGenericFiles&) { NotifyObservers(); };
    FEntryFiles = std::make_unique<TEntryFiles>(FMain, FFilesSet.get());
    // A new entry builds its archive on its first save.
    FFolderFiles->SetModified();
}

// Unsubscribing comes first, so nothing the record set does during the teardown reaches the
// observers. The file lists go before the record sets, since the stored list was given FFilesSet
// as a plain pointer.
TEntryData::~TEntryData()
{
    FRecordSet->Unsubscribe(FRecordSetSubscription);
    FFolderFiles.reset(); // with its observers
    FEntryFiles.reset();
    FObservers.clear();
    FFilesSet.reset();
    FRecordSet.reset();
}

// Looked up at each call, because a reload of the tree frees its categories. Don't keep the result
// across a reload.
TCategory* TEntryData::Category() const
{
    const TCategories* tree = FMain.Categories();
    return tree && FCategoryCode != 0 ? tree->FindByCode(FCategoryCode) : nullptr;
}

// An override is answered exactly as it was set. Otherwise code 12 gives the extract folder
// followed by "12/"; nothing is put between them, so ExtractFolder has to end with a slash.
QString TEntryData::GetFolder() const
{
    if (!FFolderOverride.isEmpty())
        return FFolderOverride;
    return FMain.ExtractFolder() + QString::number(FCode) + QLatin1Char('/');
}

QString TEntryData::GetCompressionFileName() const
{
    return FMain.CompressionFolder() + QString::number(FCode) + QStringLiteral(".zip");
}

QString TEntryData::GetZipFileName() const
{
    return FMain.ExtractFolder() + QString::number(FCode) + QStringLiteral(".zip");
}

void TEntryData::LoadFromPackets(const QVariantList& Data)
{
    FModified = false;
    FPasswordChanged = false;
    FRecordSet->SetData(PacketOf(Data, 0));
    FFilesSet->SetData(PacketOf(Data, 1));
    // An empty packet is an error only for an entry with a code. With code 0 it belongs to a new
    // entry, and the fields below take their empty defaults.
    if (FRecordSet->IsEmpty() && FCode != 0) {
        WarningBox(StringResources::SEntryNotFound().arg(FCode));
        throw EAbort();
    }
    FRecordSet->First();
    const bool row = !FRecordSet->IsEmpty();
    // Answers nullptr without a row, so each use below tests row before it follows the pointer.
    const auto field = [&](const QString& Name) { return row ? FRecordSet->FieldByName(Name) : nullptr; };
    FCode = row ? field(EntryFields::Code)->AsInteger() : FCode;
    const int category = row ? field(EntryFields::Category)->AsInteger() : 0;
    const TCategories* tree = FMain.Categories();
    // A code the tree does not know counts as no category, and the next BuildSavePackets then
    // writes null to the column.
    FCategoryCode = category != 0 && tree && tree->FindByCode(category) ? category : 0;
    FTitle = row ? field(EntryFields::Title)->AsString() : QString();
    FKeywords = row ? field(EntryFields::Keywords)->AsString() : QString();
    FPasswordProtected = row && field(EntryFields::PasswordProtected)->AsInteger() == 1;
    FDateCreated = row ? field(EntryFields::DateCreated)->AsDateTime().date() : QDate();
    FDateModified = row ? field(EntryFields::DateModified)->AsDateTime().date() : QDate();
    FComments = row ? field(EntryFields::Comments)->AsString() : QString();
    FSource = row ? field(EntryFields::Source)->AsString() : QString();
    if (FCode != 0) {
        // An older archive of the entry must never be taken for this one.
        const QString zip = GetZipFileName();
        // Not through a link put in the place of the extract folder.
        QString error;
        if (!ShellFiles::MakeFolder(QFileInfo(zip).path(), &error))
            throw Exception(error);
        QFile::remove(zip);
        FMain.Connection().SaveEntryItemsToFile(FCode, zip);
        // The constructor marked the list modified so that a new entry gets an archive. This entry
        // has one already, so the mark goes until something changes.
        FFolderFiles->ClearModified();
    }
}

QVariantList TEntryData::BuildSavePackets()
{
    // The columns below are written from the fields whether they changed or not, so the fields
    // decide what is stored. DateCreated and Guid are not among them: they keep what the row
    // holds.
    FRecordSet->Edit();
    FRecordSet->FieldByName(EntryFields::Code)->SetAsInteger(FCode);
    FRecordSet->FieldByName(EntryFields::Title)->SetAsString(FTitle);
    FRecordSet->FieldByName(EntryFields::Keywords)->SetAsString(FKeywords);
    FRecordSet->FieldByName(EntryFields::Category)->SetAsVariant(CodeOrNull(FCategoryCode));
    FRecordSet->FieldByName(EntryFields::Source)->SetAsString(FSource);
    FRecordSet->FieldByName(EntryFields::PasswordProtected)->SetAsInteger(FPasswordProtected ? 1 : 0);
    FRecordSet->FieldByName(EntryFields::DateModified)->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
    if (FComments.isEmpty())
        FComments = QStringLiteral(" ");
    FRecordSet->FieldByName(EntryFields::Comments)->SetAsString(FComments);
    FRecordSet->Post();

    if (!HasFilesToStore()) {
        WarningBox(StringResources::SMustStoreAtLeastOneFile());
        throw EAbort();
    }
    // A code for every item, selected or not; only the selected ones take one.
    int code = FMain.Connection().ReserveRecordIds(EntryFilesTable, FFolderFiles->Count());
    // The old rows are deleted one by one rather than replaced by new data, so that the change log
    // carries their removal along with the rows appended below.
    while (!FFilesSet->IsEmpty()) {
        FFilesSet->First();
        FFilesSet->Delete();
    }
    for (int i = 0; i < FFolderFiles->Count(); ++i) {
        if (!FFolderFiles->IsSelected(i))
            continue;
        const TEntryItem* item = FFolderFiles->GetItem(i);
        FFilesSet->Append();
        // With five items, codes reserved from 100 on and only the second and fourth item
        // selected, the rows get 100 and 101, while 102 to 104 stay unused.
        FFilesSet->FieldByName(FileFields::Code)->SetAsInteger(code++);
        FFilesSet->FieldByName(FileFields::Entry)->SetAsInteger(FCode);
        FFilesSet->FieldByName(FileFields::Type)->SetAsInteger(item->FKind);
        FFilesSet->FieldByName(FileFields::FileSize)->SetAsVariant(item->FSize);
        FFilesSet->FieldByName(FileFields::Name)->SetAsString(item->FName);
        FFilesSet->Post();
    }
    // The stored list is refilled here because the rows it shows have just been replaced.
    FEntryFiles->LoadEntry(FCode);
    return BuildDeltaArray({FRecordSet.get(), FFilesSet.get()});
}

// Leaves the record in edit state. BuildSavePackets posts it later, and until then IsModified
// counts the open edit.
void TEntryData::EditField(const QString& Field, const QVariant& Value)
{
    FRecordSet->Edit();
    FRecordSet->FieldByName(Field)->SetAsVariant(Value);
}

// The row is edited before the field is assigned, so an edit that raises leaves the field with its
// old text.
void TEntryData::SetText(QString& Field, const QString& Column, const QString& Value)
{
    if (Value == Field)
        return;
    EditField(Column, Value);
    Field = Value;
}

void TEntryData::SetTitle(const QString& Value)
{
    SetText(FTitle, EntryFields::Title, Value);
}

void TEntryData::SetKeywords(const QString& Value)
{
    SetText(FKeywords, EntryFields::Keywords, Value);
}

void TEntryData::SetSource(const QString& Value)
{
    SetText(FSource, EntryFields::Source, Value);
}

void TEntryData::SetComments(const QString& Value)
{
    SetText(FComments, EntryFields::Comments, Value);
}

void TEntryData::SetCategory(int CategoryCode)
{
    if (CategoryCode == FCategoryCode)
        return;
    // Set before the observers are told, so that Category() already gives them the new one.
    FCategoryCode = CategoryCode;
    FModified = true;
    NotifyObservers();
    EditField(EntryFields::Category, CodeOrNull(CategoryCode));
}

void TEntryData::SetPasswordProtected(bool Value)
{
    if (Value == FPasswordProtected)
        return;
    EditField(EntryFields::PasswordProtected, Value ? 1 : 0);
    FPasswordProtected = Value;
}

void TEntryData::SetPassword(const QString& Value)
{
    if (Value == FPassword)
        return;
    // The password has no column in the row, so the record set cannot report this change; the
    // flags and the notification have to be made by hand.
    FPasswordChanged = true;
    FPassword = Value;
    FModified = true;
    NotifyObservers();
}

// Before the packets are loaded the record set is inactive and the field alone takes the code.
// That is how a new object is told which entry to load.
void TEntryData::SetCode(int Code)
{
    FCode = Code;
    if (FRecordSet->Active())
        EditField(EntryFields::Code, Code);
}

// Changes can sit in four places: the flag set for category and password, the folder list, an edit
// not yet posted, and posted changes in the log. An open edit counts only once a field in it has
// changed.
bool TEntryData::IsModified() const
{
    const TDataSetState state = FRecordSet->State();
    return FModified || FFolderFiles->IsModified() ||
           ((state == TDataSetState::Edit || state == TDataSetState::Insert) && FRecordSet->Modified()) ||
           (FRecordSet->Active() && FRecordSet->ChangeCount() > 0);
}

bool TEntryData::HasFilesToStore() const
{
    return FFolderFiles->SelectedCount() > 0;
}

// A store that fails or raises leaves flags and logs as they are, so the same changes go out with
// the next attempt. After success the logs are merged into the data; otherwise the next save would
// send them again.
bool TEntryData::Save()
{
    const bool stored = FMain.Storage().StoreEntry(*this);
    if (stored) {
        ClearModified();
        MergeChangeLogs();
        if (FMain.FNotifyEntryChanges)
            UiServices().ShowTrayBalloon(StringResources::SFilesStoredUnderTitle().arg(FTitle),
                                         StringResources::SEntryStoredBalloonTitle());
    } else {
        WarningBox(StringResources::SEntryNotSaved());
    }
    return stored;
}

void TEntryData::LoadItemsFromZip()
{
    const QString zip = GetCompressionFileName();
    const QFileInfo info(zip);
    if (!info.isFile())
        throw Exception(QStringLiteral("%1 does not exist.").arg(zip));
    const qint64 limit = FMain.Connection().MaxEntryItemsSize();
    if (info.size() > limit)
        throw Exception(StringResources::SCompressedFileTooLarge().arg(info.size()).arg(limit));
    // Reached only after both checks, so a refused archive leaves the earlier name in place. A
    // file of exactly the limit is accepted.
    FItemsFileName = zip;
}

void TEntryData::AddObserver(QObject* Form)
{
    if (Form && !FObservers.contains(Form))
        FObservers.append(Form);
}

void TEntryData::NotifyObservers()
{
    // An observer that edits the entry from EntryChanged comes back here through the record set's
    // events; without the flag that would recurse.
    if (FNotifying)
        return;
    FNotifying = true;
    const auto done = qScopeGuard([this] { FNotifying = false; });
    // Walks a copy, since an observer may add another form meanwhile. A form destroyed on the way
    // reads as null through its QPointer and is passed over.
    const QList<QPointer<QObject>> observers = FObservers;
    for (const QPointer<QObject>& form : observers)
        if (auto* observer = qobject_cast<IEntryObserver*>(form.data()))
            observer->EntryChanged(this);
}

void TEntryData::RefreshFiles()
{
    const TSystemImageList::TNameMemo icons(FMain.SystemImages());
    FEntryFiles->LoadEntry(FCode);
    FFolderFiles->ScanFolder(GetFolder());
}

// The change logs are not touched, so an entry with posted changes still counts as modified until
// MergeChangeLogs runs too.
void TEntryData::ClearModified()
{
    FModified = false;
    FFolderFiles->ClearModified();
    FPasswordChanged = false;
}

void TEntryData::MergeChangeLogs()
{
    FRecordSet->MergeChangeLog();
    FFilesSet->MergeChangeLog();
}

// Removes the contents and keeps the folder itself. An entry without a code is left out because
// its path would be "0/" below the extract folder, which belongs to no stored entry.
void TEntryData::EmptyWorkingFolder() const
{
    // Only the entry's own folder: an override is a folder of the user's (the monitored folder).
    if (!FFolderOverride.isEmpty() || FCode == 0)
        return;
    const QString folder = GetFolder();
    QList<ShellFiles::TFolderEntry> entries;
    if (!ShellFiles::ReadFolder(folder, entries))
        return;
    for (const ShellFiles::TFolderEntry& entry : entries)
        ShellFiles::RemoveEntry(folder, entry.Name);
}

void TEntryData::DeleteExtractedFiles()
{
    // Decrypted files of a protected entry never stay behind it.
    if (FPasswordProtected || FMain.FCleanupTemporaryFiles == 0)
        EmptyWorkingFolder();
}

void TEntryData::ExploreFolder() const
{
    DesktopOpen::ExploreFolder(GetFolder());
}

QStringList TEntryData::MoveSelectedFilesTo(const QString& Folder)
{
    QStringList failures;
    // Taken from the list and not from GetFolder, because the item names belong to the folder the
    // list shows. It is joined to a name without a separator in the failure text.
    const QString source = FFolderFiles->Folder();
    if (!QDir().mkpath(Folder)) {
        failures.append(StringResources::SFolderNotCreated().arg(Folder));
        return failures;
    }
    // One failure does not stop the rest: it is noted and the loop goes on. An index that has no
    // item is skipped without a line.
    for (int index : FFolderFiles->Selection()) {
        const TEntryItem* item = FFolderFiles->GetItem(index);
        QString error;
        if (item && !ShellFiles::MoveEntry(source, item->FName, Folder, false, &error))
            failures.append(StringResources::SFileFailure().arg(source + item->FName, error));
    }
    return failures;
}
