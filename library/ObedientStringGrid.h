#pragma once

// TObedientScrollingGrid: the string grid on which the program's lists are drawn, and which leaves
// every mouse decision to its owner. A press only focuses the grid, reports the event and moves the
// current row; the grid never selects ranges, sizes or moves rows and columns, or edits a cell.
// Keys, the wheel and the scroll bars move and scroll as a string grid does.
//
// Drags and drops are the owner's too. The grid tells it when the mouse has moved far enough from a
// press to start a drag (OnBeginDrag, with the press point), and asks it about what is dragged over
// its rows (OnDragOver, OnDragDrop); a drag the owner refuses as it enters, or any drag over a grid
// without those handlers, goes on to the window under the grid.
//
// Rows and columns are counted from 0; there are no fixed rows or columns. The grid scrolls by whole
// rows and columns: TopRow is the first row shown at the top of the client area (the viewport), LeftCol
// the first column shown at its left. Painting and scrolling touch only the rows in view, so a grid of
// any number of rows costs the same to paint. Client coordinates are those of the viewport.

#include "Gui.h"

#include <QAbstractScrollArea>
#include <QFlags>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QPainter;

// Keyboard modifiers, mouse buttons held and the double-click flag of an event.
enum class TShiftStateFlag : unsigned
{
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);

enum class TGridOption : unsigned
{
    goVertLine = 0x01,          // a line after every column
    goHorzLine = 0x02,          // a line after every row
    goDrawFocusSelected = 0x04, // default drawing highlights the focused cell too
    goRowSelect = 0x08,         // the whole current row is selected; Left and Right scroll
    goThumbTracking = 0x10,     // the grid scrolls while the scroll bar's thumb is dragged
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum class TGridDrawStateFlag : unsigned
{
    gdSelected = 0x01, // the current cell, or any cell of the current row with goRowSelect
    gdFocused = 0x02,  // the current cell while the grid has the focus
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum class TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth,
};

class TObedientScrollingGrid;

// Paints one cell; Canvas comes with the grid's font, a solid brush of the grid colour and the pen in
// the window-text colour, clipped to Rect.
using TDrawCellEvent = std::function<void(TObedientScrollingGrid* Sender, int ACol, int ARow,
                                          QPainter& Canvas, const QRect& Rect, TGridDrawState State)>;
// Asked before a cell becomes current; CanSelect false keeps the current cell.
using TSelectCellEvent =
    std::function<void(TObedientScrollingGrid* Sender, int ACol, int ARow, bool& CanSelect)>;
// A press: the button, the shift state and the point. A handler that sets Handled ends the press
// there: the grid neither moves its current row nor detects a drag from it.
using TGridMouseDownEvent = std::function<void(TObedientScrollingGrid* Sender, Qt::MouseButton Button,
                                               TShiftState Shift, int X, int Y, bool& Handled)>;
// The button and the shift state of a press, and its point: where a drag begins.
using TGridMouseEvent = std::function<void(TObedientScrollingGrid* Sender, Qt::MouseButton Button,
                                           TShiftState Shift, int X, int Y)>;
using TGridMouseMoveEvent =
    std::function<void(TObedientScrollingGrid* Sender, TShiftState Shift, int X, int Y)>;
// Key is a Qt key code; see OnKeyDown.
using TGridKeyEvent = std::function<void(TObedientScrollingGrid* Sender, int& Key, TShiftState Shift)>;
using TGridNotifyEvent = std::function<void(TObedientScrollingGrid* Sender)>;
// Something dragged over the grid at (X, Y). Source is the object that started the drag in this
// program (the grid itself for a row dragged within it), null for data from elsewhere. Accept comes
// in true; a handler that clears it refuses the drop at that point.
using TGridDragOverEvent = std::function<void(TObedientScrollingGrid* Sender, QObject* Source,
                                              const QMimeData* Data, int X, int Y, bool& Accept)>;
using TGridDragDropEvent =
    std::function<void(TObedientScrollingGrid* Sender, QObject* Source, const QMimeData* Data, int X, int Y)>;

class TObedientScrollingGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TObedientScrollingGrid(QWidget* Parent = nullptr);
    ~TObedientScrollingGrid() override;

    // Size. RowCount and ColCount are at least 1; the current cell and the top-left cell stay inside.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int ColCount() const { return int(FColWidths.size()); }
    void SetColCount(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Every row takes this height again.
    void SetDefaultRowHeight(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Every column takes this width again.
    void SetDefaultColWidth(int Value);
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int Value);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // With default drawing the grid fills each cell (highlighted when selected), writes its text and
    // draws the focus rectangle; the owner's OnDrawCell paints after the fill and the text.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // The current cell. Setting another row or column asks SelectCell first, then scrolls it into view.
    // Raises Exception for a cell outside the grid.
    int Row() const { return FRow; }
    void SetRow(int Value);
    int Col() const { return FCol; }
    void SetCol(int Value);

    // Scrolling; values are kept between 0 and the last position at which the grid's end is in view.
    int TopRow() const { return FTopRow; }
    void SetTopRow(int Value);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int Value);
    // Rows (columns) shown whole from TopRow (LeftCol); at least 0.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The rectangle of a cell in client coordinates, without its grid lines; empty when it is not in view.
    QRect CellRect(int ACol, int ARow) const;
    // The cell at a client point; -1 and -1 where there is none.
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& Value);

    void InvalidateCell(int ACol, int ARow);
    void InvalidateRow(int ARow);
    void InvalidateGrid();

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGridMouseDownEvent OnMouseDown;
    TGridMouseMoveEvent OnMouseMove;
    // Once per press that the grid kept (OnMouseDown did not handle it), on the first move that takes
    // the mouse QApplication::startDragDistance() (Manhattan length) or more from the press point
    // while the button that pressed is still down. It gets that button, the shift state of the press
    // and the press point; the owner starts its drag here (a QDrag whose source is the grid).
    TGridMouseEvent OnBeginDrag;
    // While something is dragged over the grid; without a handler the grid refuses every drop. The
    // answer as the drag enters the grid decides who has it while it stays over the grid: refused
    // there, the drag goes on to the window under the grid; accepted, the grid asks again at every
    // move, and a refusal there only means no drop at that point.
    TGridDragOverEvent OnDragOver;
    // The drop of what OnDragOver accepted.
    TGridDragDropEvent OnDragDrop;
    TGridNotifyEvent OnDblClick;
    // Key is a Qt key code. A handler that sets it to 0 has consumed the key: it goes no further,
    // neither to the grid's own keys nor to the window (a dialog's default button).
    TGridKeyEvent OnKeyDown;
    TGridNotifyEvent OnTopLeftChanged;

protected:
    // The grid's handling of the input events; descendants override them and call these where the base
    // handling should run.
    // Press: focus, double-click handling (left button with ssDouble), OnMouseDown, then, unless that
    // handled the press, the row under the point becomes the current row and the press may start a
    // drag. False when OnMouseDown handled the press.
    virtual bool MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    // Only OnMouseMove (the drag detection follows it).
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    // Nothing.
    virtual void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    // OnKeyDown, then the grid's keys (arrows, page keys, Home, End, with and without Ctrl).
    virtual void KeyDown(int& Key, TShiftState Shift);
    // OnDblClick.
    virtual void DblClick();
    // One wheel step; the current row moves by one. True when handled.
    virtual bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos);
    // Whether the cell may become current; asks OnSelectCell.
    virtual bool SelectCell(int ACol, int ARow);
    // Paints one cell: the text of Cells with default drawing, then OnDrawCell.
    virtual void DrawCell(int ACol, int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State);
    // After every change of the client area's size.
    virtual void Resize();
    virtual void TopLeftChanged();

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;

private:
    int LineH() const;
    int LineV() const;
    // The last row (column) that can be TopRow (LeftCol) with the grid's end in view.
    int MaxTopRow() const;
    int MaxLeftCol() const;
    // The last row shown whole from TopRow; TopRow - 1 when none is.
    int LastFullVisibleRow() const;
    int LastFullVisibleCol() const;
    void MoveTopLeft(int ALeft, int ATop);
    // Makes the cell current when SelectCell allows it, then scrolls it into view.
    void FocusCell(int ACol, int ARow);
    void ClampInView();
    void UpdateScrollBars();
    TGridDrawState DrawStateOf(int ACol, int ARow) const;
    bool IsNavigationKey(int Key) const;
    void DragOver(QDragMoveEvent* Event);

    int FRowCount = 5;
    std::vector<int> FColWidths;
    std::map<int, int> FRowHeights; // rows whose height is not the default one
    int FDefaultRowHeight = 24;
    int FDefaultColWidth = 64;
    int FGridLineWidth = 1;
    TGridOptions FOptions = TGridOptions(TGridOption::goVertLine) | TGridOption::goHorzLine;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    bool FDefaultDrawing = true;
    TColor FColor = clWindow;
    int FRow = 0;
    int FCol = 0;
    int FTopRow = 0;
    int FLeftCol = 0;
    int FWheelAccumulator = 0;
    bool FUpdatingScrollBars = false;
    // The press that may still become a drag: its button (NoButton when none), shift state and point.
    Qt::MouseButton FDragButton = Qt::NoButton;
    TShiftState FDragShift;
    QPoint FDragFrom;
    QHash<quint64, QString> FCells;
};
