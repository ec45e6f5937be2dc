#pragma once

// The page "Toolbar buttons" of the settings dialog: the toolbar's buttons in their order, one row
// each with its tick (a click on the tick square shows or hides the button), its picture and caption;
// a row dragged onto another moves there. The order is the toolbar's own: it is taken from the toolbar
// at each load and given back to it on Save; "Reset toolbar" gives it the default order at once.

#include "PreferencesPage.h"

#include <QHash>
#include <QImage>
#include <QList>

class QGroupBox;
class QPainter;
class QPushButton;
class TObedientScrollingGrid;

struct TToolbarControls
{
    QGroupBox* gbToolbar = nullptr;
    TObedientScrollingGrid* grToobarButtons = nullptr;
    QPushButton* btnResetToolbar = nullptr;
};

class TToolbarPage final : public TPreferencesPage
{
public:
    // The height of a row.
    static constexpr int RowHeight = 20;

    TToolbarPage(TPreferencesContext& Context, TToolbarControls& Controls);
    // The grid filled with the toolbar's order.
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

    // The order from the toolbar, and the grid filled with it.
    void FillToolbarGrid();
    // The default order given to the toolbar at once, and shown.
    void ResetToolbar();
    // The default order shown, to be saved or cancelled as any edit.
    void ShowDefaultOrder();
    // Moves the row From to position To; the rows between shift by one.
    void MoveToolbarRow(int From, int To);
    // After Save: the order shown becomes the toolbar's.
    void ApplyToolbarOrder();
    const QList<TToolbarButtonChoice>& ToolbarOrder() const { return FButtonOrder; }
    int DropRow() const { return FDropRow; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowRows();
    void grToobarButtonsDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected);
    void grToobarButtonsMouseDown(int X, int Y, bool& Handled);
    void grToobarButtonsDragOver(int X, int Y);
    void grToobarButtonsDragDrop();

    TToolbarControls& C;
    int FDropRow = -1;
    QImage FCheckBitmap;
    QList<TToolbarButtonChoice> FButtonOrder;
    QHash<QString, QImage> FButtonBitmaps;
};
