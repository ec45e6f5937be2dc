/*
 * Walks folder trees to delete old files or empty sub-folders, to add up sizes and to list
 * entries, and deletes or renames single entries. Each public walk first passes StartWalk, which
 * turns the given folder into a checked path and refuses links, then hands over to a recursive
 * helper that reads one folder at a time. Only entries of kind Folder are entered, so links inside
 * the tree are not followed. The deleting walks carry on after a failure, whereas listing stops at
 * the first folder it cannot read.
 */
#include "FileOp.h"

#include "MessageDlg.h"

#include "shell/FileOperations.h"

#include <QFileInfo>

using ShellFiles::TEntryKind;
using ShellFiles::TFolderEntry;

namespace {
void Report(QStringList* Failures, const QString& Text)
{
    if (Failures)
        Failures->append(Text);
}

QString Join(const QString& Folder, const QString& Name)
{
    // The root already ends in a slash; another one would give "//name".
    if (Folder == QLatin1String("/"))
        return Folder + Name;
    return Folder + QLatin1Char('/') + Name;
}

// The guard of a walk: a checked absolute path of a real folder (not a link to one).
bool StartWalk(const QString& Folder, QString& Top, QStringList* Failures)
{
    QString error;
    if (!ShellFiles::CheckTreePath(Folder, Top, &error)) {
        Report(Failures, error);
        return false;
    }
    TFolderEntry entry;
    if (!ShellFiles::StatEntry(Top, entry)) {
        Report(Failures, QStringLiteral("\"%1\" does not exist").arg(Top));
        return false;
    }
    if (entry.Kind != TEntryKind::Folder) {
        Report(Failures, entry.Kind == TEntryKind::Link
                             ? QStringLiteral("\"%1\" is a symbolic link; it is not followed").arg(Top)
                             : QStringLiteral("\"%1\" is not a folder").arg(Top));
        return false;
    }
    return true;
}

bool Read(const QString& Folder, QList<TFolderEntry>& Entries, QStringList* Failures)
{
    QString error;
    if (ShellFiles::ReadFolder(Folder, Entries, &error))
        return true;
    Report(Failures, error);
    return false;
}

bool DeleteOlderIn(const QString& Folder, const QDateTime& Date, QStringList* Failures)
{
    QList<TFolderEntry> entries;
    // After a failed read the loop still handles whatever entries were delivered, while ok stays
    // false.
    bool ok = Read(Folder, entries, Failures);
    for (const TFolderEntry& entry : entries) {
        // The recursive call stands left of &&, so it runs even when ok is already false.
        if (entry.Kind == TEntryKind::Folder)
            ok = DeleteOlderIn(Join(Folder, entry.Name), Date, Failures) && ok;
        else if (FileTimeToLocalDateTime(entry.Modified) < Date) {
            QString error;
            // Asks no question (Confirm is false) and bypasses the trash (AllowUndo is false). An
            // entry modified exactly at Date stays, as the comparison is strict.
            if (!ShellDeleteFile(Folder, entry.Name, false, true, false, &error)) {
                Report(Failures, error);
                ok = false;
            }
        }
    }
    return ok;
}

qint64 SizeIn(const QString& Folder, QStringList* Failures)
{
    QList<TFolderEntry> entries;
    // The sum covers what could be read; a caller learns of gaps only through Failures.
    Read(Folder, entries, Failures);
    qint64 total = 0;
    for (const TFolderEntry& entry : entries)
        total += entry.Kind == TEntryKind::Folder ? SizeIn(Join(Folder, entry.Name), Failures) : entry.Size;
    return total;
}

// Whether anything below the folder has a size: stops at the first such file.
bool AnySizeIn(const QString& Folder)
{
    QList<TFolderEntry> entries;
    // A read failure is neither reported nor counted as a size.
    Read(Folder, entries, nullptr);
    for (const TFolderEntry& entry : entries)
        if (entry.Kind == TEntryKind::Folder ? AnySizeIn(Join(Folder, entry.Name)) : entry.Size != 0)
            return true;
    return false;
}

// Whether anything other than a folder is below the folder; what cannot be read counts as a file.
bool AnyFileIn(const QString& Folder)
{
    QList<TFolderEntry> entries;
    if (!Read(Folder, entries, nullptr))
        return true;
    for (const TFolderEntry& entry : entries)
        if (entry.Kind != TEntryKind::Folder || AnyFileIn(Join(Folder, entry.Name)))
            return true;
    return false;
}

// Whether a sub-folder counts as empty: its files total 0 bytes, or it holds no file at all. A folder
// that could not be read completely never counts (what failed was reported while deleting below it).
using TEmptyTest = bool (*)(const QString& Folder);
bool HoldsZeroBytes(const QString& Folder)
{
    QStringList unread;
    // SizeIn runs first and fills unread, which is only then tested.
    return SizeIn(Folder, &unread) == 0 && unread.isEmpty();
}
bool HoldsNoFiles(const QString& Folder)
{
    return !AnyFileIn(Folder);
}

// Works from the bottom up, testing a sub-folder only after the folders below it were handled.
// With top/a/b and b empty, the call for a deletes b, then a is found empty and goes too. The
// folder passed in is not deleted itself, only folders below it.
bool DeleteEmptyIn(const QString& Folder, TEmptyTest IsEmpty, QStringList* Failures)
{
    QList<TFolderEntry> entries;
    bool ok = Read(Folder, entries, Failures);
    for (const TFolderEntry& entry : entries) {
        if (entry.Kind != TEntryKind::Folder)
            continue;
        const QString sub = Join(Folder, entry.Name);
        ok = DeleteEmptyIn(sub, IsEmpty, Failures) && ok;
        if (!IsEmpty(sub))
            continue;
        QString error;
        if (!ShellDeleteFile(Folder, entry.Name, false, true, false, &error)) {
            Report(Failures, error);
            ok = false;
        }
    }
    return ok;
}

// Gives the attribute bits that ListIn filters by; a link gets the same bit as an ordinary file.
int AttributesOf(const TFolderEntry& Entry)
{
    int attributes = 0;
    switch (Entry.Kind) {
    case TEntryKind::Folder:
        attributes = faDirectory;
        break;
    case TEntryKind::File:
    case TEntryKind::Link:
        attributes = faArchive;
        break;
    case TEntryKind::Other:
        attributes = faSysFile;
        break;
    }
    if (Entry.Hidden)
        attributes |= faHidden;
    if (Entry.ReadOnly)
        attributes |= faReadOnly;
    return attributes;
}

bool ListIn(const QString& Folder, const QString& Filter, int Attributes, QStringList& List, bool FullPaths,
            bool IncludeFolders, bool Recurse, QStringList* Failures)
{
    QList<TFolderEntry> entries;
    if (!Read(Folder, entries, Failures))
        return false;
    for (const TFolderEntry& entry : entries) {
        const int attributes = AttributesOf(entry);
        // Hidden, system and directory entries need their own bit in Attributes, while read-only
        // and archive never exclude an entry. A hidden file searched with faArchive alone leaves
        // faHidden over and is skipped. Without faDirectory no sub-folder is listed or entered,
        // even with Recurse.
        if ((attributes & (faHidden | faSysFile | faDirectory) & ~Attributes) != 0)
            continue; // not met with these search attributes
        const QString path = Join(Folder, entry.Name);
        if (entry.Kind == TEntryKind::Folder) {
            // IncludeFolders therefore has an effect only together with Recurse.
            if (!Recurse)
                continue;
            if (IncludeFolders)
                List.append(FullPaths ? path : entry.Name);
            // The first unreadable sub-folder ends the whole listing; List keeps what was gathered
            // before it.
            if (!ListIn(path, Filter, Attributes, List, FullPaths, IncludeFolders, Recurse, Failures))
                return false;
            continue;
        }
        // A substring test, not a wildcard match. Filter arrives in lower case from
        // ListFolderFiles, and folder names are not tested against it.
        if (!Filter.isEmpty() && !entry.Name.toLower().contains(Filter))
            continue;
        // One common bit is enough: faReadOnly alone lists a read-only file but not a plain one,
        // whose only bit is faArchive.
        if ((attributes & Attributes) != 0)
            List.append(FullPaths ? path : entry.Name);
    }
    return true;
}
} // namespace

bool DeleteFilesOlderThan(const QString& Folder, const QDateTime& Date, QStringList* Failures)
{
    QString top;
    return StartWalk(Folder, top, Failures) && DeleteOlderIn(top, Date, Failures);
}

bool DeleteEmptyFolders(const QString& Folder, QStringList* Failures)
{
    QString top;
    return StartWalk(Folder, top, Failures) && DeleteEmptyIn(top, &HoldsZeroBytes, Failures);
}

bool DeleteFileFreeFolders(const QString& Folder, QStringList* Failures)
{
    QString top;
    return StartWalk(Folder, top, Failures) && DeleteEmptyIn(top, &HoldsNoFiles, Failures);
}

bool HoldsNoFile(const QString& Folder)
{
    QString top;
    // A folder that fails StartWalk answers false here, whereas IsFolderSizeZero answers true for
    // it.
    return StartWalk(Folder, top, nullptr) && !AnyFileIn(top);
}

qint64 GetFolderSize(const QString& Folder, QStringList* Failures)
{
    QString top;
    return StartWalk(Folder, top, Failures) ? SizeIn(top, Failures) : 0;
}

bool IsFolderSizeZero(const QString& Folder)
{
    QString top;
    return !StartWalk(Folder, top, nullptr) || !AnySizeIn(top);
}

QDateTime FileTimeToLocalDateTime(const timespec& FileTime)
{
    // One second and 500000000 ns give 1500 ms; anything below a millisecond is dropped.
    const qint64 msecs = qint64(FileTime.tv_sec) * 1000 + FileTime.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

qint64 GetFileSizeByName(const QString& FileName)
{
    TFolderEntry entry;
    // 0 stands for a failed lookup as well as for an empty file.
    return ShellFiles::StatEntry(FileName, entry) ? entry.Size : 0;
}

int ListFolderFiles(const QString& Folder, const QString& NameFilter, int Attributes, QStringList& List,
                    bool FullPaths, bool IncludeFolders, bool Recurse, bool ClearList, QStringList* Failures)
{
    // Cleared before the folder is checked, so a refused folder leaves an empty list rather than
    // old results.
    if (ClearList)
        List.clear();
    QString top;
    if (!StartWalk(Folder, top, Failures))
        return 1;
    // The result is a code, not a truth value: 0 for success, 1 for failure.
    return ListIn(top, NameFilter.toLower(), Attributes, List, FullPaths, IncludeFolders, Recurse, Failures)
               ? 0
               : 1;
}

bool ShellDeleteFile(const QString& Folder, const QString& Name, bool Confirm, bool Silent, bool AllowUndo,
                     QString* Error)
{
    Q_UNUSED(Silent);
    QString path;
    // Joined and checked before the question, so that the user is not asked about a name that is
    // refused anyway.
    if (!ShellFiles::JoinFolderAndName(Folder, Name, path, Error))
        return false;
    if (Confirm && !ConfirmYesNo(QStringLiteral("Are you sure you want to delete \"%1\"?").arg(path))) {
        if (Error)
            *Error = QStringLiteral("The delete of \"%1\" was cancelled").arg(path);
        return false;
    }
    return AllowUndo ? ShellFiles::TrashEntry(Folder, Name, Error)
                     : ShellFiles::RemoveEntry(Folder, Name, Error);
}

bool ShellRenameFile(const QString& Folder, const QString& OldName, const QString& NewName, bool Overwrite,
                     QString* Error)
{
    return ShellFiles::RenameEntry(Folder, OldName, NewName, Overwrite, Error);
}
