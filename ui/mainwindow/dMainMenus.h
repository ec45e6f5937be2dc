#pragma once

// The two popup menus that several windows share, made once beside the main data module: the category
// menu (popCategories), rebuilt whenever a window pops it up to let the user pick a category, and the
// folder-file menu (popFolderFiles), which acts on the files of one working folder (an entry's folder
// or the monitored folder) and which the folder grids pop up on a right click. Both are owner-drawn
// in the colours of the colour scheme. They are widgets, so they live here on the side of the user
// interface and not in the main data module; they read its settings and colours.
//
// The commands that take files into another entry are the entry manager's (IFolderFilesCommands,
// handed over with SetFileCommands; without them those items do nothing after their questions); the
// entry picker is the user interface's (IUiServices::SelectEntry).

#include "CoolMenu.h"
#include "GlobalScope.h"

#include <QObject>
#include <QPoint>

#include <memory>

class IFolderFilesCommands;
class TCategories;
class TFolderFiles;
class TdmMain;
class TdmMainMenus;

// The menus while they exist: set and cleared by a TdmMainMenusScope where they are made (the
// program's start-up, a test's world).
extern TdmMainMenus* dmMainMenus;
using TdmMainMenusScope = TGlobalScope<dmMainMenus>;

// What an item of the category menu stands for.
enum class TCategoryMenuItemKind
{
    Category, // a category of the tree (a leaf, or the item that opens a parent's sub-menu)
    MostUsed, // a most-used category at the top of the menu
    General   // the "[ name ]" item that picks the parent category of a sub-menu
};

// The code of the category an item of the category menu stands for; 0 for any other item.
int CategoryCodeOf(const QAction* Item);
TCategoryMenuItemKind CategoryMenuItemKindOf(const QAction* Item);

class TdmMainMenus final : public QObject
{
    Q_OBJECT

public:
    // The settings, the colours and the category tree are those of Main.
    explicit TdmMainMenus(TdmMain& Main, QObject* Parent = nullptr);
    ~TdmMainMenus() override;

    // ---- the category menu
    // The menu anew, also each time it pops up: with "Show most used categories first" and at least one
    // most-used category, one item per most-used category (its path, names joined by " -> ") and a separator;
    // then the tree: a category without children is an item, one with children a sub-menu whose first item "[
    // name ]" stands for the category itself, followed by its children, in the order of the tree (by name).
    // Each item that can be chosen carries its category's code and is connected to
    // CategoryMenuItemClick; the windows that pop the menu up connect their own handler to the menu's
    // triggered signal (which outlives the items). "&" in names shows as itself.
    void BuildCategoriesMenu();
    // The chosen category counts as used.
    void CategoryMenuItemClick(QAction* Item);
    // The painter of the category menu's items: most-used items in the most-used colours, the others
    // in the menu colours, "[ name ]" items in bold.
    void DrawCategoryMenuItem(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State);

    // ---- the folder-file menu
    // The list the folder-file menu acts on; nullptr when none (every handler then does nothing).
    TFolderFiles* PopupFolderFiles() const noexcept { return FPopupFolderFiles; }
    void SetPopupFolderFiles(TFolderFiles* Files) { FPopupFolderFiles = Files; }
    // Makes Files the menu's list and pops the menu up at a point of the screen.
    void PopupFolderFilesMenu(TFolderFiles& Files, QPoint GlobalPos);
    void SetFileCommands(IFolderFilesCommands* Commands) { FFileCommands = Commands; }
    IFolderFilesCommands* FileCommands() const { return FFileCommands; }

    // As the menu shows: the colours of the colour scheme; "Select highlighted file" enabled (and named
    // after the current item's selection) only with a current item; "Selected files" enabled only with
    // a current item and at least one item selected.
    void popFolderFilesPopup();
    void miFFOpenHighlightedClick();
    void miFFSelectHighlightedFileClick();
    void miFFSelectAllClick();
    void miFFSelectNoneClick();
    void miFFInvertSelectionClick();
    void miSortFFByTypeNameClick();
    void miSortFFByNameClick();
    void miSortFFBySizeClick();
    void miFFDeleteClick();
    void miFFRenameFileClick();
    void miFFFilePropertiesClick();
    void miFFCopyIntoNewEntryClick();
    void miFFCutIntoNewEntryClick();
    void miFFMoveFilesToEntryClick();
    void miFFCopyFilesToEntryClick();

    // The two menus; their items are found by name (findChild) below them.
    const std::unique_ptr<TCoolPopupMenu> popCategories;
    const std::unique_ptr<TCoolPopupMenu> popFolderFiles;

private:
    void AddCategoryMenuItems(const TCategories& Categories, QMenu* Menu);
    QAction* AddCategoryItem(QMenu* Menu, const QString& Caption, int Code, TCategoryMenuItemKind Kind);
    void BuildFolderFilesMenu();
    // The list in order by mode (0 kind and name, 1 name, 2 size).
    void SortList(quint8 Mode);
    // Cut (Copy false) or copy the selected files into a new entry.
    void FilesIntoNewEntry(bool Copy);
    // The checks and the question of a cut or a move out of the list; true to go on.
    bool ConfirmTakingFilesOut(bool Move);
    // The entry picker's choice for a move or copy; false when it was cancelled or refused.
    bool PickTargetEntry(int& Code);

    TdmMain& FMain;
    TFolderFiles* FPopupFolderFiles = nullptr;
    IFolderFilesCommands* FFileCommands = nullptr;
};
