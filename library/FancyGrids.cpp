/*
 * Shows the records of a client data set in a table view and keeps the view's current row and the
 * data set's cursor in step. Resynchronise carries the data set's state to the view, and
 * currentChanged carries a newly chosen row to the data set. FSyncing and FSelecting mark which
 * side is being moved by the grid, so that neither change echoes back. Cell texts are read at
 * painting time through a clone with its own cursor, which leaves the data set's current record
 * alone. Columns, colours and handlers come together in DrawColumnCell, which the delegate calls
 * for each cell.
 */
#include "FancyGrids.h"

#include "dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {
// One notch of a common mouse wheel: angleDelta counts eighths of a degree and a notch is 15
// degrees, 15 * 8 = 120.
constexpr int WheelDelta = 120;
} // namespace

// One row per record, one column per TColumn; the grid tells it when either changes.
class TFancierDBGrid::Model final : public QAbstractTableModel
{
public:
    explicit Model(TFancierDBGrid& Grid) : QAbstractTableModel(&Grid), FGrid(Grid) {}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and cells of a table have no children.
        return Parent.isValid() ? 0 : FRows;
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(FGrid.FColumns.size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // Other roles get nothing, because fonts, colours and alignment are decided in
        // DrawColumnCell.
        if (!checkIndex(Index, CheckIndexOption::IndexIsValid) || Role != Qt::DisplayRole)
            return {};
        return FGrid.CellText(Index.row(), Index.column());
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 &&
            Section < FGrid.FColumns.size())
            return FGrid.FColumns[Section].Title;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // The row count changes only between the begin and end calls, so the view does not meet a new
    // count with old indexes. A reset also drops the view's current index, which callers have to
    // set again.
    void Reset(int Rows)
    {
        beginResetModel();
        FRows = Rows;
        endResetModel();
    }
    int Rows() const { return FRows; }

private:
    TFancierDBGrid& FGrid;
    int FRows = 0;
};

// Hands every cell to the grid's painting.
class TFancierDBGrid::Delegate final : public QStyledItemDelegate
{
public:
    explicit Delegate(TFancierDBGrid& Grid) : QStyledItemDelegate(&Grid), FGrid(Grid) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        TGridDrawState state;
        if (Option.state & QStyle::State_Selected)
            state |= TGridDrawStateFlag::gdSelected;
        // With dgRowSelect a whole row is selected, but just the current cell counts as focused.
        if (Index == FGrid.currentIndex() && FGrid.hasFocus())
            state |= TGridDrawStateFlag::gdFocused;
        Painter->save();
        FGrid.DrawColumnCell(*Painter, Option.rect, Index.row(), Index.column(), state);
        Painter->restore();
    }

private:
    TFancierDBGrid& FGrid;
};

TFancierDBGrid::TFancierDBGrid(QWidget* Parent) : QTableView(Parent), FModel(new Model(*this))
{
    setModel(FModel);
    setItemDelegate(new Delegate(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowers the style's own minimum, which could otherwise make the rows higher than the size set
    // next.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
    horizontalHeader()->setHighlightSections(false);
    // Keeps a width the user dragged in the column list, because ApplyColumns sets the sections
    // from that list again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Section, int, int NewSize) {
        if (Section >= 0 && Section < FColumns.size())
            FColumns[Section].Width = NewSize;
    });
    // Both setters are run with the fields' own defaults to bring the palette, header and
    // selection mode in line with them.
    SetColor(FColor);
    SetOptions(FOptions);
}

TFancierDBGrid::~TFancierDBGrid() = default;

// ---------------------------------------------------------------------------------------------------------
// Record set

bool TFancierDBGrid::HasRecords() const
{
    return FDataSetLink.HasRecords();
}

void TFancierDBGrid::SetDataSet(TClientDataSet* Value)
{
    if (FDataSetLink.SetDataSet(Value))
        Resynchronise();
}

void TFancierDBGrid::ResetModel(int Rows)
{
    // While this flag is set, currentChanged does not pass the view's row on to the data set.
    const QScopedValueRollback<bool> syncing(FSyncing, true);
    FModel->Reset(Rows);
}

void TFancierDBGrid::Resynchronise()
{
    // currentChanged is moving the data set right now and the view already has the new row; a
    // reset here would happen in the middle of the view's own change.
    if (FSelecting)
        return;
    if (HasRecords()) {
        // The records, their order or values changed: a new cursor on them and new rows. A move of
        // the record set's cursor only moves the current row.
        if (FDataSetLink.RenewClone(FModel->Rows() != DataSet()->RecordCount()))
            ResetModel(DataSet()->RecordCount());
        // Record numbers start at 1 and rows at 0, so record 5 is row 4. After a reset there is no
        // current index and its column is -1, which becomes column 0; otherwise the column stays.
        const QModelIndex at = FModel->index(DataSet()->RecNo() - 1, std::max(0, currentIndex().column()));
        if (at.isValid() && at != currentIndex()) {
            const QScopedValueRollback<bool> syncing(FSyncing, true);
            setCurrentIndex(at);
        }
    } else {
        FDataSetLink.DropClone();
        if (FModel->Rows() != 0)
            ResetModel(0);
    }
    // Field values can change without a reset and the model sends no dataChanged, so the visible
    // cells are painted afresh.
    viewport()->update();
}

void TFancierDBGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QTableView::currentChanged(Current, Previous);
    // The last test also covers a move to another column of the same row, which needs no move of
    // the data set.
    if (FSyncing || !Current.isValid() || !HasRecords() || Current.row() + 1 == DataSet()->RecNo())
        return;
    // Noted before the move, so that the comparison afterwards shows whether the move itself
    // changed the records.
    const quint64 generation = DataSet()->RecordsGeneration();
    {
        // Holds off Resynchronise for the duration of the move and is released at the end of this
        // block, even on an exception.
        const QScopedValueRollback<bool> selecting(FSelecting, true);
        DataSet()->SetRecNo(Current.row() + 1);
    }
    // Moving may post an edit of the record set; its new records are taken over once the view is done
    // with this change.
    if (DataSet()->RecordsGeneration() != generation)
        QTimer::singleShot(0, this, [this] { Resynchronise(); });
}

QString TFancierDBGrid::CellText(int Row, int DataCol) const
{
    TClientDataSet* clone = FDataSetLink.Clone();
    if (!FDataSetLink.CloneValid() || !HasRecords() || DataCol < 0 || DataCol >= FColumns.size())
        return {};
    // The clone is moved only when the row differs. Painting row 4 with six columns moves it to
    // record 5 for the first cell, and the other five find it there.
    if (clone->RecNo() != Row + 1)
        clone->SetRecNo(Row + 1);
    const TField* field = clone->FindField(FColumns[DataCol].FieldName);
    // A column whose field name the record set does not have shows empty cells.
    return field ? field->AsString() : QString();
}

// ---------------------------------------------------------------------------------------------------------
// Columns, options, colours

void TFancierDBGrid::SetColumns(const QList<TColumn>& Value)
{
    FColumns = Value;
    ApplyColumns();
}

void TFancierDBGrid::AddColumn(const TColumn& Column)
{
    FColumns.append(Column);
    ApplyColumns();
}

void TFancierDBGrid::ApplyColumns()
{
    // Read before the reset, which drops the current index; -1 means there was none. The row is
    // restored below, but in column 0, as the old column may no longer exist.
    const int keepRow = currentIndex().row();
    ResetModel(FModel->Rows());
    for (int i = 0; i < FColumns.size(); ++i)
        horizontalHeader()->resizeSection(i, FColumns[i].Width);
    if (keepRow >= 0 && !FColumns.isEmpty()) {
        // The row is still the same record, so restoring it must not move the data set.
        const QScopedValueRollback<bool> syncing(FSyncing, true);
        setCurrentIndex(FModel->index(keepRow, 0));
    }
}

void TFancierDBGrid::SetOptions(TDBGridOptions Value)
{
    FOptions = Value;
    horizontalHeader()->setVisible(FOptions.testFlag(TDBGridOption::dgTitles));
    horizontalHeader()->setSectionResizeMode(
        FOptions.testFlag(TDBGridOption::dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The view has a single switch for its grid, so asking for column lines or row lines shows
    // both.
    setShowGrid(FOptions.testFlag(TDBGridOption::dgColLines) || FOptions.testFlag(TDBGridOption::dgRowLines));
    setSelectionBehavior(FOptions.testFlag(TDBGridOption::dgRowSelect) ? QAbstractItemView::SelectRows
                                                                       : QAbstractItemView::SelectItems);
    // A new selection behaviour does not alter what is already selected. Selecting the current
    // index again widens the selection to its row or narrows it to its cell; NoUpdate is zero and
    // adds nothing to the flags.
    if (currentIndex().isValid()) {
        const QScopedValueRollback<bool> syncing(FSyncing, true);
        selectionModel()->setCurrentIndex(currentIndex(), QItemSelectionModel::ClearAndSelect |
                                                              (FOptions.testFlag(TDBGridOption::dgRowSelect)
                                                                   ? QItemSelectionModel::Rows
                                                                   : QItemSelectionModel::NoUpdate));
    }
    viewport()->update();
}

void TFancierDBGrid::SetColor(TColor Value)
{
    FColor = Value;
    QPalette palette = this->palette();
    // The palette colours the area outside the cells, while DrawColumnCell fills the cells from
    // FColor.
    palette.setColor(QPalette::Base, ToQColor(Value));
    setPalette(palette);
    viewport()->update();
}

void TFancierDBGrid::SetFontColorHi(TColor Value)
{
    FFontColorHi = Value;
    viewport()->update();
}

void TFancierDBGrid::SetStartColorHi(TColor Value)
{
    FStartColorHi = Value;
    viewport()->update();
}

void TFancierDBGrid::SetEndColorHi(TColor Value)
{
    FEndColorHi = Value;
    viewport()->update();
}

TFont TFancierDBGrid::ColumnFont(const TColumn& Column) const
{
    // A column without a font of its own takes the grid's font and text colour.
    if (Column.Font)
        return *Column.Font;
    return TFont{font(), FromQColor(palette().color(QPalette::Text))};
}

// ---------------------------------------------------------------------------------------------------------
// Painting

void TFancierDBGrid::DrawColumnCell(QPainter& Canvas, const QRect& Rect, int Row, int DataCol,
                                    TGridDrawState State)
{
    if (DataCol < 0 || DataCol >= FColumns.size())
        return;
    const TColumn& column = FColumns[DataCol];
    const TFont columnFont = ColumnFont(column);
    const QString text = CellText(Row, DataCol);
    QFont font = this->font();

    // The highlight needs the focus as well; without it a selected cell is painted like the
    // others.
    if (State.testFlag(TGridDrawStateFlag::gdSelected) && hasFocus()) {
        if (FStartColorHi == FEndColorHi) {
            Canvas.setBrush(ToQColor(FStartColorHi));
        } else {
            FillGradient(
                Canvas,
                MakeRect(Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height() - 1),
                FStartColorHi, FEndColorHi, false);
            // The gradient is already on the canvas, and having no brush keeps the solid fill
            // below from covering it. With two equal colours it is that fill which paints the
            // highlight.
            Canvas.setBrush(Qt::NoBrush);
        }
        Canvas.setPen(ToQColor(FFontColorHi));
    } else {
        Canvas.setBrush(ToQColor(FColor));
        Canvas.setPen(ToQColor(columnFont.Color));
    }
    // Only the style and colour of the column's font are used. Family and size remain the grid's,
    // on which the row height is based.
    font.setBold(columnFont.Font.bold());
    font.setItalic(columnFont.Font.italic());
    font.setUnderline(columnFont.Font.underline());
    font.setStrikeOut(columnFont.Font.strikeOut());
    Canvas.setFont(font);

    // Runs before the fill and the text, so a brush, pen or font set by the handler takes effect.
    // A solid brush set here also covers the gradient.
    if (OnBeforeDrawCellText)
        OnBeforeDrawCellText(this, DataCol, column, State, Canvas);

    // The text clipped to the cell at (left + 5, top + 1), on the brush when it is solid.
    if (Canvas.brush().style() == Qt::SolidPattern)
        Canvas.fillRect(Rect, Canvas.brush());
    Canvas.save();
    // Intersecting keeps the clip the view has already set. A long text then ends at the cell's
    // edge instead of running into the next column.
    Canvas.setClipRect(Rect, Qt::IntersectClip);
    // A cell 80 pixels wide leaves 75 for the text; one narrower than 5 gets a width of 0, not a
    // negative one.
    Canvas.drawText(QRect(Rect.left() + 5, Rect.top() + 1, std::max(0, Rect.width() - 5), Rect.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    Canvas.restore();

    // Comes last and after the clip is lifted, so the handler paints over the finished cell.
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, Rect, DataCol, column, State, Canvas);
}

// ---------------------------------------------------------------------------------------------------------
// Focus and wheel

void TFancierDBGrid::focusInEvent(QFocusEvent* Event)
{
    QTableView::focusInEvent(Event);
    // The whole viewport is repainted because the highlight depends on the focus and can span a
    // row, not just the current cell.
    viewport()->update();
}

void TFancierDBGrid::focusOutEvent(QFocusEvent* Event)
{
    QTableView::focusOutEvent(Event);
    viewport()->update();
}

void TFancierDBGrid::wheelEvent(QWheelEvent* Event)
{
    // Each notch moves the current record by one, as a data-aware grid does.
    FWheelAccumulator += Event->angleDelta().y();
    // Small deltas add up until they make a notch: two of 60 give one step. A delta of 300 gives
    // two steps and leaves 60 for the next event.
    while (std::abs(FWheelAccumulator) >= WheelDelta) {
        // A positive delta, the wheel turned away from the user, goes to the previous record.
        // Adding step * WheelDelta brings the sum towards zero, so the loop ends.
        const int step = FWheelAccumulator > 0 ? -1 : 1;
        FWheelAccumulator += step * WheelDelta;
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        // The clamp stops at the first and last rows. In an empty grid it yields row 0, whose
        // index is invalid, so nothing moves.
        const QModelIndex to = FModel->index(std::clamp(row + step, 0, std::max(0, FModel->Rows() - 1)),
                                             std::max(0, currentIndex().column()));
        // FSyncing is not set here, so currentChanged takes the data set along.
        if (to.isValid() && to != currentIndex())
            setCurrentIndex(to);
    }
    // Accepted even when no row moved, so a scrolling parent does not take over at either end of
    // the grid.
    Event->accept();
}
