#pragma once

#include <QStringList>

class TShooter;

// The label names of the settings dialog's pages, in the order they are shot.
const QStringList& PreferencesPages();

// Pictures of the main program over the demo database, the program started with its real steps in a
// scratch world (only its message loop is replaced): "Lorvane-frmSplash.png", the splash of the start,
// "Lorvane-frmLorvaneMain.png", the main window as it first opens, "Lorvane-frmEntryBrowser.png", its
// entry list with the search bar, an expanded row and the files panel, the whole window so at 800 x 600
// and at 1280 x 800 ("Lorvane-frmLorvaneMain-800x600.png", "-1280x800.png"), "Lorvane-FileProperties.png",
// the properties of a file, "Lorvane-AboutBox.png", the About box showing its credits, and the MRU drop-down
// under a keywords edit (MruListShots.h), then the entry editor and the small entry dialogs
// (EntryShots.h), the dialogs of the entry commands (EntryDialogShots.h), the database maintenance
// dialogs (DatabaseDialogShots.h), then "Lorvane-FrmPreferences-<label>.png", each page of the settings
// dialog (PreferencesPages), then the category dialogs (CategoryDialogShots.h), then the entry picker
// and the window of open entries (OpenEntriesShots.h), then the side browsers and the bookmark-set
// windows (SideBrowserShots.h). Throws Exception when the program does not start or a file cannot be
// written.
void ShootLorvane(TShooter& Shooter);
