/*
 * Lists the bookmark sets in a one-column grid that it paints itself, and reports the current set
 * to its host. The constructor loads the sets, and the first show attaches them to the grid. A
 * scroll in the grid reaches grAfterScroll, which passes the current code to OnBrowseSet; the
 * factory ties that to the host. New data is taken in by detaching the grid, replacing the rows,
 * attaching again and finding the former set by its code.
 */
#include "fBookmarkSetBrowser.h"

#include "DBOwnerDrawnGrid.h"
#include "Gui.h"
#include "IUiServices.h"
#include "bClasses.h"
#include "dBookmarkSets.h"
#include "uFormColours.h"
#include "uMainLayout.h"
#include "uSideBrowserForm.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"

#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString CodeField = Schema::BookmarkSets::Code;
const QString NameField = Schema::BookmarkSets::Name;
const QString NoSetsText = u" < No bookmark sets found > "_s;
constexpr int RowHeight = 16;
constexpr int GridHelpContext = 5;
} // namespace

TfrmBookmarkSetBrowser::TfrmBookmarkSetBrowser(TdmMain& Main, QWidget* Parent)
    : QWidget(Parent), FMain(Main), FBookmarkSets(std::make_unique<TdmBookmarkSets>(Main.Connection()))
{
    setObjectName(u"frmBookmarkSetBrowser"_s);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gr = new TDBOwnerDrawnGrid(this);
    gr->setObjectName(u"gr"_s);
    gr->SetColCount(1);
    gr->SetOptions(TGridOptions(TGridOption::goRowSelect));
    gr->SetGridLineWidth(0);
    gr->SetScrollBars(TScrollStyle::ssVertical);
    gr->SetDefaultRowHeight(RowHeight);
    // With default drawing off, grDrawCell has to paint both background and text.
    gr->SetDefaultDrawing(false);
    gr->setProperty("HelpContext", GridHelpContext);
    layout->addWidget(gr);
    gr->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                            TGridDrawState State) {
        grDrawCell(ARow, Canvas, Rect, State.testFlag(TGridDrawStateFlag::gdSelected));
    };
    gr->AfterScroll = [this](TClientDataSet*) { grAfterScroll(); };
    FBookmarkSets->LoadBookmarkSets();
}

TfrmBookmarkSetBrowser::~TfrmBookmarkSetBrowser()
{
    // The grid lets go of the sets before they go.
    gr->AfterScroll = {};
    // AfterScroll is emptied before this, so detaching cannot call back into a form that is being
    // destroyed.
    gr->SetDataset(nullptr);
}

void TfrmBookmarkSetBrowser::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (!Event->spontaneous())
        FormShow();
}

void TfrmBookmarkSetBrowser::FormShow()
{
    ApplyColourScheme();
    // Attached at the first show and left alone at later ones, as long as the grid still has this
    // dataset.
    if (gr->Dataset() != &FBookmarkSets->cdsBookMarksets)
        gr->SetDataset(&FBookmarkSets->cdsBookMarksets);
}

TClientDataSet& TfrmBookmarkSetBrowser::GetDataset() const
{
    return FBookmarkSets->cdsBookMarksets;
}

// The result is -1 when the dataset is closed or empty, as there is no record to read a code from.
int TfrmBookmarkSetBrowser::GetCurrentSetCode() const
{
    const TClientDataSet& sets = GetDataset();
    if (!sets.Active() || sets.IsEmpty())
        return -1;
    return sets.FieldByName(CodeField)->AsInteger();
}

// Does nothing on a closed dataset, and does not report whether the code was found.
void TfrmBookmarkSetBrowser::LocateSet(int Code)
{
    TClientDataSet& sets = GetDataset();
    if (sets.Active())
        sets.Locate(CodeField, Code);
}

// Opens a grid update that AttachDataset closes, so the two must be called as a pair and in this
// order.
void TfrmBookmarkSetBrowser::DetachDataset()
{
    gr->BeginUpdate();
    gr->SetDataset(nullptr);
}

void TfrmBookmarkSetBrowser::AttachDataset()
{
    // The guard ends the update after the dataset is set, and also when setting it raises.
    const auto unlock = qScopeGuard([this] { gr->EndUpdate(); });
    gr->SetDataset(&GetDataset());
}

void TfrmBookmarkSetBrowser::RememberCurrentSet()
{
    // The code is kept, not the row, because new data may place the same set elsewhere.
    FRememberedSet = GetCurrentSetCode();
}

void TfrmBookmarkSetBrowser::RestoreCurrentSet()
{
    LocateSet(FRememberedSet);
}

// The current set is remembered first, while its record can still be read. The inner block makes
// the guard attach the grid before the set is restored, and also when SetData raises; in that case
// the restore is skipped.
void TfrmBookmarkSetBrowser::ReloadFrom(const TClientDataSet& Data)
{
    RememberCurrentSet();
    DetachDataset();
    {
        const auto attach = qScopeGuard([this] { AttachDataset(); });
        GetDataset().SetData(Data.Data());
    }
    // If the set was second and the new data has it third, it is found in third place by its code.
    RestoreCurrentSet();
}

void TfrmBookmarkSetBrowser::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    gr->SetColorHighStart(colours.FColourHighlightStart);
    gr->SetColorHighEnd(colours.FColourHighlightEnd);
    QPalette palette = gr->palette();
    palette.setColor(QPalette::Text, ToQColor(colours.FColourListFont));
    gr->setPalette(palette);
    gr->InvalidateGrid();
    ApplyColourSchemeToForm(this);
}

void TfrmBookmarkSetBrowser::grDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected)
{
    Canvas.setFont(font());
    Canvas.setPen(palette().color(QPalette::WindowText));
    if (Selected) {
        // One pixel shorter than the cell, so a 16-pixel row gets a 15-pixel bar; the floor of 0
        // rules out a negative height.
        const QRect back(Rect.left(), Rect.top(), Rect.width(), std::max(0, Rect.height() - 1));
        // Screens of 24 bits or more get the gradient, and a 16-bit screen gets the plain start
        // colour.
        if (ScreenBitsPerPixel() > 23)
            FillGradient(Canvas, back, gr->ColorHighStart(), gr->ColorHighEnd(), false);
        else
            Canvas.fillRect(back, ToQColor(gr->ColorHighStart()));
    } else {
        Canvas.fillRect(Rect, ToQColor(gr->Color()));
    }
    // Without records the cell carries the notice. Drawing at a point places the text's baseline
    // there, so the ascent is added: a top of 0 and an ascent of 12 give 13.
    if (!gr->HasRecords()) {
        Canvas.drawText(QPoint(Rect.left() + 1, Rect.top() + 1 + Canvas.fontMetrics().ascent()), NoSetsText);
        return;
    }
    TClientDataSet* clone = gr->CloneDataset();
    if (!clone)
        return;
    // Grid rows count from 0 and records from 1, so row 0 reads record 1. The clone is moved here,
    // not the dataset that holds the current set.
    clone->SetRecNo(ARow + 1);
    const QRect text = Rect.adjusted(5, 0, 0, 0);
    Canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(clone->FieldByName(NameField)->AsString(), Qt::ElideRight,
                                                    std::max(0, text.width())));
}

void TfrmBookmarkSetBrowser::grAfterScroll()
{
    if (!FNotifyHost || !OnBrowseSet)
        return;
    // The busy cursor is held in a local, so it lasts until the host returns or raises.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(crAppStart);
    OnBrowseSet(GetCurrentSetCode());
}

std::unique_ptr<ISideBrowserForm> CreateBookmarkSetSideBrowser(QWidget* Parent, TGenericBrowser& Host,
                                                               TdmMain& Main)
{
    auto* form = new TfrmBookmarkSetBrowser(Main, Parent);
    // Set after construction, so loading the sets notifies no one. The host is captured by
    // reference and must outlive the calls the form makes to it.
    form->OnBrowseSet = [&Host](int Code) { Host.BrowseBookmarkSet(Code); };
    return std::make_unique<
        TSideBrowserForm<TfrmBookmarkSetBrowser, &TfrmBookmarkSetBrowser::GetCurrentSetCode,
                         &TfrmBookmarkSetBrowser::LocateSet>>(form);
}
