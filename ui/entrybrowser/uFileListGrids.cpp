/*
 * Connects a list of files to a scrolling grid and keeps the two in step. Mouse and keys go to the
 * list, which holds the current file and the selection; the list's notifications come back through
 * FilesChanged and repaint or rebuild the grid. Rebuild installs the shared grid handlers, and
 * Unhook takes them away before the observer is gone. One kind of observer shows the files of an
 * entry, the other those of a folder with a popup menu and dragging out.
 */
#include "uFileListGrids.h"

#include "CtrlUtil.h"
#include "Gui.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fStatusBar.h"
#include "uSystemImageList.h"

#include "dataset/ClientDataSet.h"

#include <QDrag>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// The row layout, from the cell's left and top edges.
constexpr int CheckLeft = 10;
constexpr int CheckTop = 1;
constexpr int CheckRight = 26;
// The icon is centred on 26 + 15 = 41, so small and large icons share one axis: a 16 pixel icon
// starts at 33, a 32 pixel one at 25.
constexpr int IconCentre = CheckRight + 15;
constexpr int NameGap = 19;
constexpr int IconMargin = 4;
constexpr int SizeWidth = 100;
constexpr int NoticeLeft = 10;
constexpr int NoticeTop = 1;

void DrawLine(QPainter& Canvas, const QRect& Rect, const QString& Text)
{
    // A grid narrower than the size column leaves the name no width, and then nothing is drawn.
    if (Rect.width() <= 0)
        return;
    const QString shown = Canvas.fontMetrics().elidedText(Text, Qt::ElideRight, Rect.width());
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
} // namespace

// ---- TGenericFilesGridObserver -----------------------------------------------------------------------

TGenericFilesGridObserver::TGenericFilesGridObserver(TObedientScrollingGrid& Grid, TGenericFiles& Files)
    : FFiles(Files), FGrid(&Grid)
{
    InitUiResources();
    FCheckBitmap = LoadBitmapResource(u"BMP_LED_GREEN"_s);
    // The one column follows the width of the client area; the grid's own colour, which shows below
    // the last row, follows the rows' background.
    Grid.SetColor(FFiles.Main().Colours().FColourGridBackground);
    // The filter lets eventFilter see the viewport's resize and paint events; the handlers for
    // keys, mouse and drawing come later, with Rebuild.
    Grid.viewport()->installEventFilter(this);
}

// Leaves the list first, so that no notification can reach an observer that is half taken down.
TGenericFilesGridObserver::~TGenericFilesGridObserver()
{
    FFiles.RemoveObserver(this);
    Unhook();
}

// The handlers hold a pointer or reference to this observer and would dangle if the grid outlived
// it with them set. OnBeginDrag, which the folder observer sets, is cleared here too.
void TGenericFilesGridObserver::Unhook()
{
    if (!FGrid)
        return;
    FGrid->OnMouseDown = nullptr;
    FGrid->OnBeginDrag = nullptr;
    FGrid->OnDrawCell = nullptr;
    FGrid->OnKeyDown = nullptr;
    FGrid->OnDblClick = nullptr;
    FGrid->OnSelectCell = nullptr;
    FGrid->viewport()->removeEventFilter(this);
}

// Starts over after the list has got other contents: nothing selected, row 0 current and the
// handlers set. Running it again just replaces the handlers.
void TGenericFilesGridObserver::Rebuild()
{
    if (!FGrid)
        return;
    TObedientScrollingGrid& grid = *FGrid;
    grid.SetDefaultDrawing(false);
    ResetSelection();
    // An empty list still gets one row, in which DrawCell writes the notice.
    grid.SetRowCount(qMax(1, FFiles.Count()));
    grid.SetColCount(1);
    grid.SetRow(0);
    grid.SetColWidths(0, grid.viewport()->width() - 1);
    grid.OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState Shift, int X,
                              int Y, bool& Handled) { GridMouseDown(Button, Shift, X, Y, Handled); };
    grid.OnDrawCell = [this](TObedientScrollingGrid*, int ACol, int ARow, QPainter& Canvas, const QRect& Rect,
                             TGridDrawState State) { DrawCell(ACol, ARow, Canvas, Rect, State); };
    grid.OnKeyDown = [this](TObedientScrollingGrid*, int& Key, TShiftState Shift) {
        GridKeyDown(Key, Shift);
    };
    grid.OnDblClick = [this](TObedientScrollingGrid*) { GridDblClick(); };
    grid.OnSelectCell = [this](TObedientScrollingGrid*, int ACol, int ARow, bool& CanSelect) {
        GridSelectCell(ACol, ARow, CanSelect);
    };
    grid.InvalidateGrid();
}

// Item repaints one row and All the whole grid, while Reload rebuilds and so loses the selection.
void TGenericFilesGridObserver::FilesChanged(const TFilesNotification& Notification)
{
    if (!FGrid)
        return;
    switch (Notification.Kind) {
    case TFilesNotificationKind::Item:
        FGrid->InvalidateCell(0, Notification.Index);
        break;
    case TFilesNotificationKind::All:
        // Every row: the rows in view are the ones to paint again.
        FGrid->InvalidateGrid();
        break;
    case TFilesNotificationKind::Reload:
        Rebuild();
        break;
    case TFilesNotificationKind::Refresh:
        FGrid->InvalidateGrid();
        // repaint() paints at once, without waiting for the event loop as an ordinary invalidation
        // does.
        FGrid->viewport()->repaint();
        break;
    case TFilesNotificationKind::Current:
        if (Notification.Index >= 0 && Notification.Index < FGrid->RowCount()) {
            // The grid's own select-cell handler must not tell the list back.
            FFiles.BeginUpdate();
            // The guard ends the update on every way out, an exception from SetRow included.
            const auto unlock = qScopeGuard([this] { FFiles.EndUpdate(); });
            FGrid->SetRow(Notification.Index);
        }
        break;
    }
}

void TGenericFilesGridObserver::ResetSelection()
{
    FFiles.SelectNone();
}

// Gives -1 for a point outside the column, and callers take any negative row as no file. FGrid
// must not be null here.
int TGenericFilesGridObserver::RowOfPoint(int X, int Y) const
{
    int col = -1;
    int row = -1;
    FGrid->MouseToCell(X, Y, col, row);
    return col >= 0 ? row : -1;
}

// A right press makes the row under it current itself, because Handled keeps the grid from doing
// so. Ctrl with the left button toggles the selection of the row, and a plain left press just
// moves to it.
void TGenericFilesGridObserver::GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y,
                                              bool& Handled)
{
    const int row = RowOfPoint(X, Y);
    if (Button == Qt::RightButton) {
        // The grid neither moves its row again nor starts a drag with this button.
        Handled = true;
        if (row < 0)
            return;
        FGrid->SetCol(0);
        FGrid->SetRow(row);
        FFiles.SetCurrent(row);
    } else if (Button == Qt::LeftButton && Shift.testFlag(TShiftStateFlag::ssCtrl)) {
        // The grid then makes the row current, as after any left press.
        if (FAllowToggle && row >= 0)
            FFiles.SetSelected(row, !FFiles.IsSelected(row));
    } else if (Button == Qt::LeftButton && row >= 0) {
        FGrid->SetRow(row);
    }
}

void TGenericFilesGridObserver::DrawCell(int, int ARow, QPainter& Canvas, const QRect& Rect,
                                         TGridDrawState State)
{
    if (!FGrid || ARow < 0 || ARow >= FGrid->RowCount())
        return;
    const TColourScheme& colours = FFiles.Main().Colours();
    // Starts from the canvas font but takes family and size from the grid, and clears bold, italic
    // and underline so that nothing left over from earlier drawing shows.
    QFont font = Canvas.font();
    font.setFamily(FGrid->font().family());
    font.setPointSizeF(FGrid->font().pointSizeF());
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    Canvas.setFont(font);
    const int L = Rect.left();
    const int T = Rect.top();
    const int R = L + Rect.width();
    const int B = T + Rect.height();
    if (State.testFlag(TGridDrawStateFlag::gdSelected))
        FillGradient(Canvas, MakeRect(L, T, R, B - 1), colours.FColourHighlightStart,
                     colours.FColourHighlightEnd, false);
    else
        Canvas.fillRect(Rect, ToQColor(colours.FColourGridBackground));
    Canvas.setBackgroundMode(Qt::TransparentMode);

    // The single row of an empty list has no item behind it, so the notice is drawn and the rest
    // skipped.
    if (FFiles.Count() == 0) {
        QFont bold = font;
        bold.setBold(true);
        Canvas.setFont(bold);
        Canvas.setPen(ToQColor(colours.FColourNoticeText));
        DrawLine(Canvas, MakeRect(L + NoticeLeft, T + NoticeTop, R, B), u"< No files found >"_s);
        return;
    }
    const TEntryItem* item = FFiles.GetItem(ARow);
    // Without an item or loaded data the row keeps only its background.
    if (!item || !HasData())
        return;
    const TImageList* images = GetImageList();
    // Without an image list the name is placed as if icons were 16 pixels wide.
    const int iconWidth = images ? images->Width() : 16;
    if (images) {
        const QPixmap icon = images->GetBitmap(item->FIconIndex);
        if (!icon.isNull())
            Canvas.drawPixmap(L + IconCentre - iconWidth / 2,
                              T + (FGrid->DefaultRowHeight() - images->Height()) / 2, icon);
    }
    Canvas.setPen(ToQColor(colours.FColourListFont));
    // With 16 pixel icons the name starts at 26 + 19 + 16 + 4 = 65, with 32 pixel ones at 81. It
    // ends where the size column of 100 pixels begins.
    const int nameLeft = L + CheckRight + NameGap + iconWidth + IconMargin;
    DrawLine(Canvas, MakeRect(nameLeft, T, R - SizeWidth, B), item->FName);
    Canvas.setPen(ToQColor(colours.FColourNoticeText));
    DrawLine(Canvas, MakeRect(R - SizeWidth, T, R, B), GetSizeText(*item));
    if (FFiles.IsSelected(ARow))
        DrawTransparentBitmap(Canvas, FCheckBitmap, L + CheckLeft, T + CheckTop - 1, clOlive);
}

// Without FAllowToggle the keys are left to the grid. Space toggles the current row whatever
// modifiers are held.
void TGenericFilesGridObserver::GridKeyDown(int& Key, TShiftState Shift)
{
    if (!FAllowToggle || !FGrid)
        return;
    if (Key == Qt::Key_Space) {
        const int row = FGrid->Row();
        FFiles.SetSelected(row, !FFiles.IsSelected(row));
        Key = 0;
        return;
    }
    // An exact comparison: Ctrl+Shift+A does not select all.
    if (Shift != TShiftState(TShiftStateFlag::ssCtrl))
        return;
    switch (Key) {
    case Qt::Key_A:
        FFiles.SelectAll();
        break;
    case Qt::Key_D:
        FFiles.SelectNone();
        break;
    case Qt::Key_I:
        FFiles.InvertSelection();
        break;
    default:
        // Leaves before Key is cleared, so other Ctrl keys still reach the grid.
        return;
    }
    Key = 0;
}

void TGenericFilesGridObserver::GridDblClick()
{
    if (!FGrid || !FOpenOnDoubleClick)
        return;
    // The double-click handler gets no position, so the cursor is asked for it; a double click
    // below the last file opens nothing.
    const QPoint at = GetCursorPosInControl(FGrid);
    const int row = RowOfPoint(at.x(), at.y());
    if (row >= 0)
        FFiles.Open(row);
}

// Makes the list follow the grid's row. FilesChanged goes the other way and wraps its own SetRow
// in an update for that reason.
void TGenericFilesGridObserver::GridSelectCell(int, int ARow, bool& CanSelect)
{
    FFiles.SetCurrent(ARow);
    CanSelect = true;
}

bool TGenericFilesGridObserver::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type first: the viewport also reports while the grid around it is half destroyed, when the
    // grid must not be touched.
    if (Event->type() == QEvent::Resize && FGrid && Watched == FGrid->viewport())
        FGrid->SetColWidths(0, FGrid->viewport()->width() - 1);
    // The colour is compared first, so a paint touches the grid only when the scheme's background
    // has changed.
    if (Event->type() == QEvent::Paint && FGrid && Watched == FGrid->viewport() &&
        FGrid->Color() != FFiles.Main().Colours().FColourGridBackground)
        FGrid->SetColor(FFiles.Main().Colours().FColourGridBackground);
    return QObject::eventFilter(Watched, Event);
}

// 1023 gives "1023 bytes" and 1536 gives 1.5 Kb, with the decimal sign of the locale; sizes above
// that stay in Kb.
QString TGenericFilesGridObserver::GetSizeText(const TEntryItem& Item)
{
    if (Item.FSize > 1023)
        return QLocale().toString(double(Item.FSize) / 1024.0, 'f', 1) + u" Kb"_s;
    return QString::number(Item.FSize) + u" bytes"_s;
}

// A folder view of 0 takes the small icons, any other value the large ones.
TImageList* TGenericFilesGridObserver::GetImageList() const
{
    const TdmMain& main = FFiles.Main();
    return main.FFolderView == 0 ? main.ilSmall() : main.ilLarge();
}

// ---- TEntryFilesGridObserver -------------------------------------------------------------------------

TEntryFilesGridObserver::TEntryFilesGridObserver(TObedientScrollingGrid& Grid, TEntryFiles& Files)
    : TGenericFilesGridObserver(Grid, Files), FEntryFiles(Files)
{
}

// Register takes over the observer, so the caller gets only a reference. Loading entry 0 runs
// Rebuild, which gives the grid its handlers before a real entry is chosen.
TEntryFilesGridObserver& TEntryFilesGridObserver::Create(TObedientScrollingGrid& Grid, TEntryFiles& Files)
{
    TEntryFilesGridObserver& made =
        Register(std::unique_ptr<TEntryFilesGridObserver>(new TEntryFilesGridObserver(Grid, Files)));
    made.LoadEntry(0);
    return made;
}

void TEntryFilesGridObserver::LoadEntry(int EntryCode)
{
    // The files come first, as Rebuild takes the row count from the list.
    FEntryFiles.LoadEntry(EntryCode);
    Rebuild();
}

bool TEntryFilesGridObserver::HasData() const
{
    const TClientDataSet* rows = FEntryFiles.DataSet();
    return rows && rows->Active() && rows->RecordCount() > 0;
}

// ---- TFolderFilesGridObserver ------------------------------------------------------------------------

TFolderFilesGridObserver::TDragRunner& TFolderFilesGridObserver::DragRunner()
{
    // One runner shared by the folder observers and returned by reference, so that another can be
    // put in its place. QDrag::exec returns only when the drag has ended.
    static TDragRunner runner = [](QDrag& Drag, Qt::DropActions Actions, Qt::DropAction Default) {
        return Drag.exec(Actions, Default);
    };
    return runner;
}

TFolderFilesGridObserver::TFolderFilesGridObserver(TObedientScrollingGrid& Grid, TFolderFiles& Files,
                                                   TdmMainMenus& Menus)
    : TGenericFilesGridObserver(Grid, Files), FFolderFiles(Files), FMenus(&Menus)
{
}

// The menus may still point at this list of files. The pointer is cleared only if it is this one,
// so a menu opened for another list keeps its own.
TFolderFilesGridObserver::~TFolderFilesGridObserver()
{
    if (FMenus && FMenus->PopupFolderFiles() == &FFolderFiles)
        FMenus->SetPopupFolderFiles(nullptr);
}

TFolderFilesGridObserver& TFolderFilesGridObserver::Create(TObedientScrollingGrid& Grid, TFolderFiles& Files,
                                                           TdmMainMenus& Menus)
{
    TFolderFilesGridObserver& made =
        Register(std::unique_ptr<TFolderFilesGridObserver>(new TFolderFilesGridObserver(Grid, Files, Menus)));
    // Set here and not in Rebuild, which leaves OnBeginDrag alone. Create itself runs no Rebuild,
    // so the rows and the other handlers wait for the first one.
    Grid.OnBeginDrag = [&made](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState, int, int) {
        made.BeginDrag(Button);
    };
    return made;
}

void TFolderFilesGridObserver::GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y,
                                             bool& Handled)
{
    // The shared handling runs first and makes the row current, so the menu that follows acts on
    // the file under the cursor.
    TGenericFilesGridObserver::GridMouseDown(Button, Shift, X, Y, Handled);
    if (Button != Qt::RightButton || !Grid())
        return;
    const int row = RowOfPoint(X, Y);
    if (row < 0)
        return;
    FFolderFiles.SetCurrent(row);
    FMenus->PopupFolderFilesMenu(FFolderFiles, Grid()->viewport()->mapToGlobal(QPoint(X, Y)));
}

// Drags the file of the grid's current row, a single one even if several are selected.
void TFolderFilesGridObserver::BeginDrag(Qt::MouseButton Button)
{
    TObedientScrollingGrid* grid = Grid();
    if (!grid || (Button != Qt::LeftButton && Button != Qt::MiddleButton) || FFolderFiles.Count() == 0)
        return;
    const TEntryItem* item = FFolderFiles.GetItem(grid->Row());
    // A grid outside any window drags nothing.
    QWidget* form = grid->parentWidget() ? grid->window() : nullptr;
    if (!item || !form)
        return;
    auto* data = new QMimeData;
    // The name is joined straight to the folder, so Folder() has to end with a separator.
    data->setUrls({QUrl::fromLocalFile(FFolderFiles.Folder() + item->FName)});
    QDrag drag(grid);
    // The drag takes ownership of the data, which is why it is created with new and not deleted
    // here.
    drag.setMimeData(data);
    if (const TImageList* images = GetImageList()) {
        const QPixmap icon = images->GetBitmap(item->FIconIndex);
        if (!icon.isNull())
            drag.setPixmap(icon);
    }
    // Null when the window does not implement the interface; the drag then runs without switching
    // anything.
    IVeltraneDropTarget* target = qobject_cast<IVeltraneDropTarget*>(form);
    const QPointer<QWidget> alive(form);
    if (target)
        target->DisableDrops();
    // Drops on the window stay off until the drag is over. Events are handled meanwhile and the
    // window may be destroyed, so alive is asked before the target is used again.
    const auto enable = qScopeGuard([target, alive] {
        if (target && alive)
            target->EnableDrops();
    });
    // Copying is the one action offered, so a receiver is not invited to move the file out of the
    // folder.
    DragRunner()(drag, Qt::CopyAction, Qt::CopyAction);
}
