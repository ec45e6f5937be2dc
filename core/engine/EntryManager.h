#pragma once

#include "engine/FileLists.h"
#include "engine/OpenEntries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TDropComboTarget;
class TEntryFiles;
class TdmMain;

// Every action of the user interface on entries: each checks the user's rights first, then loads,
// extracts, shows, stores or deletes entries, and tells the user what went wrong. Entry data a command
// makes is freed by it unless it is shown, from which the registry owns it. Errors of loading reach the
// caller unless a command answers a Boolean for them.
class TEntryManager final : public IFolderFilesCommands
{
public:
    explicit TEntryManager(TdmMain& Main);
    ~TEntryManager() override;
    TEntryManager(const TEntryManager&) = delete;
    TEntryManager& operator=(const TEntryManager&) = delete;

    TdmMain& Main() const noexcept { return FMain; }
    TOpenEntries& OpenEntries() const noexcept { return *FOpenEntries; }

    // ---- rights
    bool CanViewEntry(int Code) const;
    bool CanModifyEntry(int Code) const;
    bool CanViewEntries(const QList<int>& Codes) const;
    bool CanModifyEntries(const QList<int>& Codes) const;
    bool CanDeleteEntries(const QList<int>& Codes) const;
    bool CanMergeEntries(const QList<int>& Codes) const;
    bool CanCreateEntries() const;

    // ---- entries
    // A new entry: empty row, a new code, the title "<Enter title here>", today's creation date, a new
    // GUID and its working folder made. Without the create right: its message and nullptr.
    std::unique_ptr<TEntryData> CreateEntry(bool WatchFolder);
    // The stored entry extracted (all files; a protected entry asks its password).
    std::unique_ptr<TEntryData> LoadEntry(int Code);
    // The stored entry's rows (its archive written out, nothing extracted).
    std::unique_ptr<TEntryData> LoadEntryRecord(int Code);

    // ---- commands
    // Shows Entry in an editor (the registry owns it from here); unless IsNew, only with the view right
    // (else its message, and Entry is freed).
    void ShowEntry(std::unique_ptr<TEntryData> Entry, bool IsNew);
    // Brings the editor of the open entry of that code to the front, with the view right (else its
    // message).
    void ShowOpenEntry(int Code);
    void EditEntry(int Code, bool IsNew);
    // A single document opens with its program, anything else in an editor.
    void ViewEntry(int Code);
    // The default action of the entry's kind (single or multiple files).
    void OpenEntry(int Code);
    void OpenEntryFile(int Code, const QString& FileName, quint8 Kind);
    // Refused while the entry is open in an editor (a fresh extraction would overwrite its files).
    void ExploreEntry(int Code);
    bool ExtractEntries(const QList<int>& Codes);
    void ExtractSelectedFiles(int Code, TEntryFiles& Files);
    bool DeleteEntries(const QList<int>& Codes);
    void MoveEntriesToCategory(const QList<int>& Codes, int CategoryCode);
    // Both answer what the store answered; refused while the entry is open in an editor.
    bool AddEntryPassword(int Code);
    bool RemoveEntryPassword(int Code);
    // The first open entry whose working folder is the monitored folder; nullptr when none.
    TEntryData* FindEntryUsingMonitoredFolder() const;
    // A new entry from what Target last read (a drop): the data become files in the new entry's
    // working folder, every file selected. The caller shows it once the drop's handling has returned.
    // nullptr without the create right (its message shown); errors of the capture reach the caller.
    std::unique_ptr<TEntryData> NewEntryFromDrop(const TDropComboTarget* Target);

    // ---- files between folders and entries
    // Moves (or copies) the selected items of Source into Target's folder, in list order. An item whose
    // name Target's list holds, or Target's folder or (for a move) Source's folder has on disk, letter
    // case ignored for the list, arrives as a fresh entry code, "_" and its name; a copied item keeps its
    // name in Source. Moves rename, or copy and delete across file systems. Neither list is rescanned.
    // Answers the names the items arrived under; items that could not be moved or copied are named in
    // one warning and left out.
    QStringList MoveFolderFiles(TFolderFiles& Source, TFolderFiles& Target);
    QStringList CopyFolderFiles(TFolderFiles& Source, TFolderFiles& Target);
    QStringList CopyEntryFolderFiles(TEntryData& Source, TEntryData& Target);
    // The folder-file menu's commands: the files go into the stored entry EntryCode (open or loaded),
    // selected there under the names they arrived under, or into a new entry shown in an editor.
    bool AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy) override;
    bool CutFilesIntoNewEntry(TEntryData& Entry, bool Copy) override;
    bool NewEntryFromFolderFiles(TFolderFiles& Files, bool Copy) override;

    // ---- new entries
    // A new entry editing the files of Folder in place (the editor moves them after the store); refused
    // while an open entry uses the monitored folder.
    bool NewEntryFromMonitoredFolder(const QString& Folder);
    // A new entry holding what the clipboard holds, captured as PasteMode says (0: the setting
    // "Clipboard text handling"; else that mode for this paste alone).
    bool NewEntryFromClipboard(quint8 PasteMode);
    // A new entry holding the quick note's text, saved as the clipboard-text setting says.
    bool NewQuickNote();
    // The clipboard captured into the stored entry Code: an open entry is reloaded (after a question
    // when it has unsaved changes) and its editor shows the new file unsaved; another is stored at once.
    bool AddClipboardToEntry(int Code, quint8 PasteMode);
    // The clipboard captured straight into Folder as PasteMode says (0: the setting); the setting is
    // restored afterwards, also after an error.
    void PasteClipboardInto(const QString& Folder, quint8 PasteMode);

    // ---- several entries
    // The entries become one new stored entry with the values chosen in the merge dialog, then their
    // rows are deleted. Protected sources make the merged entry ask a password of its own.
    bool MergeEntries(const QList<int>& Codes);
    // The entries prepared in the mail folder (their archives, or their stored files) and the mail
    // dialog shown with them, within the limits of number and size.
    void MailEntries(const QList<int>& Codes);

private:
    std::unique_ptr<TEntryData> NewEntryData(bool WatchFolder, int Code);
    // Shows the refusal and answers false when the entry of that code is open in an editor.
    bool RefuseWhileOpen(int Code) const;
    // The password change of AddEntryPassword (Protect) and RemoveEntryPassword.
    bool ChangeEntryPassword(int Code, bool Protect);
    // Frees an entry a command took or loaded: a loaded one is closed, an open one stays.
    void Dismiss(TEntryData* Entry, std::unique_ptr<TEntryData>& Loaded);
    // Shows Loaded, the entry of that code loaded by a command, or else the open entry of that code.
    void ShowLoadedOrOpen(int Code, std::unique_ptr<TEntryData> Loaded);
    // The move or copy of MoveFolderFiles and CopyFolderFiles.
    QStringList TransferFolderFiles(TFolderFiles& Source, TFolderFiles& Target, bool Copy);
    // The selected files of Source copied or moved into a new entry shown in an editor.
    bool FilesIntoNewEntry(TFolderFiles& Source, bool Copy);
    // The mail folder's copy of one entry: its archive, or its stored files in a folder of its own.
    // Appends the attachments and answers their size; false when the user declined.
    bool PrepareMail(int Code, QStringList& Attachments, QStringList& Body, qint64& Total);

    TdmMain& FMain;
    std::unique_ptr<TOpenEntries> FOpenEntries;
};
