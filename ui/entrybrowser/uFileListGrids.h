#pragma once

// The grid observers of the file lists: each shows one list (TGenericFiles) in a TObedientScrollingGrid
// of one column and one row per item, which it paints itself, and turns the grid's mouse and key
// events into selection, current-item and open commands on the list. TEntryFilesGridObserver shows
// the stored files of an entry; TFolderFilesGridObserver shows a working folder and adds dragging a
// file out of the grid and the folder-file popup menu.
//
// An observer is made with Create, which registers it with its list at once: from then on the list
// owns it and destroys it when the list is cleared or destroyed. Destroyed, it leaves the grid with
// none of its handlers hooked. A grid destroyed first leaves the observer idle.
//
// A row, in pixels from the cell's left and top edges: the check picture of a selected item in the
// square 10..26 across and 1..17 down; the item's icon (the size of the icon list) centred 15 pixels
// right of the square and vertically in the grid's default row height; the name from 19 pixels plus
// the icon's width plus 4 after the square, up to 100 pixels before the cell's right edge; the size in
// those last 100 pixels. Texts are on one line, centred vertically, cut with an ellipsis at the end.

#include "EngineVL.h"
#include "ObedientStringGrid.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QDrag;
class TImageList;
class TdmMainMenus;

class TGenericFilesGridObserver : public QObject, public IFilesObserver
{
    Q_OBJECT

public:
    ~TGenericFilesGridObserver() override;

    TGenericFiles& Files() const noexcept { return FFiles; }
    TObedientScrollingGrid* Grid() const noexcept { return FGrid; }

    // The keyboard and Ctrl+click may change the selection (true at creation).
    bool AllowToggle() const noexcept { return FAllowToggle; }
    void SetAllowToggle(bool Value) { FAllowToggle = Value; }
    // A double click opens the item (true at creation).
    bool OpenOnDoubleClick() const noexcept { return FOpenOnDoubleClick; }
    void SetOpenOnDoubleClick(bool Value) { FOpenOnDoubleClick = Value; }

    // Item: repaints its row; All: every row; Reload: Rebuild; Refresh: repaints the grid at once;
    // Current: makes row Index current when the grid has it (without telling the list back).
    void FilesChanged(const TFilesNotification& Notification) override;
    // The grid anew: no default drawing, ResetSelection, one row per item (at least one), one column as
    // wide as the client area less one pixel, row 0 current, the handlers hooked, repainted.
    virtual void Rebuild();

    // Above 1023 bytes the size in kilobytes with one decimal in the system's notation and "Kb" (1.5 Kb
    // for 1536 bytes); otherwise the number of bytes and "bytes".
    static QString GetSizeText(const TEntryItem& Item);
    // The small icons of the list's main data module when its "Folder view" is 0, else its large ones;
    // nullptr before the module made them.
    TImageList* GetImageList() const;

protected:
    TGenericFilesGridObserver(TObedientScrollingGrid& Grid, TGenericFiles& Files);
    // Registers a new observer with its list (which then owns it); the Reload this sends builds the
    // grid.
    template <class T> static T& Register(std::unique_ptr<T> Observer)
    {
        T& made = *Observer;
        made.Files().AddObserver(std::move(Observer));
        return made;
    }

    // What a rebuild does to the selection: the list's SelectNone here.
    virtual void ResetSelection();
    // Right button on a row: that row becomes current in the grid and the list; the grid goes no
    // further with the press. Left button with Ctrl (when the selection may change): the row's
    // selection flips. Left button on a row: the row becomes current (the grid also makes the row of a
    // Ctrl+click or a middle press current). Others: nothing here.
    virtual void GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y, bool& Handled);
    // Whether the items can be painted.
    virtual bool HasData() const = 0;

    void DrawCell(int ACol, int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State);
    // Only while the selection may change: Space flips the current row's selection (any modifiers);
    // with exactly Ctrl held, A selects all, D none, I inverts. A key used goes no further.
    void GridKeyDown(int& Key, TShiftState Shift);
    // Opens the item of the row under the mouse cursor when double clicks open.
    void GridDblClick();
    // The row becomes the list's current item; the cell may always be selected.
    void GridSelectCell(int ACol, int ARow, bool& CanSelect);

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The row of the cell at a client point of the grid; -1 where there is no cell.
    int RowOfPoint(int X, int Y) const;

private:
    void Unhook();

    TGenericFiles& FFiles;
    QPointer<TObedientScrollingGrid> FGrid;
    QImage FCheckBitmap;
    bool FAllowToggle = true;
    bool FOpenOnDoubleClick = true;
};

class TEntryFilesGridObserver final : public TGenericFilesGridObserver
{
    Q_OBJECT

public:
    // Registers the observer with Files, then LoadEntry(0).
    static TEntryFilesGridObserver& Create(TObedientScrollingGrid& Grid, TEntryFiles& Files);

    // The entry files of EntryCode from their record set (the entry browser's current entry), then
    // Rebuild.
    void LoadEntry(int EntryCode);

protected:
    // The record set exists, is open and holds at least one row.
    bool HasData() const override;

private:
    TEntryFilesGridObserver(TObedientScrollingGrid& Grid, TEntryFiles& Files);
    TEntryFiles& FEntryFiles;
};

class TFolderFilesGridObserver final : public TGenericFilesGridObserver
{
    Q_OBJECT

public:
    // Runs the drag of one file: Drag with its data, offered Actions, Default the action proposed. The
    // program runs QDrag::exec; tests put their own here.
    using TDragRunner =
        std::function<Qt::DropAction(QDrag& Drag, Qt::DropActions Actions, Qt::DropAction Default)>;
    static TDragRunner& DragRunner();

    // Menus: the shared popup menus, whose folder-file menu a right click pops up.
    static TFolderFilesGridObserver& Create(TObedientScrollingGrid& Grid, TFolderFiles& Files,
                                            TdmMainMenus& Menus);
    // The popup's list goes with the list's observer.
    ~TFolderFilesGridObserver() override;

    TFolderFiles& FolderFiles() const noexcept { return FFolderFiles; }

    // A drag from the grid with the left or the middle button, in a list that is not empty, inside a
    // window: the file of the grid's current row is dragged out as a copy only (a file manager must
    // not take it out of the working folder). While it runs, the window's drops are off when it is an
    // IVeltraneDropTarget, and on again afterwards, also when the drag fails.
    void BeginDrag(Qt::MouseButton Button);

protected:
    // A rebuild keeps the selection.
    void ResetSelection() override {}
    // The inherited handling, then a right press on a row pops the folder-file menu up at the mouse.
    void GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y, bool& Handled) override;
    bool HasData() const override { return true; }

private:
    TFolderFilesGridObserver(TObedientScrollingGrid& Grid, TFolderFiles& Files, TdmMainMenus& Menus);
    TFolderFiles& FFolderFiles;
    // The list, and so its observer, may outlive the menus: the program frees them before the main
    // data module's shut-down frees the open entries with their lists.
    QPointer<TdmMainMenus> FMenus;
};
