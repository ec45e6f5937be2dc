#pragma once

#include <QString>
#include <QStringList>

class QImage;

// System routines shared by the database wizard and the uninstaller.
//
// Some of the routines have nothing to act on and do nothing, as their comments say: there is no
// database service to start (the database is an embedded file), no administrator is needed (every file
// is the user's own, in the user's folders), and no installer leaves a temporary folder behind.

// The special folders, by the index the setup programs use, each with one trailing "/":
//   0 Desktop, 1 Start Menu and 2 Programs (both the desktop's applications folder), 3 Startup (the
//   autostart folder), 4 Personal (documents), 5 AppData and 16 Local AppData (the user's data
//   folder), 6 Fonts, 10 Cache, 15 Templates, 19 the temporary folder.
// The indexes of folders the desktop does not have give an empty text: 7 SendTo, 8 Recent, 9 Favorites,
// 11 Cookies, 12 History, 13 NetHood, 14 PrintHood, 17 Windows, 18 System, 20 the system drive,
// 21 to 26 the Program Files, Common Files, Config, Device, Media and Wallpaper folders (the
// database's place is AppPaths::DatabaseFolder()). Any other index gives an empty text too.
// Nothing is created.
QString GetSpecialFolder(int Index);

// Starts Program with Arguments (no shell: see StartProgram). When it cannot start, shows "Unable to
// run " and the command line, and answers false. With Wait, waits for it to end, without a time-out
// (its input is empty; its output goes where this program's goes).
bool RunCommandLine(const QString& Program, const QStringList& Arguments, bool Wait);

// Loads the JPEG picture ResourceName from a setup program's resources into Picture. Instance is that
// program's resource root (":/dbinit" for the wizard); an empty Instance does nothing. A missing resource or
// one that is not a JPEG picture throws Exception and leaves Picture as it was.
void LoadJpegFromInstance(QImage& Picture, const QString& ResourceName, const QString& Instance);

// Whether the user may set Lorvane up: always true, since nothing outside the user's own folders is
// written.
bool IsUserAdministrator();

// Does nothing: no installer leaves a "LorvaneSetup" folder behind, and a folder of that name in the
// temporary folder, which every user shares, would be somebody else's.
void DeleteSetupTempFolder();

// The name of the running system (TBOSInfo::FOSName).
void GetOSName(QString& Name);

// Always false: the running system is never Windows 98, the only one on which the setup programs start
// the database engine by its own tool or restart the system.
bool IsWindows98();
