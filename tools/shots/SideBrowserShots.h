#pragma once

class QWidget;
class TShooter;
class IMainWindowLayout;

// Pictures of the side browsers and the bookmark-set windows, over two demo sets made for them:
// "Lorvane-frmCategoryBrowser.png", the category tree of the main window's side panel,
// "Lorvane-frmBookmarkSetBrowser.png", the list of sets there, then "Lorvane-frmBookmarkSetManager.png",
// "Lorvane-FrmEditBookmarkSet.png" and "Lorvane-FrmSelectBookmarkSet.png". The main window shows the
// category browser again afterwards. Layout: the main window's.
void ShootSideBrowsers(TShooter& Shooter, QWidget& Window, IMainWindowLayout* Layout);
