/*
 * Draws a scrollable grid of text cells and turns mouse, wheel, keyboard and drag events into
 * moves of the current cell, scrolling and calls to the owner's handlers. FTopRow and FLeftCol
 * name the first cell shown, and the scroll bars carry these indexes, not pixels. User moves of
 * the current cell go through FocusCell, where the owner can refuse, then through ClampInView and
 * MoveTopLeft. A change of size or layout must be followed by UpdateScrollBars, which pulls the
 * view back into range. Painting, CellRect and MouseToCell add up sizes from that first cell.
 */
#include "ObedientStringGrid.h"

#include "CtrlUtil.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {
constexpr int WheelDelta = 120;

// Packs the column into the high 32 bits and the row into the low 32, so column 2, row 5 becomes
// 0x0000000200000005. The inner casts keep a negative row from spilling its sign into the column
// half. SetColCount reads the column back from the high half.
quint64 CellKey(int ACol, int ARow)
{
    return (quint64(quint32(ACol)) << 32) | quint32(ARow);
}

// A bar that is switched on still appears only when its range is not empty.
Qt::ScrollBarPolicy PolicyOf(bool Shown)
{
    return Shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}
} // namespace

// Never sets ssDouble, which Qt does not report as a modifier or button; mouseDoubleClickEvent
// adds it.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState s;
    if (Modifiers & Qt::ShiftModifier)
        s |= TShiftStateFlag::ssShift;
    if (Modifiers & Qt::AltModifier)
        s |= TShiftStateFlag::ssAlt;
    if (Modifiers & Qt::ControlModifier)
        s |= TShiftStateFlag::ssCtrl;
    if (Buttons & Qt::LeftButton)
        s |= TShiftStateFlag::ssLeft;
    if (Buttons & Qt::RightButton)
        s |= TShiftStateFlag::ssRight;
    if (Buttons & Qt::MiddleButton)
        s |= TShiftStateFlag::ssMiddle;
    return s;
}

TObedientScrollingGrid::TObedientScrollingGrid(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    FColWidths.assign(5, FDefaultColWidth);
    setFocusPolicy(Qt::StrongFocus);
    // Moves with no button held must arrive too, for OnMouseMove.
    viewport()->setMouseTracking(true);
    // Qt then skips erasing the viewport, which is sound only because paintEvent fills the whole
    // update area first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Drags arrive at the viewport, in its coordinates; what the grid refuses goes on to its parents.
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setTracking(false);
    verticalScrollBar()->setTracking(false);
    UpdateScrollBars();
}

TObedientScrollingGrid::~TObedientScrollingGrid() = default;

// ---------------------------------------------------------------------------------------------------------
// Size and look

void TObedientScrollingGrid::SetRowCount(int Value)
{
    // At least one row must exist: MaxTopRow starts from the last row, and the current row needs a
    // valid index.
    Value = std::max(1, Value);
    if (Value == FRowCount)
        return;
    FRowCount = Value;
    // The map is ordered by row, so everything from the new count on goes at once. Shrinking from
    // 10 rows to 4 drops the own heights of rows 4 to 9.
    FRowHeights.erase(FRowHeights.lower_bound(Value), FRowHeights.end());
    // The current row is pulled in directly, without asking OnSelectCell, because a refusal would
    // leave it outside the grid.
    FRow = std::min(FRow, Value - 1);
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetColCount(int Value)
{
    Value = std::max(1, Value);
    if (Value == ColCount())
        return;
    FColWidths.resize(size_t(Value), FDefaultColWidth);
    FCol = std::min(FCol, Value - 1);
    // Texts of the removed columns go as well, so a column added again later starts empty.
    FCells.removeIf(
        [Value](const QHash<quint64, QString>::iterator it) { return int(it.key() >> 32) >= Value; });
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = std::max(0, Value);
    // Clearing the exceptions makes every row take the new default, including rows that had been
    // given a height of their own.
    FRowHeights.clear();
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = std::max(0, Value);
    // Columns store their widths individually, so the new default is written over each of them.
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    UpdateScrollBars();
    viewport()->update();
}

// Only rows that differ from the default height have an entry; a row number outside the grid also
// gets the default.
int TObedientScrollingGrid::RowHeights(int ARow) const
{
    const auto it = FRowHeights.find(ARow);
    return it == FRowHeights.end() ? FDefaultRowHeight : it->second;
}

void TObedientScrollingGrid::SetRowHeights(int ARow, int Value)
{
    if (ARow < 0 || ARow >= FRowCount)
        return;
    Value = std::max(0, Value);
    // A height equal to the default needs no entry, which keeps the map down to the exceptions.
    if (Value == FDefaultRowHeight)
        FRowHeights.erase(ARow);
    else
        FRowHeights[ARow] = Value;
    UpdateScrollBars();
    viewport()->update();
}

int TObedientScrollingGrid::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < ColCount() ? FColWidths[size_t(ACol)] : FDefaultColWidth;
}

void TObedientScrollingGrid::SetColWidths(int ACol, int Value)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    Value = std::max(0, Value);
    if (FColWidths[size_t(ACol)] == Value)
        return;
    FColWidths[size_t(ACol)] = Value;
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = std::max(0, Value);
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetOptions(TGridOptions Value)
{
    FOptions = Value;
    // With whole rows selected the current column is held at 0; FocusCell and KeyDown keep to the
    // same rule.
    if (FOptions.testFlag(TGridOption::goRowSelect))
        FCol = 0;
    UpdateScrollBars();
    viewport()->update();
}

void TObedientScrollingGrid::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    UpdateScrollBars();
}

void TObedientScrollingGrid::SetDefaultDrawing(bool Value)
{
    FDefaultDrawing = Value;
    viewport()->update();
}

void TObedientScrollingGrid::SetColor(TColor Value)
{
    FColor = Value;
    viewport()->update();
}

// The space a horizontal line takes after each row, 0 when such lines are off. All row geometry
// has to use this and not FGridLineWidth, or clicks and painting would drift apart.
int TObedientScrollingGrid::LineH() const
{
    return FOptions.testFlag(TGridOption::goHorzLine) ? FGridLineWidth : 0;
}

int TObedientScrollingGrid::LineV() const
{
    return FOptions.testFlag(TGridOption::goVertLine) ? FGridLineWidth : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Current cell and scrolling

void TObedientScrollingGrid::SetRow(int Value)
{
    if (Value != FRow)
        FocusCell(FCol, Value);
}

void TObedientScrollingGrid::SetCol(int Value)
{
    if (Value != FCol)
        FocusCell(Value, FRow);
}

// Makes a cell current if the owner allows it, scrolls it into view and repaints the old and new
// places. Throws for a cell outside the grid, so callers that compute a target must clamp it
// first, as KeyDown does.
void TObedientScrollingGrid::FocusCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= FRowCount)
        throw Exception(QStringLiteral("Grid index out of range"));
    if (!SelectCell(ACol, ARow))
        return;
    // The handlers may have changed the grid's size.
    const int oldRow = FRow;
    const int oldCol = FCol;
    FRow = std::min(ARow, FRowCount - 1);
    FCol = FOptions.testFlag(TGridOption::goRowSelect) ? 0 : std::min(ACol, ColCount() - 1);
    // The view moves before the repaint requests, because these work out rectangles from the new
    // top row and left column. If it did move, MoveTopLeft has already asked for a full repaint.
    ClampInView();
    if (FOptions.testFlag(TGridOption::goRowSelect)) {
        InvalidateRow(oldRow);
        InvalidateRow(FRow);
    } else {
        InvalidateCell(oldCol, oldRow);
        InvalidateCell(FCol, FRow);
    }
}

// Asks the owner; without a handler, or when the handler leaves canSelect alone, the move is
// allowed.
bool TObedientScrollingGrid::SelectCell(int ACol, int ARow)
{
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

void TObedientScrollingGrid::SetTopRow(int Value)
{
    MoveTopLeft(FLeftCol, std::clamp(Value, 0, MaxTopRow()));
}

void TObedientScrollingGrid::SetLeftCol(int Value)
{
    MoveTopLeft(std::clamp(Value, 0, MaxLeftCol()), FTopRow);
}

// Stores the new first cell before the scroll bars are set from it, and tells the owner last, when
// the bars and the view agree. An unchanged position returns early and raises no event.
void TObedientScrollingGrid::MoveTopLeft(int ALeft, int ATop)
{
    if (ALeft == FLeftCol && ATop == FTopRow)
        return;
    FLeftCol = ALeft;
    FTopRow = ATop;
    UpdateScrollBars();
    viewport()->update();
    TopLeftChanged();
}

void TObedientScrollingGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// Finds the smallest top row that still shows the last row whole, by adding rows from the bottom
// up. With 10 rows of 20, lines of 1 and a height of 100, the sum runs 20, 41, 62, 83 and would
// reach 104, so the answer is row 6. A last row taller than the viewport gives its own index.
int TObedientScrollingGrid::MaxTopRow() const
{
    const int h = viewport()->height();
    int top = FRowCount - 1;
    int used = RowHeights(top);
    while (top > 0) {
        const int next = RowHeights(top - 1) + LineH();
        if (used + next > h)
            break;
        used += next;
        --top;
    }
    return top;
}

// The same walk for columns, from the right edge.
int TObedientScrollingGrid::MaxLeftCol() const
{
    const int w = viewport()->width();
    int left = ColCount() - 1;
    int used = ColWidths(left);
    while (left > 0) {
        const int next = ColWidths(left - 1) + LineV();
        if (used + next > w)
            break;
        used += next;
        --left;
    }
    return left;
}

// The line after a row need not fit, only the row itself. With rows of 20, lines of 1, a height of
// 100 and top row 0, row 3 ends at 83 and row 4 would end at 104, so the result is 3. When not
// even the top row fits, the result is FTopRow - 1.
int TObedientScrollingGrid::LastFullVisibleRow() const
{
    const int h = viewport()->height();
    int y = 0;
    int r = FTopRow;
    while (r < FRowCount && y + RowHeights(r) <= h) {
        y += RowHeights(r) + LineH();
        ++r;
    }
    return r - 1;
}

int TObedientScrollingGrid::LastFullVisibleCol() const
{
    const int w = viewport()->width();
    int x = 0;
    int c = FLeftCol;
    while (c < ColCount() && x + ColWidths(c) <= w) {
        x += ColWidths(c) + LineV();
        ++c;
    }
    return c - 1;
}

int TObedientScrollingGrid::VisibleRowCount() const
{
    // Two full rows from top row 5 give 6 - 5 + 1 = 2.
    return std::max(0, LastFullVisibleRow() - FTopRow + 1);
}

int TObedientScrollingGrid::VisibleColCount() const
{
    return std::max(0, LastFullVisibleCol() - FLeftCol + 1);
}

// Scrolls no further than needed to show the current cell. A cell before the view becomes the
// first one shown; a cell beyond it becomes the last one shown whole.
void TObedientScrollingGrid::ClampInView()
{
    int top = FTopRow;
    int left = FLeftCol;
    if (FRow < FTopRow) {
        top = FRow;
    } else if (FRow > LastFullVisibleRow()) {
        // The top row at which the current row is the last one shown whole.
        const int h = viewport()->height();
        top = FRow;
        // For row 7 with rows of 20, lines of 1 and a height of 100, the sum grows 20, 41, 62, 83
        // and top ends at 4. A current row taller than the viewport ends the loop at once and
        // becomes the top row.
        int used = RowHeights(top);
        while (top > 0 && used + RowHeights(top - 1) + LineH() <= h) {
            used += RowHeights(top - 1) + LineH();
            --top;
        }
    }
    if (FCol < FLeftCol) {
        left = FCol;
    } else if (FCol > LastFullVisibleCol()) {
        const int w = viewport()->width();
        left = FCol;
        int used = ColWidths(left);
        while (left > 0 && used + ColWidths(left - 1) + LineV() <= w) {
            used += ColWidths(left - 1) + LineV();
            --left;
        }
    }
    MoveTopLeft(left, top);
}

// Brings the view back into range and makes the scroll bars match it. It has to run after anything
// that changes counts, sizes, lines, options or the viewport, since each of these can lower the
// greatest top row or left column.
void TObedientScrollingGrid::UpdateScrollBars()
{
    // Setting a policy can resize the viewport and so enter this method again through resizeEvent.
    // The inner call restores the outer call's flag instead of clearing it.
    const bool wasUpdating = FUpdatingScrollBars;
    // While this is set, scrollContentsBy ignores the bars' own notifications; otherwise setting a
    // range or value here would count as scrolling by the user.
    FUpdatingScrollBars = true;
    bool moved = false;
    const int maxTop = MaxTopRow();
    const int maxLeft = MaxLeftCol();
    if (FTopRow > maxTop) {
        FTopRow = maxTop;
        moved = true;
    }
    if (FLeftCol > maxLeft) {
        FLeftCol = maxLeft;
        moved = true;
    }
    const bool vertical = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    const bool horizontal = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    if (verticalScrollBarPolicy() != PolicyOf(vertical))
        setVerticalScrollBarPolicy(PolicyOf(vertical));
    if (horizontalScrollBarPolicy() != PolicyOf(horizontal))
        setHorizontalScrollBarPolicy(PolicyOf(horizontal));
    const bool tracking = FOptions.testFlag(TGridOption::goThumbTracking);
    QScrollBar* v = verticalScrollBar();
    v->setTracking(tracking);
    // Worked out again rather than taken from maxTop, because showing or hiding a bar above may
    // have changed the viewport.
    v->setRange(0, MaxTopRow());
    // A page step of 0 would make clicks beside the thumb do nothing, so it is at least 1 even
    // when no row fits whole.
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setValue(FTopRow);
    QScrollBar* h = horizontalScrollBar();
    h->setTracking(tracking);
    h->setRange(0, MaxLeftCol());
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setValue(FLeftCol);
    FUpdatingScrollBars = wasUpdating;
    // The owner hears of a forced move only after both bars are set and the flag is back.
    if (moved) {
        viewport()->update();
        TopLeftChanged();
    }
}

void TObedientScrollingGrid::scrollContentsBy(int, int)
{
    // The scroll bars stand for the top row and the left column; the grid repaints itself.
    if (FUpdatingScrollBars)
        return;
    MoveTopLeft(std::clamp(horizontalScrollBar()->value(), 0, MaxLeftCol()),
                std::clamp(verticalScrollBar()->value(), 0, MaxTopRow()));
}

// ---------------------------------------------------------------------------------------------------------
// Geometry

QRect TObedientScrollingGrid::CellRect(int ACol, int ARow) const
{
    // Cells scrolled off above or to the left, and cells outside the grid, have no rectangle.
    if (ACol < FLeftCol || ARow < FTopRow || ACol >= ColCount() || ARow >= FRowCount)
        return {};
    const int w = viewport()->width();
    const int h = viewport()->height();
    int y = 0;
    for (int r = FTopRow; r < ARow; ++r) {
        y += RowHeights(r) + LineH();
        // Stops as soon as the target must lie below the viewport, so a distant row does not cost
        // a walk over all rows before it.
        if (y >= h)
            return {};
    }
    int x = 0;
    for (int c = FLeftCol; c < ACol; ++c) {
        x += ColWidths(c) + LineV();
        if (x >= w)
            return {};
    }
    if (y >= h || x >= w)
        return {};
    // The rectangle leaves out the grid lines and is not cut at the viewport's edge, so a partly
    // visible cell keeps its full size.
    return QRect(x, y, ColWidths(ACol), RowHeights(ARow));
}

// Finds the cell under a viewport point. With rows of 20 and lines of 1, Y 20 still belongs to the
// top row and Y 21 to the next one.
void TObedientScrollingGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const
{
    ACol = -1;
    ARow = -1;
    if (X < 0 || Y < 0)
        return;
    // A point on the line after a cell belongs to that cell.
    int stop = 0;
    for (int r = FTopRow; r < FRowCount; ++r) {
        stop += RowHeights(r) + LineH();
        if (Y < stop) {
            ARow = r;
            break;
        }
    }
    stop = 0;
    for (int c = FLeftCol; c < ColCount(); ++c) {
        stop += ColWidths(c) + LineV();
        if (X < stop) {
            ACol = c;
            break;
        }
    }
    // A point beyond the last row or column hits no cell, so both results are -1 together.
    if (ACol < 0 || ARow < 0) {
        ACol = -1;
        ARow = -1;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Cells and painting

QString TObedientScrollingGrid::Cells(int ACol, int ARow) const
{
    // A cell without an entry, whether empty or outside the grid, reads as an empty string.
    return FCells.value(CellKey(ACol, ARow));
}

void TObedientScrollingGrid::SetCells(int ACol, int ARow, const QString& Value)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= FRowCount)
        return;
    // Empty cells are not stored, so the table holds only cells with text.
    if (Value.isEmpty())
        FCells.remove(CellKey(ACol, ARow));
    else
        FCells.insert(CellKey(ACol, ARow), Value);
    InvalidateCell(ACol, ARow);
}

void TObedientScrollingGrid::InvalidateCell(int ACol, int ARow)
{
    const QRect r = CellRect(ACol, ARow);
    // The lines after the cell are repainted along with it; a cell out of view has an empty
    // rectangle and asks for nothing.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, LineV(), LineH()));
}

void TObedientScrollingGrid::InvalidateRow(int ARow)
{
    // The first column shown serves only to find the row's top and height; the repaint spans the
    // full width.
    const QRect r = CellRect(FLeftCol, ARow);
    if (!r.isEmpty())
        viewport()->update(QRect(0, r.top(), viewport()->width(), r.height() + LineH()));
}

void TObedientScrollingGrid::InvalidateGrid()
{
    viewport()->update();
}

// Under goRowSelect every cell of the current row is selected, but gdFocused still goes to the one
// cell in FCol, and only while the grid has the focus.
TGridDrawState TObedientScrollingGrid::DrawStateOf(int ACol, int ARow) const
{
    TGridDrawState state;
    if (ARow == FRow && (ACol == FCol || FOptions.testFlag(TGridOption::goRowSelect)))
        state |= TGridDrawStateFlag::gdSelected;
    if (ARow == FRow && ACol == FCol && hasFocus())
        state |= TGridDrawStateFlag::gdFocused;
    return state;
}

void TObedientScrollingGrid::DrawCell(int ACol, int ARow, QPainter& Canvas, const QRect& Rect,
                                      TGridDrawState State)
{
    if (FDefaultDrawing) {
        const QString text = Cells(ACol, ARow);
        if (!text.isEmpty())
            Canvas.drawText(Rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            text);
    }
    // Runs after the default text, so the owner's drawing lies on top of it; with default drawing
    // off it is the only content of the cell.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, Canvas, Rect, State);
}

void TObedientScrollingGrid::paintEvent(QPaintEvent* Event)
{
    QPainter p(viewport());
    const QRect area = Event->rect();
    const QColor background = ToQColor(FColor);
    // Silver lines would vanish on a silver background, so they turn gray there.
    const QColor lines = ToQColor(ColorToRGB(FColor) == clSilver ? clGray : clSilver);
    const QColor text = ToQColor(clWindowText);
    const QColor highlight = ToQColor(clHighlight);
    const QColor highlightText = ToQColor(clHighlightText);
    const bool rowSelect = FOptions.testFlag(TGridOption::goRowSelect);
    const bool focused = hasFocus();
    const int w = viewport()->width();
    const int h = viewport()->height();
    const int lineH = LineH();
    const int lineV = LineV();
    p.fillRect(area, background);

    int y = 0;
    for (int r = FTopRow; r < FRowCount && y < h; ++r) {
        const int rh = RowHeights(r);
        // Rows outside the area to repaint are skipped, but y still advances below, so the later
        // rows keep their places.
        if (y + rh + lineH > area.top() && y <= area.bottom()) {
            int x = 0;
            for (int c = FLeftCol; c < ColCount() && x < w; ++c) {
                const int cw = FColWidths[size_t(c)];
                const QRect cell(x, y, cw, rh);
                if (cell.intersects(area)) {
                    const TGridDrawState state = DrawStateOf(c, r);
                    // The focused cell is marked by its frame alone and stays unhighlighted unless
                    // goDrawFocusSelected is set; with whole rows selected it is highlighted like
                    // its neighbours.
                    const bool highlighted = state.testFlag(TGridDrawStateFlag::gdSelected) &&
                                             (!state.testFlag(TGridDrawStateFlag::gdFocused) || rowSelect ||
                                              FOptions.testFlag(TGridOption::goDrawFocusSelected));
                    // The owner's handler may change pen, brush, font or clipping; save and
                    // restore confine that to this cell, and the clip keeps long text out of the
                    // next one.
                    p.save();
                    p.setClipRect(cell);
                    p.setFont(font());
                    const QColor brush = FDefaultDrawing && highlighted ? highlight : background;
                    p.setBrush(brush);
                    p.setPen(FDefaultDrawing && highlighted ? highlightText : text);
                    // With default drawing off the cell keeps only the plain background filled at
                    // the start, and the owner paints any highlight.
                    if (FDefaultDrawing)
                        p.fillRect(cell, brush);
                    DrawCell(c, r, p, cell, state);
                    p.restore();
                    if (FDefaultDrawing && !rowSelect && state.testFlag(TGridDrawStateFlag::gdFocused)) {
                        QStyleOptionFocusRect option;
                        option.initFrom(this);
                        option.rect = cell;
                        option.backgroundColor = brush;
                        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
                    }
                }
                // The vertical line also covers the height of the horizontal one, which leaves no
                // gap where they cross.
                if (lineV > 0)
                    p.fillRect(QRect(x + cw, y, lineV, rh + lineH), lines);
                x += cw + lineV;
            }
            if (lineH > 0)
                p.fillRect(QRect(0, y + rh, std::min(x, w), lineH), lines);
            // Whole-row selection gets one frame around the row instead of one per cell, drawn
            // after its cells so that they do not cover it.
            if (FDefaultDrawing && rowSelect && focused && r == FRow) {
                QStyleOptionFocusRect option;
                option.initFrom(this);
                // x has passed the last cell's line as well, so that width is taken off again.
                option.rect = QRect(0, y, std::min(x, w) - lineV, rh);
                option.backgroundColor = highlight;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
            }
        }
        y += rh + lineH;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mouse

bool TObedientScrollingGrid::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // Disarms any earlier press first, so a press that a handler takes over cannot lead to a drag.
    FDragButton = Qt::NoButton;
    int col = -1;
    int row = -1;
    MouseToCell(X, Y, col, row);
    // A grid outside any window takes the focus whatever it can take.
    if (!parentWidget())
        setFocus(Qt::MouseFocusReason);
    else
        FocusControlIfPossible(this);
    // A double click is reported before OnMouseDown and before the row changes.
    if (Button == Qt::LeftButton && Shift.testFlag(TShiftStateFlag::ssDouble))
        DblClick();
    if (OnMouseDown) {
        bool handled = false;
        OnMouseDown(this, Button, Shift, X, Y, handled);
        if (handled)
            return false;
    }
    // Only the row follows the click, and the column stays. The upper bound is tested again
    // because the handlers above may have removed rows.
    if (row >= 0 && row < FRowCount)
        SetRow(row);
    // Arms a possible drag once the row is current; mouseMoveEvent begins it when the pointer has
    // gone far enough.
    FDragButton = Button;
    FDragShift = Shift;
    FDragFrom = QPoint(X, Y);
    return true;
}

void TObedientScrollingGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TObedientScrollingGrid::MouseUp(Qt::MouseButton, TShiftState, int, int) {}

void TObedientScrollingGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TObedientScrollingGrid::mousePressEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    MouseDown(Event->button(), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TObedientScrollingGrid::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click.
    const QPoint p = Event->position().toPoint();
    MouseDown(Event->button(), ShiftStateOf(Event->modifiers(), Event->buttons()) | TShiftStateFlag::ssDouble,
              p.x(), p.y());
}

void TObedientScrollingGrid::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    MouseMove(ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
    if (FDragButton == Qt::NoButton)
        return;
    // The button is up although no release arrived here, for instance because another window took
    // it, so the press no longer counts.
    if (!(Event->buttons() & FDragButton)) {
        FDragButton = Qt::NoButton;
        return;
    }
    // The distance is the sum of both directions: with a threshold of 10, a move of 6 across and 5
    // down is enough.
    if ((p - FDragFrom).manhattanLength() < QApplication::startDragDistance())
        return;
    // Once per press; the owner's drag may run its own loop and take the release with it.
    const Qt::MouseButton button = std::exchange(FDragButton, Qt::NoButton);
    // The owner gets the position and shift state of the press, not of the present move, so it can
    // find the cell the drag started on.
    if (OnBeginDrag)
        OnBeginDrag(this, button, FDragShift, FDragFrom.x(), FDragFrom.y());
}

void TObedientScrollingGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == FDragButton)
        FDragButton = Qt::NoButton;
    const QPoint p = Event->position().toPoint();
    MouseUp(Event->button(), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

// The wheel moves the current row, not just the view; FocusCell then scrolls if needed. At the
// last row nothing happens.
bool TObedientScrollingGrid::DoMouseWheelDown(TShiftState, QPoint)
{
    if (FRow < FRowCount - 1)
        SetRow(FRow + 1);
    return true;
}

bool TObedientScrollingGrid::DoMouseWheelUp(TShiftState, QPoint)
{
    if (FRow > 0)
        SetRow(FRow - 1);
    return true;
}

void TObedientScrollingGrid::wheelEvent(QWheelEvent* Event)
{
    // One step per notch; fine-grained wheels add up to notches.
    FWheelAccumulator += Event->angleDelta().y();
    const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    const QPoint at = Event->position().toPoint();
    // Positive amounts go up. Three events of 50 add up to 150, which gives one step up and leaves
    // 30 for the next event. The loop handles several notches in one event.
    while (std::abs(FWheelAccumulator) >= WheelDelta) {
        if (FWheelAccumulator > 0) {
            FWheelAccumulator -= WheelDelta;
            DoMouseWheelUp(shift, at);
        } else {
            FWheelAccumulator += WheelDelta;
            DoMouseWheelDown(shift, at);
        }
    }
    // Accepted even when no full notch was reached or the grid is at its end, so a surrounding
    // scroll area does not scroll instead.
    Event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Keyboard

bool TObedientScrollingGrid::IsNavigationKey(int Key) const
{
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// The owner sees the key first and can swallow it by setting it to 0. Otherwise targets for the
// current cell and for the view are worked out separately, clamped and then applied.
void TObedientScrollingGrid::KeyDown(int& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0 || !IsNavigationKey(Key))
        return;
    const bool rowSelect = FOptions.testFlag(TGridOption::goRowSelect);
    // One less than the number of rows shown whole, so a page keeps one row in common: with rows 0
    // to 3 in view the step is 3. It is at least 1, so the key still moves when one row or none
    // fits.
    const int pageHeight = std::max(1, LastFullVisibleRow() - FTopRow);
    const int pageWidth = std::max(1, LastFullVisibleCol() - FLeftCol);
    int row = FRow;
    int col = FCol;
    int top = FTopRow;
    int left = FLeftCol;
    if (Shift.testFlag(TShiftStateFlag::ssCtrl)) {
        switch (Key) {
        // Ctrl with Up or Down scrolls the view and leaves the current cell where it is, even out
        // of sight.
        case Qt::Key_Up:
            --top;
            break;
        case Qt::Key_Down:
            ++top;
            break;
        case Qt::Key_Left:
            if (!rowSelect) {
                col -= pageWidth;
                left -= pageWidth;
            }
            break;
        case Qt::Key_Right:
            if (!rowSelect) {
                col += pageWidth;
                left += pageWidth;
            }
            break;
        case Qt::Key_PageUp:
            row = FTopRow;
            break;
        case Qt::Key_PageDown:
            // LastFullVisibleRow is one less than FTopRow when the top row does not fit whole; the
            // top row is then used.
            row = std::max(FTopRow, LastFullVisibleRow());
            break;
        case Qt::Key_Home:
            col = 0;
            row = 0;
            break;
        case Qt::Key_End:
            col = ColCount() - 1;
            row = FRowCount - 1;
            break;
        default:
            break;
        }
    } else {
        switch (Key) {
        case Qt::Key_Up:
            --row;
            break;
        case Qt::Key_Down:
            ++row;
            break;
        case Qt::Key_Left:
            // With whole rows selected there is no column to move, so Left and Right scroll
            // sideways.
            if (rowSelect)
                --left;
            else
                --col;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                ++left;
            else
                ++col;
            break;
        case Qt::Key_PageDown:
            // Row and view move by the same amount, so the current row keeps its place on the
            // screen until an end is reached.
            row += pageHeight;
            top += pageHeight;
            break;
        case Qt::Key_PageUp:
            row -= pageHeight;
            top -= pageHeight;
            break;
        case Qt::Key_Home:
            if (rowSelect)
                row = 0;
            else
                col = 0;
            break;
        case Qt::Key_End:
            if (rowSelect)
                row = FRowCount - 1;
            else
                col = ColCount() - 1;
            break;
        default:
            break;
        }
    }
    top = std::clamp(top, 0, MaxTopRow());
    left = std::clamp(left, 0, MaxLeftCol());
    // The view moves first and the cell second, so FocusCell only has to correct what is still out
    // of view. If the owner refuses the cell, the scrolling stands.
    if (top != FTopRow || left != FLeftCol)
        MoveTopLeft(left, top);
    row = std::clamp(row, 0, FRowCount - 1);
    col = rowSelect ? FCol : std::clamp(col, 0, ColCount() - 1);
    if (row != FRow || col != FCol)
        FocusCell(col, row);
}

void TObedientScrollingGrid::keyPressEvent(QKeyEvent* Event)
{
    const int pressed = Event->key();
    int key = pressed;
    KeyDown(key, ShiftStateOf(Event->modifiers()));
    // A navigation key is kept even when it moved nothing, so at an edge it does not pass to the
    // parent. The test uses the key as pressed, since the handler may have changed the copy. Other
    // keys go on unless the handler set 0.
    if (key == 0 || IsNavigationKey(pressed))
        Event->accept();
    else
        Event->ignore();
}

// ---------------------------------------------------------------------------------------------------------
// Size and focus changes

void TObedientScrollingGrid::Resize() {}

void TObedientScrollingGrid::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // The new viewport size changes how many rows and columns fit, so the view is corrected before
    // Resize is called.
    UpdateScrollBars();
    Resize();
}

// ---------------------------------------------------------------------------------------------------------
// Drops

void TObedientScrollingGrid::DragOver(QDragMoveEvent* Event)
{
    // Without a handler the drop is refused. With one it is accepted unless the handler says
    // otherwise.
    bool accept = false;
    if (OnDragOver) {
        accept = true;
        const QPoint p = Event->position().toPoint();
        OnDragOver(this, Event->source(), Event->mimeData(), p.x(), p.y(), accept);
    }
    if (accept)
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TObedientScrollingGrid::dragEnterEvent(QDragEnterEvent* Event)
{
    // The enter event must be answered like a move, because Qt sends no move events to a widget
    // that refused the enter.
    DragOver(Event);
}

void TObedientScrollingGrid::dragMoveEvent(QDragMoveEvent* Event)
{
    DragOver(Event);
}

void TObedientScrollingGrid::dropEvent(QDropEvent* Event)
{
    if (!OnDragDrop) {
        Event->ignore();
        return;
    }
    // The action is accepted before the handler runs, so the handler sees an event source and data
    // whose drop already counts as taken.
    Event->acceptProposedAction();
    const QPoint p = Event->position().toPoint();
    OnDragDrop(this, Event->source(), Event->mimeData(), p.x(), p.y());
}

void TObedientScrollingGrid::focusInEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    // The focus frame and the highlight depend on hasFocus(), so gaining the focus needs a
    // repaint, as losing it does below.
    viewport()->update();
}

void TObedientScrollingGrid::focusOutEvent(QFocusEvent* Event)
{
    QAbstractScrollArea::focusOutEvent(Event);
    viewport()->update();
}
