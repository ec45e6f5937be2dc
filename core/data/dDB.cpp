#include "dDB.h"

#include "EngineVL.h"
#include "IUiServices.h"
#include "StringResources.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "dZip.h"

#include "dataset/ClientDataSet.h"
#include "shell/FileOperations.h"
#include "zip/ZipArchive.h"

#include <QFile>
#include <QScopeGuard>

TdmDB* dmDB = nullptr;

namespace {
// The entry's texts against the lengths its row takes: a text too long is refused in the user's
// words, before anything is built (the database would refuse it with its constraint's name).
void CheckTextLengths(const TEntryData& Entry)
{
    const struct
    {
        QString Field;
        const QString& Value;
        int Limit;
    } texts[] = {{StringResources::STitleFieldName(), Entry.Title(), MaxEntryTitleLength},
                 {StringResources::SKeywordsFieldName(), Entry.Keywords(), MaxEntryKeywordsLength},
                 {StringResources::SSourceFieldName(), Entry.Source(), MaxEntrySourceLength}};
    for (const auto& text : texts) {
        // The database counts characters, not UTF-16 units.
        const qsizetype length = text.Value.toUcs4().size();
        if (length > text.Limit)
            throw Exception(StringResources::STextTooLong().arg(text.Field, QString::number(text.Limit),
                                                                QString::number(length)));
    }
}

// The names of files for a message, one a line, with what would not show made visible.
QString ShownNames(const QStringList& Names)
{
    QStringList shown;
    for (const QString& name : Names)
        shown.append(ShellFiles::DisplayName(name));
    return shown.join(QLatin1Char('\n'));
}

// Deletes a temporary archive; false when it is still there.
bool RemoveTemporary(const QString& FileName)
{
    return QFile::remove(FileName) || !QFile::exists(FileName);
}
} // namespace

TdmDB::TdmDB(TdmConnection& Connection) : FConnection(Connection) {}

TdmDB::~TdmDB() = default;

bool TdmDB::StoreEntry(TEntryData& Entry)
{
    const std::unique_ptr<ICursorRestore> cursor = UiServices().BusyCursor(crHourGlass);
    TFolderFiles& files = Entry.FolderFiles();
    CheckTextLengths(Entry);
    // A file whose name the archive cannot keep is left out (and stays in the folder); the rest is
    // stored.
    QStringList refused;
    for (int i = 0; i < files.Count(); ++i)
        if (files.IsSelected(i) && !ZipArchive::IsStorableName(files.GetItem(i)->FName)) {
            refused.append(files.GetItem(i)->FName);
            files.SetSelected(i, false);
        }
    const auto tellRefused = [&refused] {
        if (!refused.isEmpty())
            WarningBox(StringResources::SFilesNotStorable().arg(ShownNames(refused)));
    };
    if (!Entry.HasFilesToStore()) {
        tellRefused();
        WarningBox(StringResources::SMustStoreAtLeastOneFile());
        return false;
    }
    if (!files.IsModified() && !Entry.PasswordChanged()) {
        // Only the rows changed: the stored archive stays.
        ApplyEntry(Entry);
        return true;
    }

    const QString zipName = Entry.GetCompressionFileName();
    QStringList refusedBelow; // files in selected folders
    try {
        TdmZip zip;
        zip.OpenForCompression(zipName);
        const auto close = qScopeGuard([&] { zip.CloseAfterCompression(); });
        zip.CompressEntryFiles(Entry, files.Folder(), &refusedBelow);
    } catch (const Exception& error) { // the store fails with the message, as the user is told
        WarningBox(StringResources::SErrorCompressingFiles().arg(error.Message()));
        return false;
    }
    refused += refusedBelow;
    tellRefused();
    // From here on the built archive goes, whatever happens.
    auto removeZip = qScopeGuard([&] { RemoveTemporary(zipName); });
    try {
        Entry.LoadItemsFromZip();
    } catch (const Exception& error) { // as above
        WarningBox(StringResources::SErrorStoringCompressedFile().arg(error.Message()));
        return false;
    }
    ApplyEntry(Entry);
    removeZip.dismiss();
    if (!RemoveTemporary(zipName))
        WarningBox(StringResources::STempCompressedNotDeleted().arg(zipName));
    if (Entry.DeleteFilesAfterStore()) {
        // A folder that holds a file left out stays, with that file.
        for (const QString& path : std::as_const(refusedBelow))
            files.SetSelected(files.IndexOfExactly(path.section(QLatin1Char('/'), 0, 0)), false);
        try {
            files.DeleteSelectedFiles();
        } catch (const Exception& error) { // the files are stored: the store succeeds all the same
            WarningBox(StringResources::SErrorDeletingMonitoredFiles().arg(error.Message()));
        }
    }
    return true;
}

void TdmDB::ExtractEntry(TEntryData& Entry, const QString& FileName, TEntryFiles* Files, quint8 Kind)
{
    const std::unique_ptr<ICursorRestore> cursor = UiServices().BusyCursor(crHourGlass);
    LoadEntryPackets(Entry);
    QString password;
    if (Entry.PasswordProtected() &&
        !UiServices().RequestEntryPassword(Entry.Code(), Entry.Title(), password))
        throw EAbort();
    Entry.SetPassword(password);
    // Files left from an earlier extraction could make a wrong password look right.
    if (Entry.PasswordProtected())
        Entry.EmptyWorkingFolder();

    ZipArchive::TExtractResult result;
    try {
        TdmZip zip;
        zip.OpenForExtraction(Entry.GetZipFileName());
        const auto close = qScopeGuard([&] { zip.CloseAfterExtraction(); });
        result = Files ? zip.ExtractSelected(Entry, *Files) : zip.ExtractFiles(Entry, FileName, Kind);
    } catch (const ZipArchive::EZipError& error) {
        if (error.Failure() == ZipArchive::TZipFailure::WrongPassword)
            throw Exception(StringResources::SEntryCouldNotBeExtracted());
        WarningBox(StringResources::SErrorExtractingFiles().arg(error.Message()));
        throw EAbort();
    }
    if (!result.Refused.isEmpty())
        WarningBox(StringResources::SFilesNotExtracted().arg(ShownNames(result.Refused)));
    if (!RemoveTemporary(Entry.GetZipFileName()))
        WarningBox(StringResources::STempExtractedNotDeleted().arg(Entry.GetZipFileName()));
    Entry.RefreshFiles();
    if (result.Members == 0)
        throw Exception(StringResources::SEntryCouldNotBeExtracted());
    Entry.ClearModified();
}

void TdmDB::LoadEntryPackets(TEntryData& Entry)
{
    Entry.LoadFromPackets(FConnection.FetchEntry(Entry.Code()));
}

void TdmDB::ApplyEntry(TEntryData& Entry)
{
    const QVariantList deltas = Entry.BuildSavePackets();
    const QString items = Entry.ItemsFileName();
    const auto clear = qScopeGuard([&] { Entry.ClearItemsFile(); });
    FConnection.ApplyEntries(deltas, nullptr, Entry.Code(), items);
}

bool TdmDB::HasPendingChanges(const QList<TClientDataSet*>& DataSets)
{
    for (const TClientDataSet* dataSet : DataSets) {
        if (!dataSet || !dataSet->Active())
            continue;
        const TDataSetState state = dataSet->State();
        if (dataSet->ChangeCount() > 0 ||
            ((state == TDataSetState::Edit || state == TDataSetState::Insert) && dataSet->Modified()))
            return true;
    }
    return false;
}
