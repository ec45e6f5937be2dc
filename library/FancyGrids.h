#pragma once

// TFancierDBGrid: a grid of the records of an in-memory record set, one column per TColumn, whose
// current row and the record set's cursor stay in step both ways (a click, a key or the wheel moves
// the record set; a move of the record set moves the current row). It paints the selected row of the
// focused grid with a vertical gradient from StartColorHi to EndColorHi and its text in FontColorHi;
// without the focus the selected row looks like the others. The grid shows the records; it does not
// edit them.
//
// Cells are read through the grid's own cursor on the records, so painting never moves the record set.
// The grid's item model has one row per record and one column per TColumn; its display data is the
// text of the column's field.

#include "Gui.h"
#include "ObedientStringGrid.h"

#include "dataset/DataSetLink.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class TClientDataSet;

// One column of a TFancierDBGrid.
struct TColumn
{
    QString FieldName;         // the field shown; an empty cell when the record set has no such field
    QString Title;             // the column's title
    int Width = 64;            // pixels
    std::optional<TFont> Font; // the column's font and font colour; the grid's when not set
};

enum class TDBGridOption : unsigned
{
    dgTitles = 0x01,       // a title row with the columns' titles
    dgColumnResize = 0x02, // the user may resize columns
    dgColLines = 0x04,     // lines between the cells
    dgRowLines = 0x08,     // (both kinds of line are drawn when either is set)
    dgRowSelect = 0x10,    // the whole current row is selected
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

class TFancierDBGrid;

// Lets the owner adjust the canvas (font, pen for the text colour, brush) just before a cell's text
// is written.
using TBeforeDrawDataCellTextEvent = std::function<void(
    TFancierDBGrid* Sender, int DataCol, const TColumn& Column, TGridDrawState State, QPainter& Canvas)>;
// After a cell has been painted.
using TDrawColumnCellEvent =
    std::function<void(TFancierDBGrid* Sender, const QRect& Rect, int DataCol, const TColumn& Column,
                       TGridDrawState State, QPainter& Canvas)>;

class TFancierDBGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit TFancierDBGrid(QWidget* Parent = nullptr);
    ~TFancierDBGrid() override;

    // The record set shown, not owned; dropped when it is destroyed.
    TClientDataSet* DataSet() const { return FDataSetLink.DataSet(); }
    void SetDataSet(TClientDataSet* Value);
    // The record set is set, active and holds records.
    bool HasRecords() const;

    const QList<TColumn>& Columns() const { return FColumns; }
    void SetColumns(const QList<TColumn>& Value);
    void AddColumn(const TColumn& Column);

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);

    // The grid colour: the background of the cells that are not highlighted.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColorHi() const { return FFontColorHi; }
    void SetFontColorHi(TColor Value);
    TColor StartColorHi() const { return FStartColorHi; }
    void SetStartColorHi(TColor Value);
    TColor EndColorHi() const { return FEndColorHi; }
    void SetEndColorHi(TColor Value);

    // The text of a cell: the field's text at record Row + 1; empty without records or field.
    QString CellText(int Row, int DataCol) const;

    TBeforeDrawDataCellTextEvent OnBeforeDrawCellText;
    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    class Model;
    class Delegate;

    void Resynchronise();
    void ResetModel(int Rows);
    void ApplyColumns();
    TFont ColumnFont(const TColumn& Column) const;
    void DrawColumnCell(QPainter& Canvas, const QRect& Rect, int Row, int DataCol, TGridDrawState State);

    Model* FModel = nullptr;
    bool FSyncing = false;   // the grid moves its current row to the record set's record
    bool FSelecting = false; // the grid moves the record set to its current row
    int FWheelAccumulator = 0;
    QList<TColumn> FColumns;
    TDBGridOptions FOptions = TDBGridOptions(TDBGridOption::dgTitles) | TDBGridOption::dgColumnResize |
                              TDBGridOption::dgColLines | TDBGridOption::dgRowLines;
    TColor FColor = clCream;
    TColor FFontColorHi = clBlack;
    TColor FStartColorHi = RGB(248, 250, 250);
    TColor FEndColorHi = RGB(209, 222, 220);
    TDataSetLink FDataSetLink{[this](TDataSetEvent, TField*) { Resynchronise(); },
                              [this] { Resynchronise(); }};
};
