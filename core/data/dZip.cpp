/*
 * Packs the chosen files of an entry into an archive and unpacks them into the entry's folder. An
 * open call comes first, since it sets the archive name that the later steps use; opening for
 * compression also checks the folder and removes an older archive. Both directions turn names into
 * an item list, and the two extraction methods meet in Extract.
 */
#include "dZip.h"

#include "EngineVL.h"
#include "StringResources.h"

#include "shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The members of a stored item: a folder with everything below it; a file, and with a web page its
// companion folder.
void AddItem(QList<ZipArchive::TZipItem>& Items, const QString& Name, quint8 Kind)
{
    if (Kind == EntryItemFolder) {
        Items.append({Name, true});
        return;
    }
    Items.append({Name, false});
    // The extension is matched in any letter case and cut at the last dot: Page.v2.HTM adds the
    // folder Page.v2_files.
    if (Name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
        Name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        Items.append({Name.left(Name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("_files"), true});
}

QString Password(const TEntryData& Entry)
{
    return Entry.PasswordProtected() ? Entry.Password() : QString();
}
} // namespace

void TdmZip::OpenForCompression(const QString& ZipFileName)
{
    const QString folder = QFileInfo(ZipFileName).path();
    if (!QFileInfo(folder).isDir())
        throw Exception(StringResources::SCompressionFolderMissing().arg(QDir::cleanPath(folder)));
    // The archive is not written through a link put in the place of the compression folder.
    QString error;
    if (!ShellFiles::MakeFolder(folder, &error))
        throw Exception(error);
    // Set only after the folder checks, so a failed open keeps the former name.
    FZipFileName = ZipFileName;
    QFile::remove(ZipFileName);
}

void TdmZip::CompressEntryFiles(const TEntryData& Entry, const QString& Folder, QStringList* Refused)
{
    const TFolderFiles& files = Entry.FolderFiles();
    QList<ZipArchive::TZipItem> items;
    for (int index : files.Selection()) {
        const TEntryItem* item = files.GetItem(index);
        items.append({item->FName, item->FKind == EntryItemFolder});
    }
    ZipArchive::CreateArchive(FZipFileName, Folder, items, {Password(Entry), 9}, Refused);
}

ZipArchive::TExtractResult TdmZip::ExtractFiles(const TEntryData& Entry, const QString& FileName, quint8 Kind)
{
    // The list stays empty for an empty name, which asks for the whole archive.
    QList<ZipArchive::TZipItem> items;
    if (!FileName.isEmpty())
        AddItem(items, FileName, Kind);
    return Extract(Entry, items);
}

ZipArchive::TExtractResult TdmZip::ExtractSelected(const TEntryData& Entry, const TEntryFiles& Files)
{
    QList<ZipArchive::TZipItem> items;
    for (int index : Files.Selection()) {
        const TEntryItem* item = Files.GetItem(index);
        if (item && !item->FName.isEmpty())
            AddItem(items, item->FName, item->FKind);
    }
    // An empty list would extract everything, so a selection without named items must end here.
    if (items.isEmpty())
        return {};
    return Extract(Entry, items);
}

ZipArchive::TExtractResult TdmZip::Extract(const TEntryData& Entry, const QList<ZipArchive::TZipItem>& Items)
{
    return ZipArchive::ExtractArchive(FZipFileName, Entry.GetFolder(), Items, Password(Entry));
}
