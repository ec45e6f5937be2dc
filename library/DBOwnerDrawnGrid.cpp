/*
 * Keeps the grid and the cursor of its record set in step. Notifications from the link and the
 * outermost EndUpdate end in Resynchronise, which copies the record count and the current record
 * number into the grid. A selected row goes the other way: SelectCell moves the record set.
 * FUpdateCount and FSelecting keep one direction from setting off the other halfway.
 */
#include "DBOwnerDrawnGrid.h"

#include "CtrlUtil.h"
#include "dataset/ClientDataSet.h"

#include <QScopedValueRollback>

TDBOwnerDrawnGrid::TDBOwnerDrawnGrid(QWidget* Parent) : TObedientScrollingGrid(Parent)
{
    SetOptions(TGridOptions(TGridOption::goVertLine) | TGridOption::goHorzLine | TGridOption::goRowSelect);
    SetDefaultDrawing(false);
    SetRowCount(1);
    SetColCount(1);
    SetDefaultRowHeight(18);
    SetColWidths(0, 540);
}

void TDBOwnerDrawnGrid::BeginUpdate()
{
    ++FUpdateCount;
}

void TDBOwnerDrawnGrid::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the counter does not drop below 0.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        SyncWithDataset();
}

bool TDBOwnerDrawnGrid::HasRecords() const
{
    return FDatasetLink.HasRecords();
}

void TDBOwnerDrawnGrid::SyncWithDataset()
{
    if (!IsUpdating())
        Resynchronise();
}

void TDBOwnerDrawnGrid::SetDataset(TClientDataSet* Value)
{
    if (FDatasetLink.SetDataSet(Value))
        Resynchronise();
}

void TDBOwnerDrawnGrid::Resynchronise()
{
    // FSelecting is set while SelectCell moves the record set, whose notification would otherwise
    // resynchronise the grid in the middle of that move.
    if (FUpdateCount > 0 || FSelecting)
        return;
    if (HasRecords()) {
        FDatasetLink.RenewClone();
        SetRowCount(Dataset()->RecordCount());
        {
            // The raised counter keeps a SelectCell during SetRow from calling AfterScroll, which
            // is called once below. Record 5 is row 4.
            const QScopedValueRollback<int> updating(FUpdateCount, FUpdateCount + 1);
            SetRow(Dataset()->RecNo() - 1);
        }
        InvalidateGrid();
        if (AfterScroll)
            AfterScroll(Dataset());
    } else {
        FDatasetLink.DropClone();
        SetRowCount(1);
        InvalidateGrid();
        if (OnEmpty)
            OnEmpty(this);
    }
}

bool TDBOwnerDrawnGrid::SelectCell(int ACol, int ARow)
{
    if (HasRecords()) {
        const QScopedValueRollback<bool> selecting(FSelecting, true);
        // Only a move: setting the record it is on would end an edit of the record set.
        if (Dataset()->RecNo() != ARow + 1)
            Dataset()->SetRecNo(ARow + 1);
        if (!IsUpdating() && AfterScroll)
            AfterScroll(Dataset());
    }
    return TObedientScrollingGrid::SelectCell(ACol, ARow);
}

void TDBOwnerDrawnGrid::Resize()
{
    TObedientScrollingGrid::Resize();
    StretchSingleColumn(this);
}

void TDBOwnerDrawnGrid::SetColorHighStart(TColor Value)
{
    FColorHighStart = Value;
    InvalidateGrid();
}

void TDBOwnerDrawnGrid::SetColorHighEnd(TColor Value)
{
    FColorHighEnd = Value;
    InvalidateGrid();
}
