#pragma once

class QWidget;
class TShooter;
class IMainWindowLayout;

// Pictures of the entry picker and the window of open entries over the running program's data
// modules, over Parent: "Lorvane-FrmSelectEntry.png", the picker with the result of a search, and
// "Lorvane-frmOpenEntries.png", two stored entries open side by side, the second in front. Throws
// Exception when an entry cannot be made, stored or opened, or a file cannot be written. Layout: the
// main window's, whose host the picker asks.
void ShootOpenEntries(TShooter& Shooter, QWidget* Parent, IMainWindowLayout* Layout);
