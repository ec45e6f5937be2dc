/*
 * Shows the books of the database in a titled grid above a second grid without records, with a
 * splitter between them. The constructor builds both grids, loads the books through the TdmBooks
 * object that the form owns and attaches them to the upper grid. Colours follow when the form is
 * shown, and a factory wraps the form for the side-browser host.
 */
#include "fBookBrowser.h"

#include "CustomDrawnSplitter.h"
#include "FancyGrids.h"
#include "dBooks.h"
#include "uFormColours.h"
#include "uSideBrowserForm.h"

#include "SchemaNames.h"

#include <QFrame>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QFrame* NewPanel(const QString& Name, QWidget* Parent)
{
    auto* panel = new QFrame(Parent);
    panel->setObjectName(Name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

TFancierDBGrid* NewGrid(const QString& Name, QFrame* Panel)
{
    auto* grid = new TFancierDBGrid(Panel);
    grid->setObjectName(Name);
    grid->SetOptions(TDBGridOption::dgTitles | TDBGridOption::dgRowSelect | TDBGridOption::dgColLines |
                     TDBGridOption::dgRowLines | TDBGridOption::dgColumnResize);
    Panel->layout()->addWidget(grid);
    return grid;
}
} // namespace

std::unique_ptr<ISideBrowserForm> CreateBookBrowser(TdmMain& Main, QWidget* Parent)
{
    // The wrapper takes the form's getter and selector as template arguments, so they are bound at
    // compile time and the form needs no host interface of its own.
    return std::make_unique<
        TSideBrowserForm<TfrmBookBrowser, &TfrmBookBrowser::GetCurrentBook, &TfrmBookBrowser::SelectBook>>(
        new TfrmBookBrowser(Main, Parent));
}

TfrmBookBrowser::TfrmBookBrowser(TdmMain& Main, QWidget* Parent)
    : QWidget(Parent), FMain(Main), FBooks(std::make_unique<TdmBooks>(Main.Connection()))
{
    setObjectName(u"frmBookBrowser"_s);
    setWindowTitle(u"Book Browser"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter = new TCustomDrawnSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"splitter"_s);
    layout->addWidget(splitter);

    paTop = NewPanel(u"paTop"_s, splitter);
    grBooks = NewGrid(u"grBooks"_s, paTop);
    grBooks->AddColumn({Schema::Books::Name, u"Book title"_s, 329, {}});
    Panel1 = NewPanel(u"Panel1"_s, splitter);
    grBookEntries = NewGrid(u"grBookEntries"_s, Panel1);

    splitter->addWidget(paTop);
    splitter->addWidget(Panel1);
    splitter->SetControl(paTop);
    splitter->SetMinSize(50);
    splitter->SetShowButton(true);
    splitter->setChildrenCollapsible(false);
    // Only the lower pane has a stretch factor, so it takes the height gained when the form grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({145, 200});

    // The rows are read first, so the grid is attached to a loaded dataset.
    FBooks->LoadBooks();
    grBooks->SetDataSet(&FBooks->cdsBooks);
}

// FBooks is destroyed before the QWidget base deletes the child grids, so a grid still attached
// would refer to a dataset that is gone.
TfrmBookBrowser::~TfrmBookBrowser()
{
    // The grid lets go of the books before they go.
    grBooks->SetDataSet(nullptr);
}

void TfrmBookBrowser::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and need no recolouring.
    if (!Event->spontaneous())
        ApplyColourScheme();
}

void TfrmBookBrowser::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    splitter->SetArrowColor(colours.FColourSplitterArrow);
    splitter->SetButtonColor(colours.FColourSplitterButton);
    splitter->SetButtonColorHigh(colours.FColourSplitterButtonHigh);
    ApplyColourSchemeToForm(this);
}
