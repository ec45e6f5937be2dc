#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QAction;
class QLineEdit;
class QMenu;
class QObject;
class QWidget;

// Small routines on controls, menus and dialogs.

// Screen position of the control's client-area origin; a scroll area's client area is its viewport.
QPoint GetControlClientOrigin(const QWidget* Control);

// Sum of the positions of the control and of every parent up the chain, the window included;
// (0, 0) for no control.
QPoint GetControlChainOffset(const QWidget* Control);

// The mouse cursor position in the control's client coordinates (a scroll area's viewport's, where
// its mouse events and cells are).
QPoint GetCursorPosInControl(const QWidget* Control);

// The control's hint (its status tip) becomes Hint, and so does the application's hint, as when the
// mouse had just entered the control.
void SetControlHint(QWidget* Control, const QString& Hint);

// Pops the menu up at the mouse cursor.
void PopupAtCursor(QMenu* Menu);

// An open-file dialog for Edit's file: Filter in either Qt's form ("Text (*.txt);;All (*)") or the
// pipe form "Lorvane backup files (*.dat)|*.dat"; it starts in the folder of Edit's (trimmed) text, or
// InitialDir when that has none. 1 when a file was chosen (Edit gets its full path), 2 when cancelled
// (Edit unchanged), 0 when an error occurred.
int BrowseForFileIntoEdit(const QString& Filter, const QString& InitialDir, QLineEdit* Edit);

// The folder picker (TShBrowse) starting at InitialFolder; Caption and Title replace its defaults when
// not empty. True when a folder was chosen; Edit's text becomes it.
bool BrowseForFolderIntoEdit(const QString& InitialFolder, QLineEdit* Edit, const QString& Caption,
                             const QString& Title);

// Sets the enabled state of each item that is a widget or an action, in order; other objects are
// skipped. 1 when an error stopped the loop (later items untouched), else 0.
int SetControlsEnabled(bool Enabled, const QList<QObject*>& Items);

// The same for the visible state.
int SetControlsVisible(bool Visible, const QList<QObject*>& Items);

// Calls Proc for every item of the menu (a QMenu or a QMenuBar), top-level items in order, each item
// before its sub-items (depth first); separators are items too.
void ForEachMenuItem(const QWidget* Menu, const std::function<void(QAction*)>& Proc);

// Gives the control the focus when it can take it (shown, enabled, accepting focus).
void FocusControlIfPossible(QWidget* Control);

// Width of column 0 := the width of the grid's viewport. Grid is a QTableView or a
// TObedientScrollingGrid; other widgets are left alone.
void StretchSingleColumn(QAbstractScrollArea* Grid);

// 0 <= Row < the number of rows of the grid: a QTableView's model rows or a TObedientScrollingGrid's
// RowCount.
bool IsValidGridRow(const QAbstractScrollArea* Grid, int Row);
