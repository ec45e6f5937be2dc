/*
 * Shoots the entry picker with a search result, then the window that holds several open entries.
 * StoreEntry makes and saves two entries, and their codes are what the manager opens for editing.
 * The window appears as a result of those calls and is not built here, so it is fetched and
 * checked before its picture.
 */
#include "OpenEntriesShots.h"

#include "ShotSupport.h"

#include "EngineVL.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"
#include "fOpenEntries.h"
#include "fSelectEntry.h"
#include "system/Exceptions.h"
#include "uMainWindowInterfaces.h"

#include <QFile>
#include <QLineEdit>

namespace {
// A stored entry of the demo's "Italy" with one text file.
int StoreEntry(const QString& Title, const QString& FileName, const QByteArray& Text)
{
    std::unique_ptr<TEntryData> entry = dmMain->EntryManager()->CreateEntry(false);
    if (!entry)
        throw Exception(QStringLiteral("No entry could be made"));
    // The file name is appended directly, so the folder path has to end with a separator.
    QFile file(entry->GetFolder() + FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text) != Text.size())
        throw Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
    // Closed before the scan, so the text has left the buffer and the file is found complete.
    file.close();
    entry->FolderFiles().ScanFolder(entry->GetFolder());
    entry->FolderFiles().SelectAll();
    entry->SetCategory(1005);
    entry->SetTitle(Title);
    if (!entry->Save())
        throw Exception(QStringLiteral("The demo entry could not be stored"));
    // The entry object is destroyed on return; its code is enough to open the stored entry again.
    return entry->Code();
}
} // namespace

void ShootOpenEntries(TShooter& Shooter, QWidget* Parent, IMainWindowLayout* Layout)
{
    {
        // The picker asks for the host through this function when it needs it. Layout is captured
        // by value, and a null Layout gives a null host.
        TFrmSelectEntry picker(*dmMain, Parent, [Layout]() -> IEntryBrowserHost* {
            return Layout ? Layout->EntryBrowserHost() : nullptr;
        });
        picker.show();
        picker.Browser().edSearch->setText(QStringLiteral("venice"));
        picker.Browser().btnSearchClick();
        // Row 0 is the first row of the search result.
        picker.Browser().GoToRow(0);
        Shooter.Shoot(picker, QStringLiteral("Lorvane-FrmSelectEntry.png"));
    }

    const int museums = StoreEntry(QStringLiteral("Museums in Venice"), QStringLiteral("Opening hours.txt"),
                                   "Accademia 8:15 - 19:15\n");
    const int ferries = StoreEntry(QStringLiteral("Ferries to the islands"), QStringLiteral("Lines.txt"),
                                   "Line 12: Murano, Burano\n");
    TdmMain& main = *dmMain;
    const bool multiple = main.FEditMultipleEntries;
    // The setting is switched on for the two EditEntry calls, so both entries can be open
    // together, and then gets its previous value back.
    main.FEditMultipleEntries = true;
    TEntryManager& manager = *main.EntryManager();
    manager.EditEntry(museums, false);
    // Opened second, so this entry is the one in front in the picture.
    manager.EditEntry(ferries, false);
    main.FEditMultipleEntries = multiple;
    TfrmOpenEntries* host = frmOpenEntries(main);
    // The count has to be exactly 2: an entry still open from an earlier step fails here just as
    // one that did not open.
    if (!host || manager.OpenEntries().Count() != 2)
        throw Exception(QStringLiteral("The entries did not open in the window of open entries"));
    Shooter.Shoot(*host, QStringLiteral("Lorvane-frmOpenEntries.png"));
    // Nothing was changed: the entries close without a question, and the window goes with them.
    host->CloseOpenEntries();
}
