#pragma once

// TDBOwnerDrawnGrid: a one-column grid whose rows are the records of an in-memory record set; row N
// (from 0) shows record number N + 1. The grid keeps its rows, its current row and the record set's
// cursor in step both ways. Its owner paints every row in OnDrawCell and reads the row's record through
// CloneDataset, the grid's own cursor on the same records, so painting never moves the record set:
//
//     if (grid->HasRecords()) {
//         grid->CloneDataset()->SetRecNo(ARow + 1);
//         ... grid->CloneDataset()->FieldByName(u"Title")->AsString() ...
//     }
//
// The current row (Row) is painted with a vertical FillGradient from ColorHighStart to ColorHighEnd.
// Owners that refill the record set bracket the work with BeginUpdate/EndUpdate, so the grid follows
// it once at the end.

#include "ObedientStringGrid.h"

#include "dataset/DataSetLink.h"

#include <functional>
#include <memory>

class TClientDataSet;

using TDataSetNotifyEvent = std::function<void(TClientDataSet* DataSet)>;

class TDBOwnerDrawnGrid : public TObedientScrollingGrid
{
    Q_OBJECT

public:
    explicit TDBOwnerDrawnGrid(QWidget* Parent = nullptr);

    // While the counter is above 0 the grid does not follow its record set; the outermost EndUpdate
    // follows it at once.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    // Dataset is set, active and holds records.
    bool HasRecords() const;
    // Follows the record set now (rows, current row, clone), unless updating.
    void SyncWithDataset();

    // The record set shown, not owned. When it is destroyed the grid drops it.
    TClientDataSet* Dataset() const { return FDatasetLink.DataSet(); }
    void SetDataset(TClientDataSet* Value);
    // The grid's own cursor on Dataset's records, with Dataset's index and master link; owned.
    TClientDataSet* CloneDataset() const { return FDatasetLink.Clone(); }

    TColor ColorHighStart() const { return FColorHighStart; }
    void SetColorHighStart(TColor Value);
    TColor ColorHighEnd() const { return FColorHighEnd; }
    void SetColorHighEnd(TColor Value);

    // With Dataset, after its current record changed through the grid or the grid followed it and found
    // records.
    TDataSetNotifyEvent AfterScroll;
    // The grid followed the record set and found none, or no record in it.
    TGridNotifyEvent OnEmpty;

protected:
    // Moves Dataset to the record of the row (AfterScroll when not updating), then asks OnSelectCell.
    bool SelectCell(int ACol, int ARow) override;
    void Resize() override;

private:
    void Resynchronise();

    int FUpdateCount = 0;
    bool FSelecting = false;
    TColor FColorHighStart = RGB(190, 197, 190);
    TColor FColorHighEnd = RGB(239, 239, 250);
    TDataSetLink FDatasetLink{[this](TDataSetEvent, TField*) { Resynchronise(); },
                              [this] { Resynchronise(); }};
};
