/*
 * Makes two entries with the same two files: one stays unsaved for the picture of a new entry, the
 * other is filled in and saved for the picture of a stored one. The saved entry then supplies the
 * code and title for the password request. Two files put in the monitored folder give the last
 * dialog something to list. ShootEntryWindows owns both entries and lends them to the editor.
 */
#include "EntryShots.h"

#include "ShotSupport.h"

#include "BPageControl.h"
#include "EngineVL.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fEntry.h"
#include "fManageMonitoredFolder.h"
#include "fPasswordProtect.h"
#include "fQuickNote.h"
#include "fRequestPassword.h"
#include "system/Exceptions.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {
// A short write counts as a failure. The file is closed on return, so a folder scan that follows
// finds it complete.
void Write(const QString& Path, const QByteArray& Data)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Data) != Data.size())
        throw Exception(QStringLiteral("Cannot write %1").arg(Path));
}

// A new entry of the demo's first category with two files, all selected.
std::unique_ptr<TEntryData> DemoEntry()
{
    std::unique_ptr<TEntryData> entry = dmMain->EntryManager()->CreateEntry(false);
    if (!entry)
        throw Exception(QStringLiteral("No entry could be made"));
    // The name is appended directly, so the folder path has to end with a separator.
    Write(entry->GetFolder() + QStringLiteral("Packing list.txt"), "passport\ntickets\numbrella\n");
    Write(entry->GetFolder() + QStringLiteral("Hotel booking.html"), "<p>Two nights, canal view.</p>");
    // The scan has to follow the writes, and SelectAll the scan, as it can select just what the
    // scan has found.
    entry->FolderFiles().ScanFolder(entry->GetFolder());
    entry->FolderFiles().SelectAll();
    // The demo's "Italy", below "Travel".
    entry->SetCategory(1005);
    entry->SetDeleteFilesAfterStore(false);
    return entry;
}

// Entry is borrowed and must outlive the call.
void ShootEditor(TShooter& Shooter, TEntryData& Entry, bool IsNew, QWidget* Parent, const QString& Name)
{
    TfrmEntry editor(*dmMain, *dmMainMenus, Parent);
    editor.SetEntryData(&Entry);
    editor.SetReadOnly(false);
    IsNew ? editor.SetNewMode() : editor.SetEditMode();
    // A new entry stays on the page the editor opens with; a stored one is turned to its files.
    if (!IsNew)
        editor.pc->setCurrentWidget(editor.tsFiles);
    editor.show();
    Shooter.Shoot(editor, Name);
    // The editor lets go of the entry while both still exist, since the entry belongs to the
    // caller.
    editor.SetEntryData(nullptr);
    editor.hide();
}
} // namespace

void ShootEntryWindows(TShooter& Shooter, QWidget* Parent)
{
    std::unique_ptr<TEntryData> fresh = DemoEntry();
    ShootEditor(Shooter, *fresh, true, Parent, QStringLiteral("Lorvane-frmEntry-new.png"));

    std::unique_ptr<TEntryData> stored = DemoEntry();
    stored->SetTitle(QStringLiteral("Venice, second week of April"));
    // The quotes hold the two words together as one keyword.
    stored->SetKeywords(QStringLiteral("venice hotel \"packing list\""));
    stored->SetSource(QStringLiteral("Travel agent"));
    stored->SetComments(QStringLiteral("Booked; pay at arrival."));
    // Saving comes before the edit picture, which is to show a stored entry, and before the
    // password request, which takes the entry's code.
    if (!stored->Save())
        throw Exception(QStringLiteral("The demo entry could not be stored"));
    ShootEditor(Shooter, *stored, false, Parent, QStringLiteral("Lorvane-frmEntry-edit.png"));

    TFrmQuickNote note(Parent);
    note.meText->setPlainText(
        QStringLiteral("Call the hotel about the late arrival.\nAsk for a quiet room."));
    note.show();
    Shooter.Shoot(note, QStringLiteral("Lorvane-FrmQuickNote.png"));
    note.hide();

    TFrmPasswordProtect protect(Parent);
    protect.edPassword->setText(QStringLiteral("secret"));
    protect.show();
    Shooter.Shoot(protect, QStringLiteral("Lorvane-FrmPasswordProtect.png"));
    protect.hide();

    TFrmRequestPassword request(stored->Code(), stored->Title(), Parent);
    request.show();
    Shooter.Shoot(request, QStringLiteral("Lorvane-FrmRequestPassword.png"));
    request.hide();

    // Both files are in the folder before the dialog is made, so it can find them when it opens.
    Write(dmMain->MonitoredFolder() + QStringLiteral("Clipboard text.txt"), "from the clipboard");
    Write(dmMain->MonitoredFolder() + QStringLiteral("Timetable.html"), "<p>Milan 08:45</p>");
    TfrmManageMonitoredFolder monitored(*dmMain, *dmMainMenus, {}, Parent);
    monitored.show();
    Shooter.Shoot(monitored, QStringLiteral("Lorvane-frmManageMonitoredFolder.png"));
    monitored.hide();
}
