/*
 * Lets the user reorder and tick toolbar buttons in a one-column grid that the page paints itself.
 * Ticks and drags change only FButtonOrder, the page's working list, which ApplyToolbarOrder hands
 * to the toolbar; ResetToolbar writes to the toolbar directly and reads it back. FDropRow links
 * the drag steps: dragging over a row sets it, painting highlights it, and a drop or a leave puts
 * it back to -1. The toolbar may be absent, so its pointer is tested before each use.
 */
#include "ToolbarPage.h"

#include "CtrlUtil.h"
#include "FormKit.h"
#include "Gui.h"
#include "ObedientStringGrid.h"
#include "dMainVL.h"

#include <QDrag>
#include <QEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString CheckBitmap = u"BMP_CHECK_GREEN_16"_s;

// The row of a press or drag at client height Y; -1 outside the rows.
int RowAt(const TObedientScrollingGrid* Grid, int Y)
{
    int col = -1;
    int row = -1;
    // With a single column only the height decides the row, so X is passed as 0.
    Grid->MouseToCell(0, Y, col, row);
    return row;
}
} // namespace

TToolbarPage::TToolbarPage(TPreferencesContext& Context, TToolbarControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbToolbar = NewGroupBoxPage(u"gbToolbar"_s, u"Toolbar buttons"_s, 33);
    QWidget* page = C.gbToolbar;
    auto* layout = new QVBoxLayout(page);
    // C gets the pointer at once because the handlers below reach the grid through C.
    TObedientScrollingGrid* grid = C.grToobarButtons = new TObedientScrollingGrid(page);
    grid->setObjectName(u"grToobarButtons"_s);
    grid->SetColCount(1);
    grid->SetDefaultRowHeight(RowHeight);
    // With default drawing off, grToobarButtonsDrawCell has to paint the whole cell, background
    // included.
    grid->SetDefaultDrawing(false);
    grid->SetOptions(TGridOption::goRowSelect);
    grid->SetScrollBars(TScrollStyle::ssVertical);
    grid->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                              TGridDrawState State) {
        grToobarButtonsDrawCell(ARow, Canvas, Rect, State.testFlag(TGridDrawStateFlag::gdSelected));
    };
    grid->OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState, int X, int Y,
                               bool& Handled) {
        if (Button == Qt::LeftButton)
            grToobarButtonsMouseDown(X, Y, Handled);
    };
    grid->OnBeginDrag = [](TObedientScrollingGrid* Grid, Qt::MouseButton, TShiftState, int, int) {
        // The row travels within this grid only; the data names nothing outside it.
        auto* drag = new QDrag(Grid);
        auto* data = new QMimeData;
        // The drop handler does not read this number; it takes the dragged row from the grid's
        // current row. QDrag takes ownership of the data.
        data->setData(u"application/x-lorvane-toolbar-row"_s, QByteArray::number(Grid->Row()));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    };
    grid->OnDragOver = [this](TObedientScrollingGrid* Grid, QObject* Source, const QMimeData*, int X, int Y,
                              bool& Accept) {
        // A drag from any other source is refused before it can set FDropRow.
        Accept = Source == Grid;
        if (Accept)
            grToobarButtonsDragOver(X, Y);
    };
    grid->OnDragDrop = [this](TObedientScrollingGrid*, QObject*, const QMimeData*, int, int) {
        grToobarButtonsDragDrop();
    };
    // The filter sits on the viewport because eventFilter needs the viewport's Resize and
    // DragLeave events.
    grid->viewport()->installEventFilter(this);
    C.btnResetToolbar = NewPushButton(
        page,
        {.Name = u"btnResetToolbar"_s, .Caption = u"Reset toolbar"_s, .OnClick = [this] { ResetToolbar(); }});
    layout->addWidget(grid, 1);
    layout->addWidget(C.btnResetToolbar, 0, Qt::AlignLeft);

    FCheckBitmap = LoadBitmapResource(CheckBitmap);
    IToolbarSettings* toolbar = FContext.ToolbarAssistant();
    // Makes ToolbarOrder usable before the first Load; the pictures and the row count wait for
    // FillToolbarGrid.
    if (toolbar)
        FButtonOrder = toolbar->Buttons();
    // The toolbar is the layout's: without it the page has nothing to edit.
    C.gbToolbar->setEnabled(toolbar != nullptr);
}

void TToolbarPage::Load(const TPreferencesCopy&)
{
    // Takes nothing from the copy. Reading the toolbar again discards moves and ticks not yet
    // applied.
    FillToolbarGrid();
}

void TToolbarPage::Save(TPreferencesCopy&)
{
    // Nothing to check: the order goes to the toolbar once every page was saved.
}

void TToolbarPage::FillToolbarGrid()
{
    if (IToolbarSettings* toolbar = FContext.ToolbarAssistant())
        FButtonOrder = toolbar->Buttons();
    // Pictures are cached by name, so two buttons sharing one load it once, and buttons with an
    // empty name load none.
    FButtonBitmaps.clear();
    for (const TToolbarButtonChoice& button : std::as_const(FButtonOrder))
        if (!button.Bitmap.isEmpty() && !FButtonBitmaps.contains(button.Bitmap))
            FButtonBitmaps.insert(button.Bitmap, LoadBitmapResource(button.Bitmap));
    ShowRows();
}

void TToolbarPage::ShowRows()
{
    // The grid keeps at least one row: 12 buttons give 12 rows, none gives 1, and that row gets
    // only a background because row 0 fails the range test when drawn.
    C.grToobarButtons->SetRowCount(std::max<int>(1, int(FButtonOrder.size())));
    C.grToobarButtons->InvalidateGrid();
}

void TToolbarPage::ResetToolbar()
{
    IToolbarSettings* toolbar = FContext.ToolbarAssistant();
    if (!toolbar)
        return;
    // Must come before the refill, which reads the order back from the toolbar and would otherwise
    // show the old one.
    toolbar->SetButtons(toolbar->DefaultButtons());
    FillToolbarGrid();
}

void TToolbarPage::ShowDefaultOrder()
{
    // The pictures stay those of the toolbar's buttons, loaded with them.
    if (IToolbarSettings* toolbar = FContext.ToolbarAssistant())
        FButtonOrder = toolbar->DefaultButtons();
    ShowRows();
}

void TToolbarPage::MoveToolbarRow(int From, int To)
{
    if (From < 0 || From >= FButtonOrder.size() || To < 0 || To >= FButtonOrder.size() || From == To)
        return;
    // To is the final position. With A B C D, moving 0 to 2 gives B C A D, and moving 3 to 1 gives
    // A D B C.
    FButtonOrder.move(From, To);
}

void TToolbarPage::ApplyToolbarOrder()
{
    if (IToolbarSettings* toolbar = FContext.ToolbarAssistant())
        toolbar->SetButtons(FButtonOrder);
}

void TToolbarPage::grToobarButtonsDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected)
{
    const TColourScheme& colours = FContext.Main.Colours();
    // The drop target is painted like the selected row, so two rows can be highlighted during a
    // drag.
    if (Selected || (ARow == FDropRow && FDropRow >= 0))
        FillGradient(Canvas, Rect, LightenColor(colours.FColourHighlightStart, 16),
                     LightenColor(colours.FColourHighlightEnd, 16), false);
    else
        Canvas.fillRect(Rect, ToQColor(C.grToobarButtons->Color()));
    if (ARow < 0 || ARow >= FButtonOrder.size())
        return;
    const TToolbarButtonChoice& button = FButtonOrder[ARow];
    const int square = Rect.height();
    // Centres a picture in a square as wide as the row is high: in 20 pixels, a 16-pixel picture
    // starts 2 pixels in.
    const auto centred = [&](const QImage& Picture, int Left) {
        DrawTransparentBitmap(Canvas, Picture, Left + (square - Picture.width()) / 2,
                              Rect.top() + (square - Picture.height()) / 2, clOlive);
    };
    if (button.Visible && !FCheckBitmap.isNull())
        centred(FCheckBitmap, Rect.left());
    // The picture takes the third square; the second stays empty. For a cell at 0, 200 wide and 20
    // high, the tick's square starts at 0, the picture's at 40 and the text at 65, with 199 - 40 -
    // 20 - 5 = 134 pixels left for the caption.
    const int pictureLeft = Rect.left() + 2 * square;
    // A name missing from the cache yields a null image, and the square stays empty.
    if (const QImage picture = FButtonBitmaps.value(button.Bitmap); !picture.isNull())
        centred(picture, pictureLeft);
    const QRect text(pictureLeft + square + 5, Rect.top(), Rect.right() - pictureLeft - square - 5, square);
    Canvas.setPen(ToQColor(colours.FColourListFont));
    Canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(button.Caption, Qt::ElideRight, text.width()));
}

void TToolbarPage::grToobarButtonsMouseDown(int X, int Y, bool& Handled)
{
    TObedientScrollingGrid* grid = C.grToobarButtons;
    const int row = RowAt(grid, Y);
    if (row < 0 || row >= FButtonOrder.size())
        return;
    // Only the tick square toggles: X = 19 does, X = 20 does not. Presses further right leave
    // Handled untouched, so the grid can select the row or begin a drag.
    if (X < RowHeight) {
        FButtonOrder[row].Visible = !FButtonOrder[row].Visible;
        grid->InvalidateRow(row);
        grid->SetRow(row);
        Handled = true;
    }
}

void TToolbarPage::grToobarButtonsDragOver(int, int Y)
{
    TObedientScrollingGrid* grid = C.grToobarButtons;
    const int row = RowAt(grid, Y);
    // The old target is repainted before FDropRow changes, or its highlight would stay. Off the
    // rows the last target is kept, so a drop below the last row still lands on the row last
    // passed over.
    if (FDropRow >= 0)
        grid->InvalidateRow(FDropRow);
    if (row >= 0 && row < FButtonOrder.size()) {
        grid->InvalidateRow(row);
        FDropRow = row;
    }
}

void TToolbarPage::grToobarButtonsDragDrop()
{
    TObedientScrollingGrid* grid = C.grToobarButtons;
    if (FDropRow >= 0) {
        if (FDropRow == grid->Row())
            grid->InvalidateRow(FDropRow);
        else {
            // The grid's current row is the one dragged, so it must be read before SetRow changes
            // it. Dragging row 4 onto row 1 moves 4 to 1, then selects 1 so the selection follows
            // the button.
            MoveToolbarRow(grid->Row(), FDropRow);
            grid->SetRow(FDropRow);
            grid->InvalidateGrid();
        }
    }
    FDropRow = -1;
}

bool TToolbarPage::eventFilter(QObject* Watched, QEvent* Event)
{
    // The one column spans the grid, so each row shows its caption.
    if (Event->type() == QEvent::Resize)
        StretchSingleColumn(C.grToobarButtons);
    // Forgetting the target here clears the highlight, and a drag that comes back starts without a
    // target.
    if (Event->type() == QEvent::DragLeave && FDropRow >= 0) {
        C.grToobarButtons->InvalidateRow(FDropRow);
        FDropRow = -1;
    }
    // The inherited filter returns false, so the viewport still handles the event itself.
    return TPreferencesPage::eventFilter(Watched, Event);
}
