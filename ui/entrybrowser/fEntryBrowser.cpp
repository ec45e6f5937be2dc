/*
 * Builds the browser's widgets, runs its searches and keeps the grid, the files panel and the
 * record count in step with the result. The grid shows FSearchModule->cdsSearch directly, so the
 * current record of that set is the current entry, and the files panel is loaded from its code.
 * Every search and browse ends in DoSearch: given options are adopted into FSearchOptions, while a
 * call without options, as a refresh makes, repeats the adopted ones. The first search leaves most
 * files unread so that rows appear sooner, and TAfterPaint triggers the remaining reading. In key
 * handlers, setting the key to 0 means it was consumed.
 */
#include "fEntryBrowser.h"

#include "CtrlUtil.h"
#include "CustomDrawnSplitter.h"
#include "DBOwnerDrawnGrid.h"
#include "FancyComboBoxes.h"
#include "Gui.h"
#include "IUiServices.h"
#include "MruListControls.h"
#include "MruLists.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dSearch.h"
#include "uEntryBrowserColumns.h"
#include "uFileListGrids.h"
#include "uFormColours.h"
#include "uMainWindowInterfaces.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

// The entry browser in three parts: this one makes it and fills it (the search bar, the searches and
// browses, the result and the panels); fEntryBrowserRows.cpp holds the rows (marks, painting,
// expansion, the grid's keys and mouse, the files panel); fEntryBrowserCommands.cpp the menus and the
// commands (on the current and the marked entries, bookmarks, drags).

using namespace Qt::StringLiterals;

namespace {
// Runs Done once, after the first paint of the widget it watches has ended; goes with the widget.
class TAfterPaint final : public QObject
{
public:
    // The watched widget is the parent, so a widget destroyed before it ever paints takes this
    // object along and Done never runs. Constructing it does not start the watch: the caller still
    // has to install it as an event filter.
    TAfterPaint(QWidget* Widget, std::function<void()> Done) : QObject(Widget), FDone(std::move(Done)) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            // Taken off at the first paint event, so a second paint before the timer fires cannot
            // queue Done again.
            Watched->removeEventFilter(this);
            // A filter sees the event before the widget does, so nothing is painted yet here. The
            // zero timer puts Done behind the current event, and naming this object as its context
            // cancels the call if the object is deleted first.
            QTimer::singleShot(0, this, [this] {
                // Moved to a local so that the function outlives this object, should Done destroy
                // the watched widget and this filter with it.
                const std::function<void()> done = std::move(FDone);
                deleteLater();
                if (done)
                    done();
            });
        }
        // The paint event must go on to the widget; answering true would swallow it and leave the
        // widget unpainted.
        return false;
    }

private:
    std::function<void()> FDone;
};

namespace Col = EntryResultColumns;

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
    // FBar becomes the layout of this frame at once. The two groups have no owner until addLayout
    // hands them to FBar.
    explicit TSearchBar(QWidget* Parent)
        : QFrame(Parent), FBar(new QBoxLayout(QBoxLayout::LeftToRight, this)), FKeys(new QHBoxLayout),
          FMatch(new QHBoxLayout)
    {
        setObjectName(u"paSearch"_s);
        setFrameStyle(QFrame::NoFrame);
        FBar->setContentsMargins(6, 4, 6, 4);
        FBar->setSpacing(6);
        // The stretch gives spare width to the keys while the groups stand side by side.
        FBar->addLayout(FKeys, 1);
        FBar->addLayout(FMatch);
    }

    QHBoxLayout* Keys() const { return FKeys; }
    QHBoxLayout* Match() const { return FMatch; }

    // Once the groups are filled: the bar may get as narrow as the wider group.
    void GroupsFilled()
    {
        const QMargins margins = FBar->contentsMargins();
        // Without an explicit minimum the surrounding layout would take the least width of FBar,
        // which side by side is the sum of both groups, and the bar could never become narrow
        // enough to stack them. With groups of 300 and 200 pixels and side margins of 6, the
        // minimum is 6 + 300 + 6 = 312.
        setMinimumWidth(margins.left() +
                        std::max(FKeys->minimumSize().width(), FMatch->minimumSize().width()) +
                        margins.right());
    }

protected:
    void resizeEvent(QResizeEvent* Event) override
    {
        QFrame::resizeEvent(Event);
        const QMargins margins = FBar->contentsMargins();
        // For the same groups of 300 and 200 pixels with a spacing of 6, one line needs 6 + 300 +
        // 6 + 200 + 6 = 518: a bar 518 wide keeps one line, and one of 517 stacks the groups.
        const int oneLine = margins.left() + FKeys->minimumSize().width() + FBar->spacing() +
                            FMatch->minimumSize().width() + margins.right();
        const auto direction = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Acting only on a change also ends the chain of events: the new height brings another
        // resize at the same width, which finds the direction already right.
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

// Hands back the object with its own type, so that creating, naming and storing a component fit in
// one expression.
template <class T> T* Named(T* Object, const QString& Name)
{
    Object->setObjectName(Name);
    return Object;
}

} // namespace

// Members are initialised in the order of their declaration, so FConnection is bound before the
// search module is built on it. Host may be null.
TfrmEntryBrowser::TfrmEntryBrowser(TdmMain& Main, QWidget* Parent, IEntryBrowserHost* Host)
    : QWidget(Parent), FMain(Main), FConnection(Main.Connection()), FHost(Host),
      FSearchModule(std::make_unique<TdmSearch>(FConnection))
{
    setObjectName(u"frmEntryBrowser"_s);
    // Passed as a function, so the order is looked up in FMain when the module asks for it. The
    // user's code below is read just once, here.
    FSearchModule->SetEntriesSortOrder([this] { return int(FMain.FEntriesSortOrder); });
    FSearchModule->SetUserCode(FMain.User().Code());
    OnRefreshActionStates = [this] {
        if (FHost)
            FHost->RefreshWindowActionStates();
    };
    OnShowPreferences = [](const QString& Page) { UiServices().ShowPreferences(Page); };
    // Must come before the rest of the constructor, which uses gr, grEntryFiles and edSearch.
    CreateComponents();
    CreateMenus();

    FDropTargetRow = -1;
    FViewActionsEnabled = true;
    FMarkingEnabled = true;
    FMarkBitmap = LoadBitmapResource(u"BMP_LED_GREEN"_s);
    FKeyBitmap = LoadBitmapResource(u"BMP_KEY_RED_NORMAL"_s);
    FPlusBitmap = LoadBitmapResource(u"BMP_PLUS_CYAN"_s);
    FMinusBitmap = LoadBitmapResource(u"BMP_MINUS_CYAN"_s);
    FTextLeft = 100;
    FExpandedRow = -1;
    SetAutoExpand(FMain.FAutoExpandSearchEntries);
    FEntryFiles = std::make_unique<TEntryFiles>(FMain, &FSearchModule->cdsEntryFiles);
    if (TEntryManager* manager = FMain.EntryManager()) {
        // The lambda holds the plain pointer, so the manager has to live as long as files can be
        // opened from this panel.
        FEntryFiles->OnOpenFile = [manager](int Code, const QString& Name, quint8 Kind) {
            manager->OpenEntryFile(Code, Name, Kind);
        };
    }
    FEntryFilesObserver = &TEntryFilesGridObserver::Create(*grEntryFiles, *FEntryFiles);
    FEntryFilesObserver->SetAllowToggle(false);
    FEntryFilesObserver->SetOpenOnDoubleClick(FViewActionsEnabled);
    gr->SetDataset(&FSearchModule->cdsSearch);
    if (TMRUList* searches = FMain.RecentSearchesMRU())
        FSearchHistoryObserver = std::make_unique<TEditMRUListObserver>(edSearch, searches, false);
    // Installed on the application because a key press goes to whichever child has the focus;
    // eventFilter then picks out the presses meant for this browser.
    qApp->installEventFilter(this);
}

TfrmEntryBrowser::~TfrmEntryBrowser()
{
    // Done first, so that no application event reaches eventFilter while the members are being
    // torn down.
    qApp->removeEventFilter(this);
    FSearchHistoryObserver.reset();
    // The grids let go of the record sets before the search module goes.
    gr->SetDataset(nullptr);
    // Takes FEntryFilesObserver along and ends the use of cdsEntryFiles, which belongs to the
    // search module.
    FEntryFiles.reset();
}

// Stacks the search bar, the splitter with both grids and the button row from top to bottom; the
// splitter takes the spare height. The components are owned by their Qt parents, so the member
// pointers are never deleted by hand.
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
    // The order of the items counts: btnSearchClick stores the index as the operator, 0 for ALL
    // and 1 for ANY.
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
    // Keeps these controls together at the left when the group has a line of its own that is wider
    // than it needs.
    match->addStretch(1);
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
    gr->SetGridLineWidth(0);
    gr->SetScrollBars(TScrollStyle::ssVertical);
    gr->SetDefaultRowHeight(CollapsedRowHeight);
    // The rows are painted by GridDrawCell, through OnDrawCell below.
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
    splBrowseFiles->setStretchFactor(0, 1);
    splBrowseFiles->setChildrenCollapsible(false);
    splBrowseFiles->SetMinSize(70);
    splBrowseFiles->setSizes({300, 120});
    splBrowseFiles->SetControl(paEntryFiles);
    // The files panel starts hidden, which matches the buttons below: the down button visible, the
    // up button hidden. ShowEntryFiles and HideEntryFiles switch all three together.
    splBrowseFiles->SetControlVisible(false);
    form->addWidget(splBrowseFiles, 1);

    paBrowseButtons = NewPanel(u"paBrowseButtons"_s, this);
    auto* buttons = new QHBoxLayout(paBrowseButtons);
    buttons->setContentsMargins(6, 2, 6, 2);
    laRecordCount = Named(new QLabel(u"Entries found:"_s, paBrowseButtons), u"laRecordCount"_s);
    // There is no count to show before a search; DoSearch fills in the text and shows the label.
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
    btnBrowseUp->hide();
    buttons->addWidget(laRecordCount, 1);
    buttons->addWidget(btnBrowseDown);
    buttons->addWidget(btnBrowseUp);
    form->addWidget(paBrowseButtons);
    connect(btnBrowseDown, &TResSpeedBtn3State::OnClick, this, &TfrmEntryBrowser::ShowEntryFiles);
    connect(btnBrowseUp, &TResSpeedBtn3State::OnClick, this, &TfrmEntryBrowser::HideEntryFiles);

    // The handlers pass on only what the browser needs. The column is dropped because a row stands
    // for one entry as a whole.
    gr->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                            TGridDrawState State) { GridDrawCell(ARow, Canvas, Rect, State); };
    gr->OnSelectCell = [this](TObedientScrollingGrid*, int, int ARow, bool&) { GridSelectCell(ARow); };
    gr->AfterScroll = [this](TClientDataSet*) { GridAfterScroll(); };
    // With no records GetCurrentEntryCode answers 0, so the panel is loaded for code 0 and does
    // not stay on the former entry.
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
// ---- show, keys -----------------------------------------------------------------------------------------

void TfrmEntryBrowser::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Qt sends a show event each time the widget appears again. The flag limits FormShow to the
    // first one, so hiding and showing the browser keeps the options of its last search.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmEntryBrowser::FormShow()
{
    // Gives a DoSearch without options something to run before any search has been adopted.
    FSearchOptions = FMain.SearchOptions();
    UpdateActionChecks();
    // The main window's browser is coloured with the window; a browser in a dialog (the entry picker)
    // takes the colours itself, so its grid is not white below its rows.
    ApplyColourScheme();
}

bool TfrmEntryBrowser::eventFilter(QObject* Watched, QEvent* Event)
{
    // This filter sees the events of the whole application, so the cheap type test comes first.
    // The widget test makes the cast below valid.
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(Watched);
        // A window that previews keys hands them on itself, after its own (EmbeddedKeyDown).
        if ((receiver == this || isAncestorOf(receiver)) && !qobject_cast<const TFrmPersistent*>(window())) {
            const auto* press = static_cast<const QKeyEvent*>(Event);
            // A copy, because EmbeddedKeyDown reports a consumed key by setting it to 0. Esc in
            // the search box comes back as 0, the filter answers true, and the edit never receives
            // the press.
            int key = press->key();
            EmbeddedKeyDown(key, press->modifiers(), receiver);
            if (key == 0)
                return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TfrmEntryBrowser::EmbeddedKeyDown(int& Key, Qt::KeyboardModifiers Shift, QWidget* Receiver)
{
    // Only the search box claims Esc; from any other control it stays unconsumed and free for the
    // surrounding window.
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
    const QString text = edSearch->text();
    // Keys made of blanks alone count as no keys, both for the question and for the recent
    // searches.
    if (text.trimmed().isEmpty()) {
        const int count = FConnection.CountEntries(QString());
        // A count of exactly 1000 runs without asking, 1001 asks. Any answer but Yes leaves before
        // options, marks or history have changed.
        if (count > LargeResultQuestionLimit &&
            UiServices().MessageDlg(
                StringResources::SSearchWithoutKeysFetchesAll().arg(count), TMsgDlgType::mtConfirmation,
                TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes)
            return;
    }
    TVeltraneSearchOptions options = FMain.SearchOptions();
    options.FKeys = text;
    // A combo box without a selection has index -1, which would turn into 255 as a quint8; the
    // lower bound makes it 0.
    options.FKeysOperator = quint8(std::max(0, coSearchOperator->currentIndex()));
    if (!text.trimmed().isEmpty() && FMain.RecentSearchesMRU())
        FMain.RecentSearchesMRU()->Add(text);
    // Keys the search refuses are not adopted: its warning shows once and the former search stays.
    const TSearchOutcome outcome = DoSearch(&options, [this, &options] {
        // Called by DoSearch once the options are taken and before it goes through the marks. The
        // application's options and the old marks therefore survive refused keys.
        FMain.SearchOptions() = options;
        ClearMarks();
    });
    if (outcome == TSearchOutcome::KeysRejected)
        return;
    // The focus moves only when there are rows to move in. An unset IsOpenEntriesWindowShowing
    // counts as not showing.
    if (GetResultCount() > 0 && !(IsOpenEntriesWindowShowing && IsOpenEntriesWindowShowing()))
        FocusControlIfPossible(gr);
    // Does nothing for an empty result.
    GoToRow(0);
}

TSearchOutcome TfrmEntryBrowser::DoSearch(const TVeltraneSearchOptions* Options,
                                          const std::function<void()>& Adopted)
{
    // Held until the method ends, so the cursor is restored on every way out, exceptions included.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(Qt::WaitCursor);
    const TVeltraneSearchOptions options = Options ? *Options : FSearchOptions;
    // A repeated search has no Options, so it neither changes FSearchOptions nor runs Adopted.
    // Otherwise FSearchOptions is set first, and the callback already finds the new options in
    // LastSearchOptions.
    const auto adopt = [&] {
        if (!Options)
            return;
        FSearchOptions = *Options;
        if (Adopted)
            Adopted();
    };
    BeginGridUpdate();
    // Ends the update on a thrown exception too. RefreshKeepingSelection puts its own pair around
    // this one, so the updates nest and each begin needs its end.
    const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
    // The first result shows before the files of its entries are read: those of the entries shown are
    // read as they are asked for, the rest once the grid has painted.
    const bool filesLater = !FSearched;
    // Set before the search runs, so a first search that fails still counts as the first and the
    // next one reads its files with the result.
    FSearched = true;
    TSearchOutcome outcome{};
    try {
        outcome = FSearchModule->RunSearch(options, FMain.Categories(),
                                           filesLater ? TFileReading::OnDemand : TFileReading::WithResult);
    } catch (...) {
        // A search that fails outright did not refuse its keys.
        adopt();
        // The caller gets the exception and the steps below are skipped: label, marks and files
        // panel are not brought up to date, but the grid update is still ended.
        throw;
    }
    if (outcome != TSearchOutcome::KeysRejected)
        adopt();
    if (FSearchModule->FilesPending())
        ReadAllFilesAfterPaint();
    // Comes after adoption, which may have cleared the marks, and before the action states are
    // refreshed, so the window is told about the final marks.
    KeepMarksInResult();
    const int count = GetResultCount();
    // A result of 12 shows the number 12, an empty one the word No.
    laRecordCount->setText(
        StringResources::SEntriesFound().arg(count > 0 ? QString::number(count) : u"No"_s));
    laRecordCount->show();
    // The expanded row of the former result means nothing in this one.
    if (FExpandedRow >= 0)
        CollapseRow(FExpandedRow);
    // The current record now belongs to the new result, so the files panel has to follow it.
    LoadCurrentEntryFiles();
    StretchSingleColumn(gr);
    StretchSingleColumn(grEntryFiles);
    RefreshActionStates();
    return outcome;
}

void TfrmEntryBrowser::BrowseCategory(int Code)
{
    // Works on a copy: the other settings are kept and only keys and categories are replaced. The
    // application's options stay as they were for the next key search, while FSearchOptions takes
    // the browse, so a refresh repeats it. Category 12 becomes the list text "12".
    TVeltraneSearchOptions options = FMain.SearchOptions();
    options.FKeys.clear();
    options.FSearchAllCategories = false;
    options.FIncludeSubcategories = false;
    options.SetCategoryListText(QString::number(Code));
    HideSearchBar();
    // Cleared up front, unlike in btnSearchClick, because a browse has no typed keys that could be
    // refused.
    ClearMarks();
    DoSearch(&options);
}

void TfrmEntryBrowser::BrowseBookmarkSet(int Code)
{
    // Built from the set's code alone; the application's search options play no part.
    const TVeltraneSearchOptions options = TdmSearch::BookmarkSetBrowse(Code);
    HideSearchBar();
    ClearMarks();
    DoSearch(&options);
}

void TfrmEntryBrowser::RefreshKeepingSelection()
{
    try {
        // Marks, current entry and top row are noted before the search replaces the records. The
        // first two are kept as codes, since an entry may land on another row; the top is kept as
        // a row number.
        const QList<int> marks = GetMarkedEntryCodes();
        const int current = GetCurrentEntryCode();
        const int top = gr->TopRow();
        {
            // Spans the search and the marking, so the grid is not released between them. The
            // block closes before the current entry and the top row are set.
            BeginGridUpdate();
            const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
            DoSearch();
            RestoreMarks(marks);
        }
        // An entry that has left the result sends the browser to the first record.
        LocateEntry(current);
        // The result may have shrunk: a former top row 60 does not exist among 40 rows, and the
        // scroll position is then left alone.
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
    // A missing or closed record set counts as empty, so callers need no test of their own.
    return data && data->Active() ? data->RecordCount() : 0;
}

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

int TfrmEntryBrowser::CodeOfRow(int Row) const
{
    // The clone has its own position, so any row can be read without moving the grid's current
    // record and, with it, the highlighted entry.
    TClientDataSet* clone = gr->CloneDataset();
    if (!gr->HasRecords() || !clone || Row < 0 || Row >= clone->RecordCount())
        return 0;
    // Grid rows count from 0 and records from 1: row 0 is record 1.
    clone->SetRecNo(Row + 1);
    return clone->FieldByName(Col::Code)->AsInteger();
}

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
    // Row 4 needs at least 5 records; a row outside the result leaves the position unchanged.
    if (Row >= 0 && GetResultCount() >= Row + 1)
        gr->Dataset()->SetRecNo(Row + 1);
}

void TfrmEntryBrowser::ReadAllFilesAfterPaint()
{
    // Once, after the grid's first paint has ended; a later result may have read its files already.
    auto* painted = new TAfterPaint(gr->viewport(), [browser = QPointer<TfrmEntryBrowser>(this)] {
        // The pointer is null once the browser is gone, so a late call ends here.
        if (!browser || !browser->FSearchModule->FilesPending())
            return;
        browser->FSearchModule->ReadAllFiles();
        // Loads the panel again from the now complete set of files.
        browser->LoadCurrentEntryFiles();
    });
    // A scrolling widget paints its content in the viewport, so that is where the awaited paint
    // event arrives.
    gr->viewport()->installEventFilter(painted);
}

void TfrmEntryBrowser::LoadCurrentEntryFiles()
{
    // The order matters: while files are read on demand, those of the current entry must be in the
    // record set before the panel loads them.
    FSearchModule->ReadFilesOf(GetCurrentEntryCode());
    FEntryFilesObserver->LoadEntry(GetCurrentEntryCode());
}

void TfrmEntryBrowser::RefreshActionStates()
{
    if (OnRefreshActionStates)
        OnRefreshActionStates();
}

void TfrmEntryBrowser::BeginGridUpdate()
{
    // Must be matched by EndGridUpdate on every path; the callers here use a scope guard for that.
    gr->BeginUpdate();
}

void TfrmEntryBrowser::EndGridUpdate()
{
    gr->EndUpdate();
}
// ---- panels -------------------------------------------------------------------------------------------

void TfrmEntryBrowser::ShowSearchBar()
{
    // Shown first, because a hidden widget cannot take the focus.
    paSearch->show();
    FocusControlIfPossible(edSearch);
}

void TfrmEntryBrowser::HideSearchBar()
{
    paSearch->hide();
}

void TfrmEntryBrowser::ShowEntryFiles()
{
    splBrowseFiles->SetControlVisible(true);
    btnBrowseUp->show();
    btnBrowseDown->hide();
    // The column is fitted once more because the panel's width may have changed while it was
    // hidden.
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
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    coSearchOperator->SetStartColorHi(colours.FColourHighlightStart);
    coSearchOperator->SetEndColorHi(colours.FColourHighlightEnd);
    gr->SetColor(colours.FColourGridBackground);
    gr->SetColorHighStart(colours.FColourHighlightStart);
    gr->SetColorHighEnd(colours.FColourHighlightEnd);
    // The rows are painted by the browser's own handlers, so both grids are told to repaint in the
    // new colours.
    gr->InvalidateGrid();
    grEntryFiles->InvalidateGrid();
    ApplyColourSchemeToForm(this);
}
// ---- the window around the browser -------------------------------------------------------------------

int TfrmEntryBrowser::VisibleSideBrowser() const
{
    return FHost ? FHost->VisibleSideBrowser() : sbNone;
}

int TfrmEntryBrowser::CurrentBookmarkSet() const
{
    return FHost ? FHost->CurrentBookmarkSet() : -1;
}

bool TfrmEntryBrowser::IsMainEntryBrowser() const
{
    // Compares identity: a browser that has a host but is not its main one answers false.
    return FHost && FHost->MainEntryBrowser() == this;
}
