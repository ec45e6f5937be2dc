/*
 * Shows the entries that a search, a category or a bookmark set yields as a list painted row by
 * row, with a search bar above it and the files of the current entry below. Requests end in
 * DoSearch, which runs them, prunes the marks and reloads the file panel; painting then reads a
 * clone of the result, so the current record stays put. Commands are actions that menu items
 * follow, and they pass entry codes to the entry manager. Marks are kept by entry code, but the
 * expanded row by position, so it must be collapsed when the result or its order changes.
 */
#include "fEntryBrowser.h"

#include "CoolMenu.h"
#include "CtrlUtil.h"
#include "CustomDrawnSplitter.h"
#include "DBOwnerDrawnGrid.h"
#include "EngineVL.h"
#include "FancyComboBoxes.h"
#include "GenLib.h"
#include "Gui.h"
#include "IUiServices.h"
#include "MruListControls.h"
#include "MruLists.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "dBookmarkSets.h"
#include "dConnectionVL.h"
#include "dSearch.h"
#include "fEditBookmarkSet.h"
#include "fMain.h"
#include "fPersistent.h"
#include "fSelectBookmarkSet.h"
#include "fSelectCategories.h"
#include "uFileListGrids.h"
#include "uFormColours.h"
#include "uHtmlExport.h"
#include "uMainLayout.h"
#include "uSearchEngineVL.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace Col {
// Field names of the result, spelled once here so that painting, marking and the commands look up
// the same fields.
const QString Code = u"code"_s;
const QString Category = u"category"_s;
const QString Title = u"Title"_s;
const QString Keywords = u"Keywords"_s;
const QString PasswordProtected = u"PasswordProtected"_s;
const QString Source = u"source"_s;
const QString Comments = u"Comments"_s;
const QString DateCreated = u"DateCreated"_s;
} // namespace Col

constexpr TColor Olive = RGB(128, 128, 0);
constexpr int SearchBarHelpContext = 54;

QFrame* NewPanel(const QString& Name, QWidget* Parent)
{
    auto* panel = new QFrame(Parent);
    panel->setObjectName(Name);
    panel->setFrameStyle(QFrame::NoFrame);
    return panel;
}

// The search bar: the keys with their button, then the operator and the options, side by side when
// all of them fit at their least widths, else the second group below the first, so none is crushed
// in a narrow list (beside a side browser and the task pane).
class TSearchBar final : public QFrame
{
public:
    // The two groups are created without a parent: addLayout hands them to FBar, which belongs to
    // the bar. Only the keys have a stretch, so spare width on a single line goes to them.
    explicit TSearchBar(QWidget* Parent)
        : QFrame(Parent), FBar(new QBoxLayout(QBoxLayout::LeftToRight, this)), FKeys(new QHBoxLayout),
          FMatch(new QHBoxLayout)
    {
        setObjectName(u"paSearch"_s);
        setFrameStyle(QFrame::NoFrame);
        FBar->setContentsMargins(6, 4, 6, 4);
        FBar->setSpacing(6);
        FBar->addLayout(FKeys, 1);
        FBar->addLayout(FMatch);
    }

    QHBoxLayout* Keys() const { return FKeys; }
    QHBoxLayout* Match() const { return FMatch; }

    // Once the groups are filled: the bar may get as narrow as the wider group.
    void GroupsFilled()
    {
        // Must run after the groups have their widgets, as the widths are read once. Without a
        // minimum of its own, the bar would ask for the layout's, both groups side by side, and
        // could never get narrow enough to stack them. Groups of 300 and 220 pixels give 6 + 300 +
        // 6 = 312.
        const QMargins margins = FBar->contentsMargins();
        setMinimumWidth(margins.left() +
                        std::max(FKeys->minimumSize().width(), FMatch->minimumSize().width()) +
                        margins.right());
    }

protected:
    // Chooses between one line and two by the least widths of the groups, which do not depend on
    // the present direction, so the choice cannot flip back and forth. Groups of 300 and 220
    // pixels need 6 + 300 + 6 + 220 + 6 = 538: at 538 they stand side by side, at 537 they are
    // stacked. The direction is set only when it differs, since a change starts another layout
    // pass.
    void resizeEvent(QResizeEvent* Event) override
    {
        QFrame::resizeEvent(Event);
        const QMargins margins = FBar->contentsMargins();
        const int oneLine = margins.left() + FKeys->minimumSize().width() + FBar->spacing() +
                            FMatch->minimumSize().width() + margins.right();
        const auto direction = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (FBar->direction() != direction) {
            // The bar's height changes with it: the browser lays out again.
            FBar->setDirection(direction);
            updateGeometry();
        }
    }

private:
    QBoxLayout* FBar;
    QHBoxLayout* FKeys;
    QHBoxLayout* FMatch;
};

// Names an object and returns it with its own type, so that creating, naming and assigning fit
// into one expression.
template <class T> T* Named(T* Object, const QString& Name)
{
    Object->setObjectName(Name);
    return Object;
}

// The keys of Options are accepted by the search: the same rule as the search request's parser.
bool KeysParse(const TVeltraneSearchOptions& Options)
{
    // With a condition of its own, or with none of the low six bits of FSearchIn set, the keys are
    // passed without being looked at.
    if (!Options.FCustomWhere.isEmpty() || (Options.FSearchIn & 0x3F) == 0)
        return true;
    const QStringList keys = TSearchKeyParser::SplitKeys(Options.FKeys);
    if (keys.isEmpty())
        return true;
    // 0 and 1 are the two choices of the search bar's operator box. Without keys the operator does
    // not matter, which is why this test comes after the one for an empty list.
    if (Options.FKeysOperator > 1)
        return false;
    // Only the verdict counts here; the classified keys are thrown away.
    QList<TSearchKey> classified;
    return TSearchKeyParser::ClassifyKeys(keys, classified);
}

// Painting has to work without the main data module as well, so scheme 0 stands in for it then.
const TColourScheme& Colours()
{
    return dmMain ? dmMain->Colours() : ColourSchemeColours(0);
}

// Returns a copy of the font, Delta larger, in whichever unit it was set: QFont reports -1 for the
// unit not in use, so 9 points with a Delta of 1 become 10 points, and a font set in pixels stays
// in pixels. The full resolve mask marks every attribute as chosen, so Qt mixes in none from the
// font it resolves against.
QFont Sized(QFont Font, int Delta, bool Bold)
{
    if (Font.pointSize() > 0)
        Font.setPointSize(Font.pointSize() + Delta);
    else if (Font.pixelSize() > 0)
        Font.setPixelSize(Font.pixelSize() + Delta);
    Font.setBold(Bold);
    Font.setResolveMask(QFont::AllPropertiesResolved);
    return Font;
}

// Draws text on one line and ends it with an ellipsis when it is too wide. A rectangle of negative
// width, which a very narrow row can give, counts as width 0 for the shortening.
void DrawLine(QPainter& Canvas, const QRect& Rect, const QString& Text, int Align = Qt::AlignLeft)
{
    Canvas.drawText(Rect, Align | Qt::AlignTop | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(Text, Qt::ElideRight, std::max(0, Rect.width())));
}

// A caption of the expanded row: whole, on one line (its column is as wide as the widest caption).
void DrawCaption(QPainter& Canvas, const QRect& Rect, const QString& Text)
{
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Text);
}

// The date of the expanded row as it is shown, and the widest date of that form, for measuring.
QString ShownDate(const QDate& Date)
{
    return QLocale().toString(Date, QLocale::ShortFormat);
}

// Day and month both have two digits, so a format without leading zeros is measured at its full
// length: 28/12/2000, not 1/1/2000.
QString WidestDate()
{
    return ShownDate(QDate(2000, 12, 28));
}

// Where the parts of the expanded row go across a row that starts at 0 and ends at Right, its text at
// TextLeft. The design's places assume a narrower font than the desktop's: the captions get a column as
// wide as the widest of them (at least the design's 50 pixels) and the values start 10 pixels after it;
// the creation date keeps its design places from the right end (its caption 60 and its date 70 pixels
// wide, or as wide as their texts) and the source ends 10 pixels before it. A row too narrow for the
// creation date beside some of the source shows the source alone, up to the end of the row.
struct TDetailColumns
{
    static constexpr int CaptionWidth = 50;
    static constexpr int Gap = 10;
    static constexpr int CreatedWidth = 60;
    static constexpr int DateWidth = 70;
    // The least of the source shown beside the date; a row with less drops the date.
    static constexpr int SourceLeast = 40;
    // The source that a whole row shows beside the date.
    static constexpr int SourceWhole = 150;

    // Works inwards from both ends. With TextLeft 100, Right 500, captions 60 wide and a short
    // date, the values start at 170; the date takes 420 to 490, its caption 350 to 410, and the
    // source ends at 340. With Right 360 the date's caption would start at 210, leaving 210 - 10 -
    // 170 = 30 pixels of source, less than 40: the date is dropped and the source runs to 357.
    TDetailColumns(const QFont& Normal, const QFont& Bold, int TextLeft, int Right, const QString& Date)
    {
        const QFontMetrics normal(Normal);
        int captions = CaptionWidth;
        for (const QString& caption : {StringResources::SRowKeywords(), StringResources::SRowCategory(),
                                       StringResources::SRowSource()})
            captions = std::max(captions, normal.horizontalAdvance(caption.trimmed()));
        CaptionRight = TextLeft + captions;
        ValueLeft = CaptionRight + Gap;
        // From here on the places are counted from the right end, each from the one before it, so
        // the order of these lines matters.
        DateRight = Right - Gap;
        DateLeft = DateRight - std::max(DateWidth, QFontMetrics(Bold).horizontalAdvance(Date));
        CreatedRight = DateLeft - Gap;
        CreatedLeft =
            CreatedRight -
            std::max(CreatedWidth, normal.horizontalAdvance(StringResources::SRowCreatedOn().trimmed()));
        ShowsCreated = CreatedLeft - Gap - ValueLeft >= SourceLeast;
        SourceRight = ShowsCreated ? CreatedLeft - Gap : Right - 3;
    }

    // The width of a row that shows every part, the source with SourceWhole pixels.
    static int WholeRowWidth(const QFont& Normal, const QFont& Bold, int TextLeft)
    {
        // With the right end at 0 the places counted from it are negative, so -CreatedLeft is the
        // width of the right-hand part. Values from 170 and a CreatedLeft of -150 give 170 + 150 +
        // 10 + 150 = 480; a row of 480 then has its source from 170 to 320, which is SourceWhole.
        const TDetailColumns at0(Normal, Bold, TextLeft, 0, WidestDate());
        return at0.ValueLeft + SourceWhole + Gap - at0.CreatedLeft;
    }

    // The places are relative to the row's left edge; DrawDetail adds that edge when it draws.
    int CaptionRight = 0;
    int ValueLeft = 0;
    int SourceRight = 0;
    int CreatedLeft = 0;
    int CreatedRight = 0;
    int DateLeft = 0;
    int DateRight = 0;
    bool ShowsCreated = false;
};
} // namespace

TfrmEntryBrowser::TfrmEntryBrowser(TdmConnection& Connection, QWidget* Parent)
    : QWidget(Parent), FConnection(Connection), FSearchModule(std::make_unique<TdmSearch>(Connection))
{
    setObjectName(u"frmEntryBrowser"_s);
    // The default handler; RefreshActionStates tests it before the call, so it may also be empty.
    OnRefreshActionStates = [this] {
        if (TfrmLorvaneMain* window = MainWindow())
            window->RefreshActionStates();
    };
    OnShowPreferences = [](const QString& Page) { UiServices().ShowPreferences(Page); };
    // The components come before the menus, which attach themselves to both grids, and both come
    // before the settings below, which already use the grids and the actions.
    CreateComponents();
    CreateMenus();

    // -1 stands for no row, here as for FExpandedRow.
    FDropTargetRow = -1;
    FViewActionsEnabled = true;
    FMarkingEnabled = true;
    FMarkBitmap = LoadBitmapResource(u"BMP_LED_GREEN"_s);
    FKeyBitmap = LoadBitmapResource(u"BMP_KEY_RED_NORMAL"_s);
    FPlusBitmap = LoadBitmapResource(u"BMP_PLUS_CYAN"_s);
    FMinusBitmap = LoadBitmapResource(u"BMP_MINUS_CYAN"_s);
    FTextLeft = 100;
    FExpandedRow = -1;
    // Replaces the text edge set above. The grid gets its record set only further down, so this
    // call is about the mode, not yet about a row to expand.
    SetAutoExpand(dmMain && dmMain->FAutoExpandSearchEntries);
    FEntryFiles = std::make_unique<TEntryFiles>(&FSearchModule->cdsEntryFiles);
    if (dmMain && dmMain->EntryManager()) {
        // The handler keeps this plain pointer, so the manager has to live as long as FEntryFiles
        // can call it. Without a manager no handler is set.
        TEntryManager* manager = dmMain->EntryManager();
        FEntryFiles->OnOpenFile = [manager](int Code, const QString& Name, quint8 Kind) {
            manager->OpenEntryFile(Code, Name, Kind);
        };
    }
    // Ties the files grid to FEntryFiles, which therefore has to exist by now. Files cannot be
    // toggled until SetMarkingEnabled(true) allows it.
    FEntryFilesObserver = &TEntryFilesGridObserver::Create(*grEntryFiles, *FEntryFiles);
    FEntryFilesObserver->SetAllowToggle(false);
    FEntryFilesObserver->SetOpenOnDoubleClick(FViewActionsEnabled);
    gr->SetDataset(&FSearchModule->cdsSearch);
    // Without a list of recent searches the edit works as a plain one and the observer stays null.
    if (dmMain && dmMain->RecentSearchesMRU())
        FSearchHistoryObserver =
            std::make_unique<TEditMRUListObserver>(edSearch, dmMain->RecentSearchesMRU(), false);
    // The filter sits on the application to see the keys of whichever child has the focus;
    // eventFilter sorts out those of other windows.
    qApp->installEventFilter(this);
}

TfrmEntryBrowser::~TfrmEntryBrowser()
{
    // Goes first, so that no key press reaches eventFilter while the members it uses are being
    // taken down.
    qApp->removeEventFilter(this);
    // It works on edSearch, so it is let go while the edit still exists.
    FSearchHistoryObserver.reset();
    // The grids let go of the record sets before the search module goes.
    gr->SetDataset(nullptr);
    // It was built on a record set of the search module, so it has to go before that module does.
    FEntryFiles.reset();
}

// Builds the form from top to bottom (search bar, list with file panel, button row) and connects
// the grid's events last, when all the widgets their handlers touch exist.
void TfrmEntryBrowser::CreateComponents()
{
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    auto* searchBar = new TSearchBar(this);
    paSearch = searchBar;
    paSearch->setProperty("HelpContext", SearchBarHelpContext);
    Label7 = Named(new QLabel(u"Search for:"_s, paSearch), u"Label7"_s);
    edSearch = Named(new QLineEdit(paSearch), u"edSearch"_s);
    edSearch->setStatusTip(u"Type the keywords in this box and click <Search> to find matching entries"_s);
    btnSearch = Named(new TResBitBtn(u"Search!"_s, paSearch), u"btnSearch"_s);
    btnSearch->SetResourceId(u"BMP_MAG_GLASS_OVER_FORM_NORMAL"_s);
    btnSearch->setStatusTip(u"Click here to start search using the current keywords"_s);
    Label1 = Named(new QLabel(u"Match:"_s, paSearch), u"Label1"_s);
    coSearchOperator = Named(new TFancyComboBox(paSearch), u"coSearchOperator"_s);
    // The order of the items carries meaning: btnSearchClick passes the index on as the operator,
    // 0 for ALL and 1 for ANY.
    coSearchOperator->addItems({u"ALL of the keys"_s, u"ANY of the keys"_s});
    coSearchOperator->setCurrentIndex(0);
    coSearchOperator->setStatusTip(
        u"Select whether you want the search to find entries that match ALL or ANY of the keywords"_s);
    btnSearchOptions = Named(new TResBitBtn(u"Options"_s, paSearch), u"btnSearchOptions"_s);
    btnSearchOptions->SetResourceId(u"BMP_GEAR_OVER_FORM_NORMAL"_s);
    btnSearchOptions->setStatusTip(
        u"Click here to view / change (advanced) search options, category filters, etc"_s);
    // Room for a few words of keys however narrow the bar.
    edSearch->setMinimumWidth(10 * edSearch->fontMetrics().averageCharWidth());
    QHBoxLayout* keys = searchBar->Keys();
    keys->addWidget(Label7);
    keys->addWidget(edSearch, 1);
    keys->addWidget(btnSearch);
    QHBoxLayout* match = searchBar->Match();
    match->addWidget(Label1);
    match->addWidget(coSearchOperator);
    match->addWidget(btnSearchOptions);
    match->addStretch(1);
    // Only now do both groups hold the widgets whose widths are measured.
    searchBar->GroupsFilled();
    form->addWidget(paSearch);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    // After the recent-searches drop-down had the key (it may put the picked text into the edit).
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(btnSearchOptions, &QPushButton::clicked, this, [this] {
        if (OnShowPreferences)
            OnShowPreferences(u"tsSearchOptions"_s);
    });

    splBrowseFiles = Named(new TCustomDrawnSplitter(Qt::Vertical, this), u"splBrowseFiles"_s);
    paBrowsedEntries = NewPanel(u"paBrowsedEntries"_s, splBrowseFiles);
    auto* entries = new QVBoxLayout(paBrowsedEntries);
    entries->setContentsMargins(0, 0, 0, 0);
    gr = Named(new TDBOwnerDrawnGrid(paBrowsedEntries), u"gr"_s);
    gr->SetOptions(TGridOptions(TGridOption::goRowSelect));
    // No grid lines: GridDrawCell paints the whole row itself and leaves a one-pixel line in the
    // background colour below a highlighted one.
    gr->SetGridLineWidth(0);
    gr->SetScrollBars(TScrollStyle::ssVertical);
    gr->SetDefaultRowHeight(CollapsedRowHeight);
    gr->SetDefaultDrawing(false);
    gr->setProperty("HelpContext", 2);
    entries->addWidget(gr);
    paEntryFiles = NewPanel(u"paEntryFiles"_s, splBrowseFiles);
    auto* files = new QVBoxLayout(paEntryFiles);
    files->setContentsMargins(0, 0, 0, 0);
    grEntryFiles = Named(new TObedientScrollingGrid(paEntryFiles), u"grEntryFiles"_s);
    grEntryFiles->SetDefaultRowHeight(16);
    grEntryFiles->setProperty("HelpContext", 9);
    files->addWidget(grEntryFiles);
    splBrowseFiles->addWidget(paBrowsedEntries);
    splBrowseFiles->addWidget(paEntryFiles);
    // Index 0 is the list: it takes the height gained when the window grows.
    splBrowseFiles->setStretchFactor(0, 1);
    splBrowseFiles->setChildrenCollapsible(false);
    splBrowseFiles->SetMinSize(70);
    splBrowseFiles->setSizes({300, 120});
    // Names the panel that SetControlVisible shows and hides, so it comes before that call. The
    // panel starts hidden, which agrees with the visible down button and the hidden up button
    // below.
    splBrowseFiles->SetControl(paEntryFiles);
    splBrowseFiles->SetControlVisible(false);
    form->addWidget(splBrowseFiles, 1);

    paBrowseButtons = NewPanel(u"paBrowseButtons"_s, this);
    auto* buttons = new QHBoxLayout(paBrowseButtons);
    buttons->setContentsMargins(6, 2, 6, 2);
    laRecordCount = Named(new QLabel(u"Entries found:"_s, paBrowseButtons), u"laRecordCount"_s);
    // Stays hidden until the first DoSearch has a count to show.
    laRecordCount->hide();
    btnBrowseDown = Named(new TResSpeedBtn3State(paBrowseButtons), u"btnBrowseDown"_s);
    btnBrowseDown->SetBitmapNormal(u"BMP_ARROWDN_CYAN_NORMAL"_s);
    btnBrowseDown->SetBitmapHighlighted(u"BMP_ARROWDN_CYAN_HIGHLIGHTED"_s);
    btnBrowseDown->SetBitmapDown(u"BMP_ARROWDN_CYAN_DOWN"_s);
    btnBrowseDown->setStatusTip(u"Click to show files contained in entry"_s);
    btnBrowseUp = Named(new TResSpeedBtn3State(paBrowseButtons), u"btnBrowseUp"_s);
    btnBrowseUp->SetBitmapNormal(u"BMP_ARROWUP_CYAN_NORMAL"_s);
    btnBrowseUp->SetBitmapHighlighted(u"BMP_ARROWUP_CYAN_HIGHLIGHTED"_s);
    btnBrowseUp->SetBitmapDown(u"BMP_ARROWUP_CYAN_DOWN"_s);
    btnBrowseUp->setStatusTip(u"Click to hide files contained in entry"_s);
    // Of the two arrows one shows at a time; ShowEntryFiles and HideEntryFiles swap them.
    btnBrowseUp->hide();
    buttons->addWidget(laRecordCount, 1);
    buttons->addWidget(btnBrowseDown);
    buttons->addWidget(btnBrowseUp);
    form->addWidget(paBrowseButtons);
    connect(btnBrowseDown, &TResSpeedBtn3State::OnClick, this, &TfrmEntryBrowser::ShowEntryFiles);
    connect(btnBrowseUp, &TResSpeedBtn3State::OnClick, this, &TfrmEntryBrowser::HideEntryFiles);

    gr->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                            TGridDrawState State) { GridDrawCell(ARow, Canvas, Rect, State); };
    gr->OnSelectCell = [this](TObedientScrollingGrid*, int, int ARow, bool&) { GridSelectCell(ARow); };
    gr->AfterScroll = [this](TClientDataSet*) { GridAfterScroll(); };
    // An empty list has no current record, so the file panel is loaded with code 0 and does not go
    // on standing for the former entry.
    gr->OnEmpty = [this](TObedientScrollingGrid*) { LoadCurrentEntryFiles(); };
    gr->OnKeyDown = [this](TObedientScrollingGrid*, int& Key, TShiftState Shift) { GridKeyDown(Key, Shift); };
    gr->OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState Shift, int X, int Y,
                             bool& Handled) { GridMouseDown(Button, Shift, X, Y, Handled); };
    gr->OnDblClick = [this](TObedientScrollingGrid*) { GridDoubleClick(); };
    gr->OnBeginDrag = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState, int X, int Y) {
        grBeginDrag(Button, X, Y);
    };
    gr->OnDragOver = [this](TObedientScrollingGrid*, QObject* Source, const QMimeData* Data, int X, int Y,
                            bool& Accept) { grDragOver(Source, Data, X, Y, Accept); };
    gr->OnDragDrop = [this](TObedientScrollingGrid*, QObject* Source, const QMimeData* Data, int X, int Y) {
        grDragDrop(Source, Data, X, Y);
    };
}

// Creates the actions first and the menus after them, because a linked menu item copies the state
// of its action at once.
void TfrmEntryBrowser::CreateMenus()
{
    auto item = [](QMenu* Menu, const QString& Name, const QString& Caption, const QString& Hint) {
        auto* action = Menu->addAction(Caption);
        action->setObjectName(Name);
        action->setStatusTip(Hint);
        return action;
    };

    // The actions: each command defined once, run by its menu item, the toolbar and the task pane.
    alEntries = new QObject(this);
    alEntries->setObjectName(u"alEntries"_s);
    // Makes an action that belongs to alEntries, and so goes with the browser, and runs a member
    // function of it.
    const auto action = [this](const QString& Name, const QString& Caption, const QString& Hint,
                               void (TfrmEntryBrowser::*Execute)()) {
        auto* result = new QAction(Caption, alEntries);
        result->setObjectName(Name);
        result->setStatusTip(Hint);
        connect(result, &QAction::triggered, this, [this, Execute] { (this->*Execute)(); });
        return result;
    };
    acEN_ViewEntry = action(u"acEN_ViewEntry"_s, u"View entry"_s,
                            u"Views currently highlighted entry (opens it with its associated application)"_s,
                            &TfrmEntryBrowser::acEN_ViewEntryExecute);
    acEN_EditEntry =
        action(u"acEN_EditEntry"_s, u"Edit entry"_s, u"Allows editing of the entry data and embedded files"_s,
               &TfrmEntryBrowser::acEN_EditEntryExecute);
    acEN_ExploreEntry =
        action(u"acEN_ExploreEntry"_s, u"Explore entry folder"_s,
               u"Extracts entry from database and opens its folder contents in the file manager"_s,
               &TfrmEntryBrowser::acEN_ExploreEntryExecute);
    acEN_GoToCategory =
        action(u"acEN_GoToCategory"_s, u"Go to containing category"_s,
               u"Browse the category containing this entry"_s, &TfrmEntryBrowser::acEN_GoToCategoryExecute);
    acEN_AddPassword = action(u"acEN_AddPassword"_s, u"Password protect this entry"_s,
                              u"Password protect this entry"_s, &TfrmEntryBrowser::acEN_AddPasswordExecute);
    acEN_RemovePassword =
        action(u"acEN_RemovePassword"_s, u"Remove password from this entry"_s,
               u"Remove password from this entry"_s, &TfrmEntryBrowser::acEN_RemovePasswordExecute);
    acEN_ExtractEntries = action(u"acEN_ExtractEntries"_s, u"Extract marked entries"_s,
                                 u"Extracts marked entries to default folders"_s,
                                 &TfrmEntryBrowser::acEN_ExtractEntriesExecute);
    acEN_MergeEntries = action(u"acEN_MergeEntries"_s, u"Merge marked entries"_s,
                               u"Merges marked entries into a new, single entry"_s,
                               &TfrmEntryBrowser::acEN_MergeEntriesExecute);
    acEN_DeleteEntries = action(u"acEN_DeleteEntries"_s, u"Delete marked entries"_s,
                                u"Permanently deletes the marked entries from the database"_s,
                                &TfrmEntryBrowser::acEN_DeleteEntriesExecute);
    acEN_SelectThis = action(u"acEN_SelectThis"_s, u"Select highlighted entry"_s,
                             u"Click to select highlighted entry"_s, &TfrmEntryBrowser::ToggleCurrentMark);
    acEN_SelectAll =
        action(u"acEN_SelectAll"_s, u"Select all"_s, u"Selects all entries"_s, &TfrmEntryBrowser::MarkAll);
    acEN_SelectNone = action(u"acEN_SelectNone"_s, u"Select none"_s, u"Deselects all entries"_s,
                             &TfrmEntryBrowser::UnmarkAll);
    acEN_InvertSelection = action(u"acEN_InvertSelection"_s, u"Invert selection"_s,
                                  u"Inverts the current selection"_s, &TfrmEntryBrowser::InvertMarks);
    acEN_ToggleAutoExpand = action(u"acEN_ToggleAutoExpand"_s, u"Auto expand highlighted entry"_s,
                                   u"Toggles auto expand highlighted entry on / off"_s,
                                   &TfrmEntryBrowser::acEN_ToggleAutoExpandExecute);
    // Has to come before the menu item is linked: linked() copies whether an action is checkable
    // just once.
    acEN_ToggleAutoExpand->setCheckable(true);
    // The position in this table is the sort order itself: it goes to acEN_SortByXXXExecute, is
    // stored in FEntriesSortOrder and is compared with the position in FSortActions. The title,
    // for instance, is order 3. A new row in the middle would change the meaning of the orders
    // after it. The first column holds the address of the member that the loop fills.
    const struct
    {
        QAction** Action;
        QString Name;
        QString Caption;
    } sorts[] = {
        {&acEN_SortByLastModifiedDesc, u"acEN_SortByLastModifiedDesc"_s, u"Sort by \"last modified\" date"_s},
        {&acEN_SortByCreationOrderAsc, u"acEN_SortByCreationOrderAsc"_s, u"Sort by creation order"_s},
        {&acEN_SortByCreationOrderDesc, u"acEN_SortByCreationOrderDesc"_s,
         u"Sort by reverse creation order"_s},
        {&acEN_SortByTitle, u"acEN_SortByTitle"_s, u"Sort by title"_s},
    };
    for (int order = 0; order < int(std::size(sorts)); ++order) {
        auto* sortAction = new QAction(sorts[order].Caption, alEntries);
        sortAction->setObjectName(sorts[order].Name);
        sortAction->setCheckable(true);
        // The order is captured by value, since the loop variable is gone when the action runs.
        connect(sortAction, &QAction::triggered, this, [this, order] { acEN_SortByXXXExecute(order); });
        *sorts[order].Action = sortAction;
        FSortActions.append(sortAction);
    }

    // A menu item of an action runs it and follows its enabled and checked states.
    const auto linked = [this, &item](QMenu* Menu, const QString& Name, QAction* Action,
                                      const QString& Caption, const QString& Hint) {
        // A click on a checkable item toggles the item and then triggers the action, which toggles
        // too and, through its changed signal, sets the item to the action's state. There is no
        // loop, as setChecked does not emit triggered. Visibility is not followed: whoever hides
        // an action has to hide its item as well, as popEntriesPopup does.
        QAction* result = item(Menu, Name, Caption, Hint);
        result->setCheckable(Action->isCheckable());
        const auto follow = [result, Action] {
            result->setEnabled(Action->isEnabled());
            result->setChecked(Action->isChecked());
        };
        follow();
        // The item is the context of the connection, so the connection ends with the item and
        // never calls into a deleted one.
        connect(Action, &QAction::changed, result, follow);
        connect(result, &QAction::triggered, this, [Action] { Action->trigger(); });
        return result;
    };
    // A menu item with its own handler.
    const auto clicked = [this, &item](QMenu* Menu, const QString& Name, const QString& Caption,
                                       const QString& Hint, void (TfrmEntryBrowser::*Click)()) {
        QAction* result = item(Menu, Name, Caption, Hint);
        connect(result, &QAction::triggered, this, [this, Click] { (this->*Click)(); });
        return result;
    };
    // Separators are named so that they can be found and hidden with the items around them.
    const auto separator = [](QMenu* Menu, const QString& Name) { return Named(Menu->addSeparator(), Name); };

    popEntries = Named(new TCoolPopupMenu(this), u"popEntries"_s);
    popEntries->setProperty("HelpContext", 3);
    miViewentry =
        linked(popEntries, u"miViewentry"_s, acEN_ViewEntry, u"View entry"_s, acEN_ViewEntry->statusTip());
    miEditEntry =
        linked(popEntries, u"miEditEntry"_s, acEN_EditEntry, u"Edit entry"_s, acEN_EditEntry->statusTip());
    miExploreEntryFolder = linked(popEntries, u"miExploreEntryFolder"_s, acEN_ExploreEntry,
                                  u"Explore entry folder"_s, acEN_ExploreEntry->statusTip());
    miGoToCategory = linked(popEntries, u"miGoToCategory"_s, acEN_GoToCategory,
                            u"Go to containing category"_s, acEN_GoToCategory->statusTip());
    miPasswordProtect = linked(popEntries, u"miPasswordProtect"_s, acEN_AddPassword,
                               u"Password protect this entry"_s, acEN_AddPassword->statusTip());
    miRemovePassword = linked(popEntries, u"miRemovePassword"_s, acEN_RemovePassword,
                              u"Remove password from this entry"_s, acEN_RemovePassword->statusTip());
    N1 = separator(popEntries, u"N1"_s);
    miAddClipboardContents =
        clicked(popEntries, u"miAddClipboardContents"_s, u"Add clipboard contents"_s,
                u"Adds clipboard contents to this entry"_s, &TfrmEntryBrowser::miAddClipboardContentsClick);
    miAddClipboardContentsAsHTML =
        clicked(popEntries, u"miAddClipboardContentsAsHTML"_s, u"Add clipboard contents (as HTML)"_s,
                u"Adds clipboard contents (in HTML format) to this entry"_s,
                &TfrmEntryBrowser::miAddClipboardContentsAsHTMLClick);
    miAddClipboardContentsAsPlainText = clicked(
        popEntries, u"miAddClipboardContentsAsPlainText"_s, u"Add clipboard contents (as plain text)"_s,
        u"Adds clipboard contents (in plain text format) to this entry"_s,
        &TfrmEntryBrowser::miAddClipboardContentsAsPlainTextClick);
    miAddMonitoredFolderFiles = clicked(
        popEntries, u"miAddMonitoredFolderFiles"_s, u"Add monitored folder files"_s,
        u"Add monitored folder files to this entry"_s, &TfrmEntryBrowser::miAddMonitoredFolderFilesClick);
    miSeparator1 = separator(popEntries, u"miSeparator1"_s);

    miEN_MarkedEntries = Named(popEntries->addMenu(u"Selected entries..."_s), u"miEN_MarkedEntries"_s);
    QMenu* marked = miEN_MarkedEntries;
    Extractselectedentries1 = linked(marked, u"Extractselectedentries1"_s, acEN_ExtractEntries, u"Extract"_s,
                                     u"Extracts selected entries to default folders"_s);
    miMergeSelected = linked(marked, u"miMergeSelected"_s, acEN_MergeEntries, u"Merge"_s,
                             u"Merges selected entries into a new, single entry"_s);
    miMoveToCategory = clicked(marked, u"miMoveToCategory"_s, u"Move to category..."_s,
                               u"Move all selected entries to a category you will be asked to specify"_s,
                               &TfrmEntryBrowser::miMoveToCategoryClick);
    miDeleteSelected = linked(marked, u"miDeleteSelected"_s, acEN_DeleteEntries, u"Delete"_s,
                              u"Permanently deletes the selected entries from the database"_s);
    miSeparatorMail = separator(marked, u"miSeparatorMail"_s);
    miMail = clicked(marked, u"miMail"_s, u"Send by e-Mail"_s, u"Sends selected entries by e-mail"_s,
                     &TfrmEntryBrowser::miMailClick);
    miHTMLExport =
        clicked(marked, u"miHTMLExport"_s, u"Export to an .HTML file"_s,
                u"Exports selected entries to an HTML file"_s, &TfrmEntryBrowser::miHTMLExportClick);
    miSeparatorBookmark1 = separator(marked, u"miSeparatorBookmark1"_s);
    miAddToDefaultBookmarks = clicked(marked, u"miAddToDefaultBookmarks"_s, u"Add bookmarks"_s,
                                      u"Adds the selected enrties to the default bookmark set"_s,
                                      &TfrmEntryBrowser::miAddToDefaultBookmarksClick);
    miAddToExistingBookmarkSet =
        clicked(marked, u"miAddToExistingBookmarkSet"_s, u"Add to existing bookmark set"_s,
                u"Adds selected entries to an existing bookmark set which you will be asked to specify"_s,
                &TfrmEntryBrowser::miAddToExistingBookmarkSetClick);
    miAddToNewBookmarkSet = clicked(marked, u"miAddToNewBookmarkSet"_s, u"Add to new bookmark set"_s,
                                    u"Create a new bookmark set and add the selected entries to it"_s,
                                    &TfrmEntryBrowser::miAddToNewBookmarkSetClick);
    miSeparatorBookmark2 = separator(marked, u"miSeparatorBookmark2"_s);
    miRemoveBookmarks = clicked(marked, u"miRemoveBookmarks"_s, u"Remove bookmarks"_s,
                                u"Removes the selected entries from the current bookmark set"_s,
                                &TfrmEntryBrowser::miRemoveBookmarksClick);

    miSelect = Named(popEntries->addMenu(u"Select..."_s), u"miSelect"_s);
    miSelectHighlightedEntry =
        linked(miSelect, u"miSelectHighlightedEntry"_s, acEN_SelectThis, u"(De-) select highlighted entry"_s,
               u"Click to select highlighted entry"_s);
    miSelectAllEntries =
        linked(miSelect, u"miSelectAllEntries"_s, acEN_SelectAll, u"All"_s, u"Selects all entries"_s);
    miSelectNoneEntries =
        linked(miSelect, u"miSelectNoneEntries"_s, acEN_SelectNone, u"None"_s, u"Deselects all entries"_s);
    miInvertSelectionEntries = linked(miSelect, u"miInvertSelectionEntries"_s, acEN_InvertSelection,
                                      u"Invert selection"_s, u"Inverts the current selection"_s);
    // The grid's own keys run these; the menu only shows them.
    miSelectAllEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    miSelectNoneEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    miInvertSelectionEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The widget context confines the shortcuts to the menu, so they do not take Ctrl+A from the
    // search edit or from the grid's own key handler.
    for (QAction* shown : {miSelectAllEntries, miSelectNoneEntries, miInvertSelectionEntries})
        shown->setShortcutContext(Qt::WidgetShortcut);
    miSeparator3 = separator(popEntries, u"miSeparator3"_s);
    Autoexpandselectedentry1 = linked(popEntries, u"Autoexpandselectedentry1"_s, acEN_ToggleAutoExpand,
                                      u"Auto expand highlighted entry"_s, acEN_ToggleAutoExpand->statusTip());
    miSort = Named(popEntries->addMenu(u"Sort by..."_s), u"miSort"_s);
    miSortByDate =
        linked(miSort, u"miSortByDate"_s, acEN_SortByLastModifiedDesc, u"Last modified date"_s, {});
    miSortByCreationOrder =
        linked(miSort, u"miSortByCreationOrder"_s, acEN_SortByCreationOrderAsc, u"Creation order"_s, {});
    miSortByReverseCreationOrder = linked(miSort, u"miSortByReverseCreationOrder"_s,
                                          acEN_SortByCreationOrderDesc, u"Reverse creation order"_s, {});
    miSortByTitle = linked(miSort, u"miSortByTitle"_s, acEN_SortByTitle, u"Title"_s, {});
    popEntries->HookItems();
    gr->setContextMenuPolicy(Qt::CustomContextMenu);
    // popEntriesPopup first fits the items to the current row; it answers false for an empty list,
    // and then no menu opens.
    connect(gr, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (popEntriesPopup())
            popEntries->popup(gr->mapToGlobal(At));
    });

    popEntryFiles = Named(new TCoolPopupMenu(this), u"popEntryFiles"_s);
    miOpenCurrent = item(popEntryFiles, u"miOpenCurrent"_s, u"Open highlighted file"_s,
                         u"Opens the currently highlighted file with its associated application"_s);
    connect(miOpenCurrent, &QAction::triggered, this, &TfrmEntryBrowser::miOpenCurrentClick);
    Named(popEntryFiles->addSeparator(), u"miSeparator11"_s);
    miSelectFiles = Named(popEntryFiles->addMenu(u"Select..."_s), u"miSelectFiles"_s);
    miSelectHighlightedFile = item(miSelectFiles, u"miSelectHighlightedFile"_s,
                                   u"(De-) select highlighted file"_s, u"Click to select highlighted file"_s);
    connect(miSelectHighlightedFile, &QAction::triggered, this, [this] { FEntryFiles->ToggleCurrent(); });
    miSelectAllFiles =
        item(miSelectFiles, u"miSelectAllFiles"_s, u"Select all"_s, u"Selects all files in current entry"_s);
    connect(miSelectAllFiles, &QAction::triggered, this, [this] { FEntryFiles->SelectAll(); });
    miSelectNoneFiles = item(miSelectFiles, u"miSelectNoneFiles"_s, u"Select none"_s,
                             u"Deselects all files in current entry"_s);
    connect(miSelectNoneFiles, &QAction::triggered, this, [this] { FEntryFiles->SelectNone(); });
    miInvertSelectionFiles = item(miSelectFiles, u"miInvertSelectionFiles"_s, u"Invert selection"_s,
                                  u"Inverts the current selection of files"_s);
    connect(miInvertSelectionFiles, &QAction::triggered, this, [this] { FEntryFiles->InvertSelection(); });
    Named(popEntryFiles->addSeparator(), u"miSeparator12"_s);
    miExtractSelected =
        item(popEntryFiles, u"miExtractSelected"_s, u"Extract selected file(s)"_s,
             u"Extracts the selected entry files and opens the folder into which the files are extracted"_s);
    connect(miExtractSelected, &QAction::triggered, this, &TfrmEntryBrowser::miExtractSelectedClick);
    popEntryFiles->HookItems();
    connect(popEntryFiles, &QMenu::aboutToShow, this, &TfrmEntryBrowser::popEntryFilesPopup);
    grEntryFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grEntryFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // With the view actions off this menu does not open at all, while the list's own menu
        // still opens with fewer items.
        if (FViewActionsEnabled)
            popEntryFiles->popup(grEntryFiles->mapToGlobal(At));
    });
}

// ---- show, keys -----------------------------------------------------------------------------------------

void TfrmEntryBrowser::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Qt sends a show event each time the browser is shown again. FormShow must run only the first
    // time, or it would replace the search last run with the general options, and the next refresh
    // would list something else.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmEntryBrowser::FormShow()
{
    if (dmMain)
        FSearchOptions = dmMain->SearchOptions();
    UpdateActionChecks();
    // The main window's browser is coloured with the window; a browser in a dialog (the entry picker)
    // takes the colours itself, so its grid is not white below its rows.
    ApplyColourScheme();
}

// Looks at each key press that reaches the application and passes on those meant for this browser
// or a widget inside it, so Ctrl+F works wherever the focus is in it. The handlers get a copy of
// the key and set it to 0 when they have used it; returning true then keeps the press from the
// widget.
bool TfrmEntryBrowser::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(Watched);
        // A window that previews keys hands them on itself, after its own (EmbeddedKeyDown).
        if ((receiver == this || isAncestorOf(receiver)) && !qobject_cast<const TFrmPersistent*>(window())) {
            const auto* press = static_cast<const QKeyEvent*>(Event);
            int key = press->key();
            EmbeddedKeyDown(key, press->modifiers(), receiver);
            if (key == 0)
                return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// The entry for keys, called by the event filter or by a window that previews keys. Escape is used
// only when it comes from the search edit, where it closes the bar; pressed in the list it is left
// alone, so a surrounding dialog can still act on it.
void TfrmEntryBrowser::EmbeddedKeyDown(int& Key, Qt::KeyboardModifiers Shift, QWidget* Receiver)
{
    if (Receiver == edSearch && Key == Qt::Key_Escape) {
        Key = 0;
        HideSearchBar();
        return;
    }
    FormKeyDown(Key, Shift);
}

void TfrmEntryBrowser::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F && IsCtrlOnly(Shift)) {
        ShowSearchBar();
        Key = 0;
    }
}

// ---- searching ------------------------------------------------------------------------------------------

void TfrmEntryBrowser::btnSearchClick()
{
    if (!dmMain)
        return;
    const QString text = edSearch->text();
    // A search without keys fetches all entries, so they are counted first and a large number has
    // to be confirmed. The question comes above the limit, not at it; any answer but Yes leaves
    // the present list as it is.
    if (text.trimmed().isEmpty()) {
        const int count = FConnection.CountEntries(QString());
        if (count > LargeResultQuestionLimit &&
            UiServices().MessageDlg(
                StringResources::SSearchWithoutKeysFetchesAll().arg(count), TMsgDlgType::mtConfirmation,
                TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes)
            return;
    }
    // A copy: the shared options must stay untouched until the keys have proved to parse.
    TVeltraneSearchOptions options = dmMain->SearchOptions();
    options.FKeys = text;
    // An operator box without a choice reports -1, which would become 255 as an unsigned byte; it
    // counts as 0, ALL, instead.
    options.FKeysOperator = quint8(std::max(0, coSearchOperator->currentIndex()));
    const bool parses = KeysParse(options);
    // Keys that do not parse are not adopted: the warning shows once and the former search stays.
    if (parses) {
        dmMain->SearchOptions() = options;
        ClearMarks();
    }
    // The text is remembered whether it parses or not, so a mistyped search can be picked again
    // and corrected.
    if (!text.trimmed().isEmpty() && dmMain->RecentSearchesMRU())
        dmMain->RecentSearchesMRU()->Add(text);
    DoSearch(&options);
    if (!parses)
        return;
    // The focus goes to the list only when there is something in it, and not while the window of
    // open entries is showing. The callback may be unset, which counts as not showing.
    if (GetResultCount() > 0 && !(IsOpenEntriesWindowShowing && IsOpenEntriesWindowShowing()))
        FocusControlIfPossible(gr);
    GoToRow(0);
}

// Runs a search and brings all that hangs on the result into line with it: marks, count, expanded
// row, file panel and action states. Without Options it repeats the last adopted search, which is
// how the commands refresh the list after a change.
void TfrmEntryBrowser::DoSearch(const TVeltraneSearchOptions* Options)
{
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(Qt::WaitCursor);
    const TVeltraneSearchOptions options = Options ? *Options : FSearchOptions;
    // Only options whose keys parse are adopted, so a later refresh never repeats a search that
    // was refused.
    if (Options && KeysParse(*Options))
        FSearchOptions = *Options;
    BeginGridUpdate();
    // Ends the update on every way out, an exception included; otherwise the grid would stay
    // locked.
    const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
    FSearchModule->RunSearch(options);
    // Needs the new result: marks whose entries are not in it are dropped before the action states
    // are worked out from them.
    KeepMarksInResult();
    const int count = GetResultCount();
    laRecordCount->setText(
        StringResources::SEntriesFound().arg(count > 0 ? QString::number(count) : u"No"_s));
    laRecordCount->show();
    // The expanded row of the former result means nothing in this one.
    if (FExpandedRow >= 0)
        CollapseRow(FExpandedRow);
    // Called directly, because the current record may be another one now and the grid is still in
    // its update.
    LoadCurrentEntryFiles();
    StretchSingleColumn(gr);
    StretchSingleColumn(grEntryFiles);
    RefreshActionStates();
}

// Lists a category by itself, without its subcategories. It starts from the general search
// options, so settings that concern neither keys nor categories still hold, but it changes only a
// copy of them. DoSearch adopts that copy, so a refresh lists the category again.
void TfrmEntryBrowser::BrowseCategory(int Code)
{
    TVeltraneSearchOptions options = dmMain ? dmMain->SearchOptions() : TVeltraneSearchOptions();
    options.FKeys.clear();
    options.FSearchAllCategories = false;
    options.FIncludeSubcategories = false;
    options.SetCategoryListText(QString::number(Code));
    HideSearchBar();
    ClearMarks();
    DoSearch(&options);
}

// Lists a bookmark set through options made by the search module. As with a category, the options
// are adopted, so refreshing after a bookmark was moved or removed reads the same set again.
void TfrmEntryBrowser::BrowseBookmarkSet(int Code)
{
    const TVeltraneSearchOptions options = TdmSearch::BookmarkSetBrowse(Code);
    HideSearchBar();
    ClearMarks();
    DoSearch(&options);
}

// Repeats the last search and puts back the marks, the current entry and the scroll position.
// Marks and the current entry are kept by code, since their rows may have moved; the top of the
// view is kept by row.
void TfrmEntryBrowser::RefreshKeepingSelection()
{
    try {
        // Everything is read before the search, which drops marks and may change the current
        // record.
        const QList<int> marks = GetMarkedEntryCodes();
        const int current = GetCurrentEntryCode();
        const int top = gr->TopRow();
        {
            // The inner block ends the update before the entry is located: GridSelectCell ignores
            // moves during an update, so the row would not be expanded in auto-expand mode.
            BeginGridUpdate();
            const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
            DoSearch();
            RestoreMarks(marks);
        }
        LocateEntry(current);
        // Comes last, since locating the entry may scroll the list. The former top row may be gone
        // when the list got shorter.
        if (IsValidGridRow(gr, top))
            gr->SetTopRow(top);
    } catch (const Exception&) {
        // A refresh follows a command that reported its own outcome; it adds no message of its own.
    } catch (const std::exception&) {
    }
}

// ---- the result ---------------------------------------------------------------------------------------

TClientDataSet* TfrmEntryBrowser::GetResultSet() const
{
    return gr->Dataset();
}

int TfrmEntryBrowser::GetResultCount() const
{
    const TClientDataSet* data = gr->Dataset();
    return data && data->Active() ? data->RecordCount() : 0;
}

// 0 means that there is no current entry; the commands test for it before they do anything.
int TfrmEntryBrowser::GetCurrentEntryCode() const
{
    if (!gr->HasRecords())
        return 0;
    return gr->Dataset()->FieldByName(Col::Code)->AsInteger();
}

int TfrmEntryBrowser::GetCurrentEntryCategory() const
{
    if (!gr->HasRecords())
        return 0;
    return gr->Dataset()->FieldByName(Col::Category)->AsInteger();
}

// Rows count from 0 and records from 1, so row 4 is record 5. The clone is moved instead of the
// record set itself, which would change the current entry and reload its files. Rows outside the
// result give 0.
int TfrmEntryBrowser::CodeOfRow(int Row) const
{
    TClientDataSet* clone = gr->CloneDataset();
    if (!gr->HasRecords() || !clone || Row < 0 || Row >= clone->RecordCount())
        return 0;
    clone->SetRecNo(Row + 1);
    return clone->FieldByName(Col::Code)->AsInteger();
}

// When the entry is no longer in the result, the first record becomes the current one.
void TfrmEntryBrowser::LocateEntry(int Code)
{
    if (!gr->HasRecords())
        return;
    TClientDataSet* data = gr->Dataset();
    if (!data->Locate(Col::Code, Code))
        data->SetRecNo(1);
}

void TfrmEntryBrowser::GoToRow(int Row)
{
    // Rows count from 0: with three records, rows 0 to 2 are accepted and others are ignored, so
    // GoToRow(0) does nothing on an empty list.
    if (Row >= 0 && GetResultCount() >= Row + 1)
        gr->Dataset()->SetRecNo(Row + 1);
}

void TfrmEntryBrowser::LoadCurrentEntryFiles()
{
    FEntryFilesObserver->LoadEntry(GetCurrentEntryCode());
}

void TfrmEntryBrowser::RefreshActionStates()
{
    if (OnRefreshActionStates)
        OnRefreshActionStates();
}

void TfrmEntryBrowser::BeginGridUpdate()
{
    gr->BeginUpdate();
}

void TfrmEntryBrowser::EndGridUpdate()
{
    gr->EndUpdate();
}

// ---- marks --------------------------------------------------------------------------------------------

bool TfrmEntryBrowser::IsRowMarked(int Row) const
{
    // The test for an empty set comes first, so that without marks no record has to be looked up
    // for the row.
    return !FMarkedSet.isEmpty() && FMarkedSet.contains(CodeOfRow(Row));
}

// FMarks keeps the codes in the order they were marked, which is the order the commands get them
// in; FMarkedSet answers quickly whether a code is marked. Both have to hold the same codes, so
// they are changed together. Rows without an entry are ignored.
void TfrmEntryBrowser::SetRowMarked(int Row, bool Value)
{
    const int code = CodeOfRow(Row);
    if (code == 0)
        return;
    // The test keeps a code from getting into the list twice; QSet::remove answers true only when
    // the code was there, so unmarking an unmarked row changes nothing.
    if (Value && !FMarkedSet.contains(code)) {
        FMarks.append(code);
        FMarkedSet.insert(code);
    } else if (!Value && FMarkedSet.remove(code)) {
        FMarks.removeOne(code);
    }
    RepaintMarkArea(Row);
    RefreshActionStates();
}

void TfrmEntryBrowser::ToggleCurrentMark()
{
    if (gr->HasRecords())
        SetRowMarked(gr->Row(), !IsRowMarked(gr->Row()));
}

void TfrmEntryBrowser::MarkAll()
{
    // Empties the marks first, or entries marked before would stand in the list twice.
    ClearMarks();
    TClientDataSet* clone = gr->CloneDataset();
    if (gr->HasRecords() && clone) {
        // Looked up once: the field reads whichever record the clone stands on.
        TField* code = clone->FieldByName(Col::Code);
        FMarks.reserve(clone->RecordCount());
        for (clone->First(); !clone->Eof(); clone->Next()) {
            FMarks.append(code->AsInteger());
            FMarkedSet.insert(FMarks.back());
        }
    }
    gr->viewport()->update();
    RefreshActionStates();
}

void TfrmEntryBrowser::UnmarkAll()
{
    ClearMarks();
    gr->viewport()->update();
    RefreshActionStates();
}

// Marks what was unmarked and the reverse, in the order of the list: of the entries 3, 5 and 8
// with 5 marked, 3 and 8 are marked afterwards.
void TfrmEntryBrowser::InvertMarks()
{
    TClientDataSet* clone = gr->CloneDataset();
    if (!gr->HasRecords() || !clone)
        return;
    TField* code = clone->FieldByName(Col::Code);
    // The new marks are built aside, because the old set is still being asked during the walk.
    QList<int> marks;
    QSet<int> marked;
    for (clone->First(); !clone->Eof(); clone->Next())
        if (!FMarkedSet.contains(code->AsInteger())) {
            marks.append(code->AsInteger());
            marked.insert(marks.back());
        }
    FMarks = std::move(marks);
    FMarkedSet = std::move(marked);
    gr->viewport()->update();
    RefreshActionStates();
}

// Replaces the marks by Codes, less those whose entries are not in the present result, so it has
// to follow the search.
void TfrmEntryBrowser::RestoreMarks(const QList<int>& Codes)
{
    ClearMarks();
    FMarks = Codes;
    FMarkedSet = QSet<int>(Codes.begin(), Codes.end());
    KeepMarksInResult();
    gr->viewport()->update();
}

// Neither repaints nor refreshes the action states: the callers do so themselves or run a search,
// which does.
void TfrmEntryBrowser::ClearMarks()
{
    FMarks.clear();
    FMarkedSet.clear();
}

// Drops the marks of entries that the result does not contain. With 8, 5 and 3 marked, in that
// order, and a result of 3 and 8, the marks 8 and 3 are left. A closed or empty result leaves
// none.
void TfrmEntryBrowser::KeepMarksInResult()
{
    if (FMarks.isEmpty())
        return;
    QSet<int> present;
    // The grid renews its clone only when it follows the record set: walk a cursor of our own.
    TClientDataSet* data = gr->Dataset();
    if (data && data->Active() && !data->IsEmpty()) {
        TClientDataSet walk;
        walk.CloneCursor(*data, false);
        TField* code = walk.FieldByName(Col::Code);
        for (walk.First(); !walk.Eof(); walk.Next())
            if (FMarkedSet.contains(code->AsInteger()))
                present.insert(code->AsInteger());
    }
    // Goes through the old marks, not through the result, to keep the order in which the entries
    // were marked.
    QList<int> kept;
    for (int code : std::as_const(FMarks))
        if (present.contains(code))
            kept.append(code);
    FMarks = std::move(kept);
    FMarkedSet = std::move(present);
}

// Repaints just the left end of a row, where the mark is drawn; the rest of the row does not
// depend on it.
void TfrmEntryBrowser::RepaintMarkArea(int Row)
{
    QRect rect = gr->CellRect(0, Row);
    // No rectangle, so nothing of this row is on the screen to repaint.
    if (rect.isEmpty())
        return;
    rect.setWidth(std::min(rect.width(), MarkAreaWidth));
    gr->viewport()->update(rect);
}

// The place where GridDrawCell draws the mark, 10 pixels into the row; a change of one needs a
// change of the other.
QRect TfrmEntryBrowser::GetMarkRect(int Row) const
{
    const QRect cell = gr->CellRect(0, Row);
    return cell.isEmpty() ? QRect() : QRect(cell.left() + 10, cell.top(), 16, 16);
}

// The box that GridMouseDown takes clicks for. Its corner, 40 pixels across and 3 down, has to
// stay the one where GridDrawCell puts the plus or minus, or clicks would miss the picture.
QRect TfrmEntryBrowser::GetPlusMinusRect(int Row) const
{
    const QRect cell = gr->CellRect(0, Row);
    return cell.isEmpty() ? QRect()
                          : MakeRect(cell.left() + 40, cell.top() + 3, cell.left() + 50, cell.top() + 11);
}

// ---- sorting, panels, actions
// ------------------------------------------------------------------------------

void TfrmEntryBrowser::acEN_SortByXXXExecute(int Order)
{
    if (!dmMain)
        return;
    // Stored before GetSortFieldName is asked, which gets no argument and so goes by what the
    // module holds. It is stored for an empty list too.
    dmMain->FEntriesSortOrder = quint8(Order);
    if (GetResultCount() > 0) {
        BeginGridUpdate();
        {
            const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
            FSearchModule->SetResultOrder(dmMain->GetSortFieldName());
            // The expanded row is a position, and after the sort another entry may stand there.
            if (FExpandedRow >= 0)
                CollapseRow(FExpandedRow);
        }
        LoadCurrentEntryFiles();
    }
    // Needed even when the order stays the same: a click on the sort in use unticks its checkable
    // action, and this ticks it again.
    UpdateActionChecks();
    RefreshActionStates();
}

// Sets the ticks from the stored settings. setChecked does not emit triggered, so no command runs.
// The ticks of the sort actions exclude each other only through this loop, as they are in no
// action group.
void TfrmEntryBrowser::UpdateActionChecks()
{
    const bool autoExpand = dmMain && dmMain->FAutoExpandSearchEntries;
    acEN_ToggleAutoExpand->setChecked(autoExpand);
    const int order = dmMain ? dmMain->FEntriesSortOrder : TdmMain::DefaultEntriesSortOrder;
    for (int i = 0; i < FSortActions.size(); ++i)
        FSortActions[i]->setChecked(i == order);
}

void TfrmEntryBrowser::UpdateActionStates()
{
    // A merge takes at least two marked entries; the submenu of the marked entries opens from one
    // on.
    acEN_MergeEntries->setEnabled(GetMarkedCount() > 1);
    miEN_MarkedEntries->setEnabled(GetMarkedCount() > 0);
    // Kept current here too, not only when the menu opens: the toolbar and the task pane follow it.
    acEN_GoToCategory->setEnabled(VisibleSideBrowser() != sbCategories);
}

void TfrmEntryBrowser::ShowSearchBar()
{
    paSearch->show();
    FocusControlIfPossible(edSearch);
}

void TfrmEntryBrowser::HideSearchBar()
{
    paSearch->hide();
}

// Shows the panel and swaps the arrow buttons, so that the visible one offers the opposite step.
void TfrmEntryBrowser::ShowEntryFiles()
{
    splBrowseFiles->SetControlVisible(true);
    btnBrowseUp->show();
    btnBrowseDown->hide();
    // Fits the column once more, now that the panel is on show and has its present width.
    StretchSingleColumn(grEntryFiles);
}

void TfrmEntryBrowser::HideEntryFiles()
{
    splBrowseFiles->SetControlVisible(false);
    btnBrowseUp->hide();
    btnBrowseDown->show();
}

void TfrmEntryBrowser::ApplyColourScheme()
{
    // Without the data module there are no colours to hand out, but the grids are still repainted;
    // the rows then take scheme 0 from Colours().
    if (dmMain) {
        const TColourScheme& colours = dmMain->Colours();
        ApplyFormColours(*this, colours);
        coSearchOperator->SetStartColorHi(colours.FColourHighlightStart);
        coSearchOperator->SetEndColorHi(colours.FColourHighlightEnd);
        gr->SetColor(colours.FColourGridBackground);
        gr->SetColorHighStart(colours.FColourHighlightStart);
        gr->SetColorHighEnd(colours.FColourHighlightEnd);
    }
    gr->InvalidateGrid();
    grEntryFiles->InvalidateGrid();
    ApplyColourSchemeToForm(this);
}

// ---- rows ---------------------------------------------------------------------------------------------

QString TfrmEntryBrowser::CategoryPathText(int Code) const
{
    try {
        // FindByCode may find nothing; such a row shows a dash, as it does when the lookup raises.
        const TCategory* category =
            dmMain && dmMain->Categories() ? dmMain->Categories()->FindByCode(Code) : nullptr;
        return category ? category->GetPathText() : u"-"_s;
    } catch (const Exception&) {
        return u"-"_s; // a row painted without its category path is still a row
    }
}

// Paints a row in layers: the background, the code and title, the key of a protected entry, the
// plus or minus box, the mark and, for the selected expanded row, its details. It is also called
// for the row of an empty list, which shows a notice instead.
void TfrmEntryBrowser::GridDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State)
{
    const TColourScheme& colours = Colours();
    const QFont base = gr->font();
    Canvas.setFont(Sized(base, 0, false));
    const bool selected = State.testFlag(TGridDrawStateFlag::gdSelected);
    // Gradients need 24 bits of colour or more; below that the start colour fills the row evenly.
    const bool gradients = ScreenBitsPerPixel() > 23;
    // One pixel short of the cell, so that a line in the background colour sets the highlighted
    // row off from the next: a cell 20 high gets a highlight of 19.
    const QRect back(Rect.left(), Rect.top(), Rect.width(), std::max(0, Rect.height() - 1));
    if (selected || ARow == FDropTargetRow) {
        TColor start = colours.FColourHighlightStart;
        TColor end = colours.FColourHighlightEnd;
        // The drop target is lighter than the selection, so both can be told apart while dragging.
        // A selected row under the drag keeps its own colours.
        if (!selected) {
            start = LightenColor(start, 16);
            end = LightenColor(end, 16);
        }
        if (gradients)
            FillGradient(Canvas, back, start, end, false);
        else
            Canvas.fillRect(back, ToQColor(start));
        Canvas.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1),
                        ToQColor(colours.FColourGridBackground));
    } else {
        Canvas.fillRect(Rect, ToQColor(colours.FColourGridBackground));
    }
    // QRect::right() is the last pixel inside, so 1 is added to get the edge behind it: a row from
    // 0 with a width of 300 has right() 299 and R 300.
    const int L = Rect.left(), T = Rect.top(), R = Rect.right() + 1;
    // There is no record to read, so the row ends with the notice.
    if (!gr->HasRecords()) {
        Canvas.setFont(Sized(base, 0, true));
        Canvas.setPen(ToQColor(colours.FColourNoticeText));
        DrawLine(Canvas, MakeRect(L + FTextLeft, T + 1, R - 23, T + 16),
                 StringResources::SNoMatchingEntries());
        return;
    }
    TClientDataSet* clone = gr->CloneDataset();
    if (!clone)
        return;
    // Moves the clone only. All fields read below, those in DrawDetail too, belong to this record.
    clone->SetRecNo(ARow + 1);
    const int code = clone->FieldByName(Col::Code)->AsInteger();
    // The selected row's code and title are bold and one size larger.
    Canvas.setFont(Sized(base, selected ? 1 : 0, selected));
    Canvas.setPen(selected ? QColor(Qt::black) : QColor(128, 128, 128));
    // The code ends 10 pixels before the title whichever way the row is laid out: at 90 when the
    // text starts at 100, at 70 when it starts at 80.
    DrawLine(Canvas, MakeRect(L + 5, T + 1, L + FTextLeft - 10, T + 16), QString::number(code),
             Qt::AlignRight);
    Canvas.setPen(selected ? ToQColor(colours.FColourHighlightText) : QColor(Qt::black));
    DrawLine(Canvas, MakeRect(L + FTextLeft, T, R - 23, T + 16), clone->FieldByName(Col::Title)->AsString());
    if (clone->FieldByName(Col::PasswordProtected)->AsInteger() != 0 && !FKeyBitmap.isNull())
        DrawTransparentBitmap(Canvas, FKeyBitmap, R - 17, T, Olive);
    // In auto-expand mode the selection decides what is expanded, so there is no box to click.
    if (!FAutoExpand) {
        const QImage& box = ARow == FExpandedRow ? FMinusBitmap : FPlusBitmap;
        if (!box.isNull())
            DrawTransparentBitmap(Canvas, box, L + 40, T + 3, Olive);
    }
    if (FMarkedSet.contains(code) && !FMarkBitmap.isNull())
        DrawTransparentBitmap(Canvas, FMarkBitmap, L + 10, T, Olive);
    // The details need the row to be both expanded and selected; the font goes back to normal,
    // since the title's was enlarged.
    if (selected && ARow == FExpandedRow) {
        Canvas.setFont(Sized(base, 0, false));
        DrawDetail(Canvas, Rect, *clone);
    }
}

// Draws the details below the title in bands of 16 pixels: keywords from T + 17, category from T +
// 33, source and creation date from T + 49, and the comments from T + 65 to the end.
// GetExpandedRowHeight reckons with these bands, so the two have to change together. Row must
// already stand on the record.
void TfrmEntryBrowser::DrawDetail(QPainter& Canvas, const QRect& Rect, TClientDataSet& Row) const
{
    const TColourScheme& colours = Colours();
    const int L = Rect.left(), T = Rect.top(), R = Rect.right() + 1, B = Rect.bottom() + 1;
    const int TL = FTextLeft;
    const QFont normal = Sized(gr->font(), 0, false);
    const QFont bold = Sized(gr->font(), 0, true);
    const QString date = ShownDate(Row.FieldByName(Col::DateCreated)->AsDateTime().date());
    // Gets the width of the row as its right end, because the places count from the row's left
    // edge; the helper below adds L to them.
    const TDetailColumns at(normal, bold, TL, R - L, date);
    // In a very narrow row a right end can fall left of its left end; the larger of the two keeps
    // the width from being negative.
    const auto line = [L](int Left, int Top, int Right, int Bottom) {
        return MakeRect(L + Left, Top, L + std::max(Left, Right), Bottom);
    };
    Canvas.setPen(ToQColor(colours.FColourCaptionText));
    Canvas.setFont(normal);
    DrawCaption(Canvas, line(TL, T + 17, at.CaptionRight, T + 32), StringResources::SRowKeywords());
    DrawLine(Canvas, line(at.ValueLeft, T + 17, R - L - 3, T + 32),
             Row.FieldByName(Col::Keywords)->AsString());
    DrawCaption(Canvas, line(TL, T + 33, at.CaptionRight, T + 48), StringResources::SRowCategory());
    Canvas.setFont(bold);
    DrawLine(Canvas, line(at.ValueLeft, T + 33, R - L - 3, T + 48),
             CategoryPathText(Row.FieldByName(Col::Category)->AsInteger()));
    Canvas.setFont(normal);
    DrawCaption(Canvas, line(TL, T + 49, at.CaptionRight, T + 64), StringResources::SRowSource());
    Canvas.setFont(bold);
    DrawLine(Canvas, line(at.ValueLeft, T + 49, at.SourceRight, T + 64),
             Row.FieldByName(Col::Source)->AsString());
    if (at.ShowsCreated) {
        Canvas.setPen(ToQColor(colours.FColourNoticeText));
        Canvas.setFont(normal);
        DrawCaption(Canvas, line(at.CreatedLeft, T + 49, at.CreatedRight, T + 64),
                    StringResources::SRowCreatedOn());
        Canvas.setFont(bold);
        DrawLine(Canvas, line(at.DateLeft, T + 49, at.DateRight, T + 64), date);
    }
    Canvas.setPen(ToQColor(colours.FColourCaptionText));
    Canvas.setFont(normal);
    // Wraps at the same width as the measuring in GetExpandedRowHeight, from the text edge to 3
    // pixels before the end. With other margins or another font here, the last lines could be cut
    // off.
    Canvas.drawText(MakeRect(L + TL, T + 65, R - 3, B - 3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    Row.FieldByName(Col::Comments)->AsString());
}

int TfrmEntryBrowser::WholeRowWidth(const QFont& Font)
{
    // With auto-expand off the text starts at 100, further right than with it on.
    return TDetailColumns::WholeRowWidth(Sized(Font, 0, false), Sized(Font, 0, true), 100);
}

// Measures how high a row has to be for DrawDetail. Comments 28 pixels high give 67 + 28 + 6 =
// 101; they are drawn from 65 to 98, so a few pixels remain free.
int TfrmEntryBrowser::GetExpandedRowHeight(int Row) const
{
    TClientDataSet* clone = gr->CloneDataset();
    // Rows other than the expanded one get the collapsed height, so FExpandedRow has to be set
    // before this is asked.
    if (Row != FExpandedRow || !gr->HasRecords() || !clone || clone->IsEmpty())
        return CollapsedRowHeight;
    clone->SetRecNo(Row + 1);
    const QString comments = clone->FieldByName(Col::Comments)->AsString();
    // Without comments the height just covers the three bands, the last of which ends at 64.
    if (comments.isEmpty())
        return 70;
    // Only the left, top and width matter: the measured rectangle grows downwards past the 70 as
    // the text wraps.
    const QRect start = MakeRect(FTextLeft, 67, gr->viewport()->width() - 3, 70);
    const QFontMetrics metrics(Sized(gr->font(), 0, false));
    const QRect measured =
        metrics.boundingRect(start, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, comments);
    return measured.top() + measured.height() + 6;
}

// Keeps the rule that at most one row is expanded by collapsing the former one first. That happens
// even when Row turns out to be out of range, and then no row is expanded.
void TfrmEntryBrowser::ExpandRow(int Row)
{
    if (FExpandedRow >= 0)
        CollapseRow(FExpandedRow);
    if (Row < 0 || Row >= GetResultCount())
        return;
    FExpandedRow = Row;
    gr->SetRowHeights(Row, GetExpandedRowHeight(Row));
    gr->InvalidateRow(Row);
}

// Leaves no row expanded, whichever Row is given, so callers pass the expanded one; another would
// leave that row high with nothing pointing to it.
void TfrmEntryBrowser::CollapseRow(int Row)
{
    FExpandedRow = -1;
    // After a search with fewer hits the former row may not exist any more; then only the note of
    // it is dropped.
    if (Row >= 0 && Row < gr->RowCount()) {
        gr->SetRowHeights(Row, CollapsedRowHeight);
        gr->InvalidateRow(Row);
    }
}

void TfrmEntryBrowser::SetAutoExpand(bool Value)
{
    FAutoExpand = Value;
    // Without the plus and minus box the text can start 20 pixels further left.
    FTextLeft = Value ? 80 : 100;
    // With an empty list only the mode is kept; GridSelectCell expands a row once one gets
    // selected.
    if (gr->HasRecords()) {
        if (FExpandedRow >= 0)
            CollapseRow(FExpandedRow);
        if (Value)
            ExpandRow(gr->Row());
        gr->InvalidateGrid();
    }
}

void TfrmEntryBrowser::acEN_ToggleAutoExpandExecute()
{
    if (!dmMain)
        return;
    // The setting in the data module is the lasting one, and FAutoExpand is this browser's copy;
    // SetAutoExpand carries the change over and the ticks follow it.
    dmMain->FAutoExpandSearchEntries = !dmMain->FAutoExpandSearchEntries;
    SetAutoExpand(dmMain->FAutoExpandSearchEntries);
    UpdateActionChecks();
}

// Moves the highlight of a drag to Row, or removes it with -1. Drags report many moves within one
// row, so an unchanged row returns at once; else just the row left and the row entered are
// repainted.
void TfrmEntryBrowser::SetDropTargetRow(int Row)
{
    if (Row == FDropTargetRow)
        return;
    if (FDropTargetRow >= 0)
        gr->InvalidateRow(FDropTargetRow);
    FDropTargetRow = Row;
    if (Row >= 0)
        gr->InvalidateRow(Row);
}

// Turns opening and changing entries on or off for this browser. FViewActionsEnabled is kept
// because GridDoubleClick, the files menu and popEntriesPopup ask it later.
void TfrmEntryBrowser::SetViewActionsEnabled(bool Value)
{
    FViewActionsEnabled = Value;
    // These are the menu items, not their actions. The two password items are set again each time
    // the menu opens, where the flag is taken into account.
    for (QAction* item : {miViewentry, miEditEntry, miExploreEntryFolder, miSeparator1, miPasswordProtect,
                          miRemovePassword, miAddClipboardContents, miAddClipboardContentsAsHTML,
                          miAddClipboardContentsAsPlainText, miAddMonitoredFolderFiles})
        item->setVisible(Value);
    FEntryFilesObserver->SetOpenOnDoubleClick(Value);
}

// Turns marking on or off for entries and files alike: the menus are hidden, the commands
// disabled, and the files grid stops toggling. The keys and clicks in the list check
// FMarkingEnabled themselves.
void TfrmEntryBrowser::SetMarkingEnabled(bool Value)
{
    FMarkingEnabled = Value;
    // A submenu is hidden through its menuAction, the item that stands for it in the parent menu.
    for (QMenu* menu : {miSelect, miEN_MarkedEntries, miSelectFiles})
        menu->menuAction()->setVisible(Value);
    // No member keeps this separator, so it is found by its name, which has to match the one given
    // in CreateMenus; the result is used without a test for null.
    popEntryFiles->findChild<QAction*>(u"miSeparator12"_s)->setVisible(Value);
    for (QAction* command :
         {acEN_SelectAll, acEN_SelectNone, acEN_InvertSelection, acEN_SelectThis, miSelectAllFiles,
          miSelectNoneFiles, miInvertSelectionFiles, miSelectHighlightedFile})
        command->setEnabled(Value);
    FEntryFilesObserver->SetAllowToggle(Value);
}

void TfrmEntryBrowser::GridSelectCell(int ARow)
{
    // During an update the rows and the result may not fit together yet, so moves are ignored;
    // DoSearch collapses the old row itself.
    if (!gr->HasRecords() || gr->IsUpdating())
        return;
    // By hand, leaving the expanded row collapses it and the new row stays closed; in auto-expand
    // mode the expansion moves along with the selection.
    if (!FAutoExpand) {
        if (FExpandedRow >= 0 && FExpandedRow != ARow)
            CollapseRow(FExpandedRow);
    } else if (IsValidGridRow(gr, gr->Row()) && IsValidGridRow(gr, ARow)) {
        // A move can arrive here both as a selected cell and as a scrolled record; the second time
        // the row is already expanded and nothing is left to do.
        if (FExpandedRow != ARow) {
            // While a cell is being selected, gr->Row() can still be the row being left, so its
            // height is reset before ExpandRow collapses the row it knows of.
            gr->SetRowHeights(gr->Row(), CollapsedRowHeight);
            ExpandRow(ARow);
        }
    }
}

void TfrmEntryBrowser::GridAfterScroll()
{
    // Record numbers start at 1 and rows at 0, so record 1 is row 0.
    if (gr->HasRecords())
        GridSelectCell(gr->Dataset()->RecNo() - 1);
    dsSearchDataChange();
}

void TfrmEntryBrowser::dsSearchDataChange()
{
    LoadCurrentEntryFiles();
    // Goes up the parents to the nearest one that is a picker host and tells only that one. A
    // browser without such a host tells nobody.
    for (QWidget* host = parentWidget(); host; host = host->parentWidget())
        if (auto* picker = dynamic_cast<IEntryPickerHost*>(host)) {
            picker->EntryPickerDataChanged();
            break;
        }
}

// Handles the keys of the list and sets Key to 0 for those it used. Enter with Ctrl opens the
// entry, with Shift edits it, and alone expands or collapses the row unless that happens by
// itself; Ctrl is asked first, so it wins when both are held.
void TfrmEntryBrowser::GridKeyDown(int& Key, TShiftState Shift)
{
    if (!gr->HasRecords())
        return;
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool ctrl = Shift.testFlag(TShiftStateFlag::ssCtrl);
    const bool shift = Shift.testFlag(TShiftStateFlag::ssShift);
    const bool alt = Shift.testFlag(TShiftStateFlag::ssAlt);
    if (enter) {
        if (ctrl)
            GridDoubleClick();
        else if (shift)
            miEditEntry->trigger();
        else if (!FAutoExpand) {
            if (gr->Row() == FExpandedRow)
                CollapseRow(gr->Row());
            else
                ExpandRow(gr->Row());
        }
        // Enter counts as used even when auto-expand leaves nothing to do, so it is not acted on a
        // second time elsewhere.
        Key = 0;
        return;
    }
    // The keys below only change marks, so a browser without marking leaves them to the grid.
    if (!FMarkingEnabled)
        return;
    const bool ctrlOnly = ctrl && !shift && !alt;
    // Space marks with Shift held as well, whereas the letters need Ctrl and nothing else.
    if (Key == Qt::Key_Space && !ctrl && !alt) {
        ToggleCurrentMark();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_A) {
        MarkAll();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_D) {
        UnmarkAll();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_I) {
        InvertMarks();
        Key = 0;
    }
}

// Handles a left click on the plus or minus box and a Ctrl click anywhere in a row. A Ctrl click
// on the box does both.
void TfrmEntryBrowser::GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y, bool& Handled)
{
    if (!gr->HasRecords() || Button != Qt::LeftButton)
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    // The click hit no row, for instance below the last one.
    if (row < 0)
        return;
    if (!FAutoExpand && GetPlusMinusRect(row).contains(X, Y)) {
        if (row == FExpandedRow)
            CollapseRow(row);
        else
            ExpandRow(row);
    }
    if (FMarkingEnabled && Shift.testFlag(TShiftStateFlag::ssCtrl))
        SetRowMarked(row, !IsRowMarked(row));
    // Handled keeps the value it came with, so this handler does not stop the grid's own treatment
    // of the click.
    Q_UNUSED(Handled);
}

void TfrmEntryBrowser::GridDoubleClick()
{
    if (gr->HasRecords() && FViewActionsEnabled)
        OpenCurrentEntry();
}

void TfrmEntryBrowser::OpenCurrentEntry()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->OpenEntry(code);
}

void TfrmEntryBrowser::MoveMarkedEntriesToCategory(int CategoryCode)
{
    if (dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->MoveEntriesToCategory(GetMarkedEntryCodes(), CategoryCode);
}

// ---- the entry-files panel
// ----------------------------------------------------------------------------------

void TfrmEntryBrowser::popEntryFilesPopup()
{
    miExtractSelected->setEnabled(FEntryFiles->SelectedCount() > 0);
}

void TfrmEntryBrowser::miOpenCurrentClick()
{
    if (FEntryFiles->GetCurrentItem())
        FEntryFiles->Open(FEntryFiles->ItemIndex());
}

void TfrmEntryBrowser::miExtractSelectedClick()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->ExtractSelectedFiles(code, *FEntryFiles);
}

// ---- the commands --------------------------------------------------------------------------------------

namespace {
// Null without the data module or while that has no manager, so the commands test it before they
// use it. A manager found here also means that dmMain is set.
TEntryManager* Manager()
{
    return dmMain ? dmMain->EntryManager() : nullptr;
}

// A success notice of an entry command, while "Notify when entries are changed" is on.
void Notify(const QString& Text)
{
    if (dmMain && dmMain->FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(Text, StringResources::SEntryCommandBalloonTitle());
}

void Box(const QString& Text, TMsgDlgType Type)
{
    UiServices().MessageDlg(Text, Type, TMsgDlgBtn::mbOK);
}

// Only Yes counts; closing the box in another way is a No.
bool Confirmed(const QString& Text)
{
    return UiServices().MessageDlg(Text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
           TMsgDlgBtn::mbYes;
}

// Runs Call; a failure it raises is shown with its own message and counts as false.
template <class Call> bool Reported(Call&& Body)
{
    // The clause for EAbort has to come first: behind the general one, a quiet cancel would be
    // shown as an error. The caller cannot tell a raised failure from a false answered by Body,
    // and goes on to its own message for both.
    try {
        return Body();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& Error) {
        Box(Error.Message(), TMsgDlgType::mtError);
        return false;
    }
}
} // namespace

// Prefers the window this browser stands in. In a dialog that is no main window, so the global one
// is taken, which may be null.
TfrmLorvaneMain* TfrmEntryBrowser::MainWindow() const
{
    auto* window = qobject_cast<TfrmLorvaneMain*>(this->window());
    return window ? window : frmLorvaneMain;
}

// Null without a main window, or when its layout is of another class; the callers then act as if
// no side browser showed.
TMainLayoutManager* TfrmEntryBrowser::MainLayout() const
{
    TfrmLorvaneMain* window = MainWindow();
    return window ? dynamic_cast<TMainLayoutManager*>(window->LayoutManager.get()) : nullptr;
}

int TfrmEntryBrowser::VisibleSideBrowser() const
{
    const TMainLayoutManager* layout = MainLayout();
    return layout ? layout->SideBrowser().VisibleBrowser : sbNone;
}

// -1 when there is no layout to ask.
int TfrmEntryBrowser::CurrentBookmarkSet() const
{
    const TMainLayoutManager* layout = MainLayout();
    return layout ? layout->SideBrowser().GetCurrentBookmarkSet() : -1;
}

// A browser in a dialog reaches the same layout through MainWindow but is not its entry browser;
// grBeginDrag uses this to let only the main list start drags.
bool TfrmEntryBrowser::IsMainEntryBrowser() const
{
    const TMainLayoutManager* layout = MainLayout();
    return layout && layout->EntryBrowser() == this;
}

// Searches with a cursor of its own, so the current record stays where it is. An entry that is not
// in the list has an empty title.
QString TfrmEntryBrowser::TitleOfEntry(int Code) const
{
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return {};
    TClientDataSet walk;
    walk.CloneCursor(*data, false);
    return walk.Locate(Col::Code, Code) ? walk.FieldByName(Col::Title)->AsString() : QString();
}

bool TfrmEntryBrowser::popEntriesPopup()
{
    // Without an entry there is nothing to offer, and the false keeps the menu closed.
    if (!gr->HasRecords())
        return false;
    const bool isProtected = gr->Dataset()->FieldByName(Col::PasswordProtected)->AsInteger() == 1;
    // One of the two password commands shows, depending on the entry. The items do not follow the
    // visibility of their actions, so they are set separately and also stay hidden while the view
    // actions are off.
    acEN_RemovePassword->setVisible(isProtected);
    acEN_AddPassword->setVisible(!isProtected);
    miRemovePassword->setVisible(FViewActionsEnabled && isProtected);
    miPasswordProtect->setVisible(FViewActionsEnabled && !isProtected);
    UpdateActionStates();
    const int visible = VisibleSideBrowser();
    // The caption names what the click will do to the highlighted row, and both the action and its
    // item get it, as items do not follow texts either.
    const QString select =
        IsRowMarked(gr->Row()) ? u"Unselect highlighted entry"_s : u"Select highlighted entry"_s;
    acEN_SelectThis->setText(select);
    miSelectHighlightedEntry->setText(select);
    // Relies on the order of the side browser constants: removing bookmarks is offered only for
    // those that come after sbBooks.
    miSeparatorBookmark2->setVisible(visible > sbBooks);
    miRemoveBookmarks->setVisible(visible > sbBooks);
    return true;
}

// ---- on the current entry

void TfrmEntryBrowser::acEN_ViewEntryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->ViewEntry(code);
}

void TfrmEntryBrowser::acEN_EditEntryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->EditEntry(code, false);
}

void TfrmEntryBrowser::acEN_ExploreEntryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->ExploreEntry(code);
}

void TfrmEntryBrowser::acEN_GoToCategoryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code == 0)
        return;
    // Code and category are read before the side browser changes, as choosing the category may
    // replace the list and with it the current record.
    const int category = GetCurrentEntryCategory();
    TMainLayoutManager* layout = MainLayout();
    if (!layout)
        return;
    // Shows the categories only when something else is showing, so a visible tree is not set up
    // again.
    if (layout->SideBrowser().VisibleBrowser != sbCategories)
        layout->ShowSideBrowser(sbCategories);
    // The form may be missing; then no category is selected, but the entry is still located.
    if (ISideBrowserForm* categories = layout->SideBrowser().Form(sbCategories))
        categories->SelectCode(category);
    // Finds the entry again in the list as it is now.
    LocateEntry(code);
}

void TfrmEntryBrowser::SetCurrentPasswordProtected(bool Value)
{
    // Only the row shown changes: the stored entry was saved by the command.
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return;
    // The change has to stand between Edit and Post; the repaint then shows or removes the key
    // picture.
    data->Edit();
    data->FieldByName(Col::PasswordProtected)->SetAsInteger(Value ? 1 : 0);
    data->Post();
    gr->InvalidateRow(gr->Row());
}

// Adds or removes the password through the manager and, on success, brings the row shown into line
// without a new search.
void TfrmEntryBrowser::ChangePassword(bool Protect)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    if (Protect ? Manager()->AddEntryPassword(code) : Manager()->RemoveEntryPassword(code)) {
        Notify(Protect ? StringResources::SPasswordAdded() : StringResources::SPasswordRemoved());
        // SetCurrentPasswordProtected changes whichever record is current, so the entry is made
        // current again first.
        LocateEntry(code);
        SetCurrentPasswordProtected(Protect);
    } else {
        Box(Protect ? StringResources::SPasswordNotAdded() : StringResources::SPasswordNotRemoved(),
            TMsgDlgType::mtError);
    }
}

void TfrmEntryBrowser::AddClipboardContents(quint8 PasteMode)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    // The stored entry has changed, so the last search is run again to show it as it is now.
    if (Manager()->AddClipboardToEntry(code, PasteMode))
        DoSearch();
    else
        Box(StringResources::SEntryNotSaved(), TMsgDlgType::mtWarning);
}

void TfrmEntryBrowser::miAddMonitoredFolderFilesClick()
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    TFolderFiles files;
    // dmMain needs no test of its own here: Manager() would have been null without it.
    files.ScanFolder(dmMain->MonitoredFolder());
    files.SelectAll();
    const QString title = gr->Dataset()->FieldByName(Col::Title)->AsString();
    QString question;
    // Up to ten files are listed by name in the question; from eleven on only their number is
    // given, which keeps the box small.
    if (files.SelectedCount() <= 10) {
        QString names;
        for (int i = 0; i < files.Count(); ++i)
            names += files.GetItem(i)->FName + u'\n';
        // The form of arg with several texts replaces all places in one pass, so a %2 inside a
        // file name is not taken for a place to fill.
        question = StringResources::SConfirmAddMonitoredFiles().arg(names, QString::number(code), title);
    } else {
        question =
            StringResources::SConfirmAddManyMonitoredFiles().arg(files.SelectedCount()).arg(code).arg(title);
    }
    if (Confirmed(question))
        Manager()->AddFolderFilesToEntry(files, code, false);
}

// ---- on the marked entries

bool TfrmEntryBrowser::RefuseOpenEntries(const QList<int>& Codes, const QString& Message) const
{
    // True tells the command to stop, and the user has been told why. Without a manager the answer
    // is false, so callers test the manager themselves.
    if (!Manager() || !Manager()->OpenEntries().AnyEntryOpen(Codes))
        return false;
    Box(Message, TMsgDlgType::mtInformation);
    return true;
}

void TfrmEntryBrowser::acEN_ExtractEntriesExecute()
{
    if (!Manager() || FMarks.isEmpty())
        return;
    if (Manager()->ExtractEntries(GetMarkedEntryCodes()))
        Notify(StringResources::SEntriesExtracted());
    else
        Box(StringResources::SEntriesNotExtracted(), TMsgDlgType::mtError);
}

void TfrmEntryBrowser::acEN_MergeEntriesExecute()
{
    if (!Manager())
        return;
    // The number of marks is not tested here; UpdateActionStates enables the action only from two
    // on.
    if (Manager()->MergeEntries(GetMarkedEntryCodes())) {
        ClearMarks();
        DoSearch();
    } else {
        Box(StringResources::SEntriesNotMerged(), TMsgDlgType::mtWarning);
    }
}

QString TfrmEntryBrowser::BuildMarkedEntriesText() const
{
    QString text;
    // The lines come in the order of marking. Each title is looked up with a new cursor, so this
    // suits short lists; the delete command calls it for at most 20 entries.
    for (int code : FMarks)
        text += StringResources::SMarkedEntryLine().arg(code).arg(TitleOfEntry(code)) + u'\n';
    return text;
}

void TfrmEntryBrowser::acEN_DeleteEntriesExecute()
{
    const QList<int> codes = GetMarkedEntryCodes();
    if (!Manager() || codes.isEmpty() ||
        RefuseOpenEntries(codes, StringResources::SEntriesOpenCloseBeforeDeleting()))
        return;
    // Twenty entries are still listed by code and title; from 21 on the question is a general one.
    const QString question =
        codes.size() <= 20 ? StringResources::SConfirmDeleteListedEntries().arg(BuildMarkedEntriesText())
                           : StringResources::SConfirmDeleteSelectedEntries();
    if (!Confirmed(question))
        return;
    // The marks are cleared only after the deletion succeeded. After a failure they stay, so the
    // command can be repeated with the same entries.
    if (Manager()->DeleteEntries(codes)) {
        ClearMarks();
        DoSearch();
        Notify(StringResources::SEntriesDeleted());
    } else {
        Box(StringResources::SEntriesNotDeleted(), TMsgDlgType::mtError);
    }
}

void TfrmEntryBrowser::miMoveToCategoryClick()
{
    int category = 0;
    if (GetMarkedCount() > 0 && SelectCategory(this, category))
        MoveMarkedEntriesToCategory(category);
}

void TfrmEntryBrowser::miMailClick()
{
    if (Manager() && !FMarks.isEmpty())
        Manager()->MailEntries(GetMarkedEntryCodes());
}

void TfrmEntryBrowser::miHTMLExportClick()
{
    const QList<int> codes = GetMarkedEntryCodes();
    // The export itself refuses entries open in an editor.
    if (!Manager() || codes.isEmpty())
        return;
    // The rows of the page come in the list's order.
    QList<THtmlExportEntry> rows;
    TClientDataSet walk;
    walk.CloneCursor(*gr->Dataset(), false);
    for (walk.First(); !walk.Eof(); walk.Next()) {
        // The rows follow the list, while codes keeps the order of marking; both hold the marked
        // entries.
        const int code = walk.FieldByName(Col::Code)->AsInteger();
        if (FMarkedSet.contains(code))
            rows.append({code, walk.FieldByName(Col::Title)->AsString(),
                         walk.FieldByName(Col::Comments)->AsString()});
    }
    THtmlExport(FConnection).Execute(this, codes, rows);
}

// ---- bookmarks

void TfrmEntryBrowser::AddToBookmarkSet(const QList<int>& Codes, int SetCode)
{
    if (Codes.isEmpty())
        return;
    // A failure that is raised shows its own message, and the warning below follows it.
    if (Reported([&] { return AddEntriesToBookmarkSet(FConnection, Codes, SetCode); }))
        Notify(StringResources::SBookmarksAdded());
    else
        Box(StringResources::SBookmarksNotAdded(), TMsgDlgType::mtWarning);
}

void TfrmEntryBrowser::miAddToDefaultBookmarksClick()
{
    // -1 stands for the default bookmark set.
    AddToBookmarkSet(GetMarkedEntryCodes(), -1);
}

void TfrmEntryBrowser::miAddToNewBookmarkSetClick()
{
    // Tested before the dialog, so that no set is created when there is nothing to put into it.
    if (FMarks.isEmpty())
        return;
    const int set = CreateBookmarkSetDialog();
    if (set != -1)
        AddToBookmarkSet(GetMarkedEntryCodes(), set);
}

void TfrmEntryBrowser::miAddToExistingBookmarkSetClick()
{
    int set = -1;
    // A dialog closed without a set answers -1, which the routine would take for the default set.
    if (!FMarks.isEmpty() && SelectBookmarkSetDialog(set) && set > 0)
        AddToBookmarkSet(GetMarkedEntryCodes(), set);
}

void TfrmEntryBrowser::miRemoveBookmarksClick()
{
    const QList<int> codes = GetMarkedEntryCodes();
    const int set = CurrentBookmarkSet();
    if (codes.isEmpty())
        return;
    if (Reported([&] { return RemoveEntriesFromBookmarkSet(FConnection, codes, set); })) {
        Notify(StringResources::SBookmarksRemoved());
        // The set is read again; entries no longer in the list lose their marks, and the others
        // keep theirs.
        RefreshKeepingSelection();
    } else {
        Box(StringResources::SBookmarksNotRemoved(), TMsgDlgType::mtWarning);
    }
}

// ---- drags from the grid

void TfrmEntryBrowser::grBeginDrag(Qt::MouseButton Button, int X, int Y)
{
    // Starts a drag only for the left button, from a row, and in the main window's list, whose
    // side browser can take the entries.
    if (Button != Qt::LeftButton || !gr->HasRecords() || !IsMainEntryBrowser())
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    if (row < 0)
        return;
    // What a drag can do depends on the side browser. Beside the categories only marked entries
    // are dragged; beside the bookmark sets an unmarked row can be dragged as well, to give it
    // another place in the set.
    switch (VisibleSideBrowser()) {
    case sbCategories:
        if (GetMarkedCount() > 0)
            StartEntryDrag();
        break;
    case sbBookmarkSets:
        StartEntryDrag();
        SetDropTargetRow(-1);
        break;
    default:
        break;
    }
}

void TfrmEntryBrowser::StartEntryDrag()
{
    // The marked entries, or the dragged row's entry while none is marked.
    QList<int> codes = GetMarkedEntryCodes();
    if (codes.isEmpty())
        codes.append(GetCurrentEntryCode());
    // setMimeData hands the data over to the drag, so it is not deleted here.
    auto* data = new QMimeData;
    // The codes travel as text with commas between them, such as 12,15.
    data->setData(EntryDragMimeType, IntListToCommaText(codes).toLatin1());
    QDrag drag(gr);
    drag.setMimeData(data);
    // A handler that is set runs the drag instead of exec.
    if (OnExecDrag)
        OnExecDrag(drag);
    else
        drag.exec(Qt::MoveAction);
    // exec returns only when the drag is over, so the clean-up can follow directly, whether
    // something was dropped or not.
    grEndDrag();
}

void TfrmEntryBrowser::grDragOver(QObject* Source, const QMimeData* Data, int X, int Y, bool& Accept)
{
    // Only a bookmark of this list, while the bookmark sets show; files from elsewhere go to the window.
    Accept = Source == gr && Data && Data->hasFormat(EntryDragMimeType) &&
             VisibleSideBrowser() == sbBookmarkSets && gr->HasRecords();
    if (!Accept)
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    // Between or below the rows the last target stays highlighted.
    if (row >= 0)
        SetDropTargetRow(row);
}

void TfrmEntryBrowser::grDragDrop(QObject* Source, const QMimeData* Data, int X, int Y)
{
    bool accept = true;
    // Applies the same conditions as while dragging, so a drop is taken only where the drag was
    // shown as accepted. It also highlights the target row, which grEndDrag clears afterwards.
    grDragOver(Source, Data, X, Y, accept);
    if (!accept)
        return;
    int col = -1, target = -1;
    gr->MouseToCell(X, Y, col, target);
    // The row to move is the grid's current one; the codes in the drag data are not looked at.
    const int source = gr->Row();
    if (target < 0 || target == source)
        return;
    const int set = CurrentBookmarkSet();
    bool moved = false;
    {
        // Held over the move and the refresh together, so the list does not show the steps between
        // them, and released before GoToRow, whose change of row has to be handled.
        BeginGridUpdate();
        const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
        // Both places are rows counted from 0: dragging the sixth row onto the third passes 5 and
        // 2.
        moved = Reported([&] { return MoveBookmark(FConnection, set, source, target); });
        if (moved)
            RefreshKeepingSelection();
    }
    // The moved bookmark now stands in the target row, so that row becomes the current one.
    if (moved)
        GoToRow(target);
}

// Removes the highlight of the drop target when a drag is over. It may be called when none is set,
// since SetDropTargetRow(-1) then returns at once.
void TfrmEntryBrowser::grEndDrag()
{
    // The category tree clears its own highlight when the drag leaves it or drops there.
    if (VisibleSideBrowser() == sbBookmarkSets || FDropTargetRow >= 0)
        SetDropTargetRow(-1);
}
