// The main window's layout over a real database and settings store: the side panel, its splitter and
// width, the last category browsed with its entry, search mode and a minimised start, kept from one
// window to the next.

#include "MainLayoutWorld.h"

#include "CustomDrawnSplitter.h"
#include "DBOwnerDrawnGrid.h"
#include "fCategories.h"

#include "DropDownPanel.h"
#include "ResBtBtn.h"
#include "dataset/ClientDataSet.h"
#include "fBookmarkSetBrowser.h"
#include "fTaskAssistant.h"
#include "uToolbarAssistant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>

using namespace Qt::StringLiterals;

namespace {
// The five numbers a closing window leaves under the Layout key, gathered so that a test can
// compare a whole layout in one EXPECT_EQ through the defaulted equality.
struct TStoredLayout
{
    // The order matters, because the tests fill this by position: {2, 300, 1, 1, 2} is state 2,
    // width 300, browser 1, category 1, entry 2. State is 2 for a normal panel, 1 for a minimised
    // one and 0 in search mode.
    int State, Width, Visible, LastCategory, LastCategoryEntry;
    friend bool operator==(const TStoredLayout&, const TStoredLayout&) = default;
};

// Adds access to the stored layout to the world's window. Tests write settings with Store, open a
// window with Shown and read back what it left with ClosedAndStored.
class MainLayoutTest : public MainLayoutWorld
{
protected:
    // Closes the window, which saves the layout, and reads what was stored.
    TStoredLayout ClosedAndStored()
    {
        // Has to come before the read, since the values are written while the window closes.
        // References and pointers into the window or its layout manager are dead after this.
        Window.reset();
        TStoredLayout stored{};
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserThisComputer();
            SettingsManager->OpenKey(u"Layout"_s);
            // The fallback of -99 differs from the values the tests expect, so a value that was
            // not written cannot pass for a stored -1 or 0.
            const auto read = [](const QString& Name) {
                return SettingsManager->ReadInteger(Name, -99, u"*"_s);
            };
            stored = {read(u"Browser state"_s), read(u"Browser width"_s), read(u"Visible browser"_s),
                      read(u"Last category browsed"_s), read(u"Last category current entry"_s)};
        });
        return stored;
    }
    // Call this while no window is open: Shown loads the layout, so the value must be there first,
    // and a window closed later saves its own layout over it.
    void Store(const QString& Name, int Value)
    {
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserThisComputer();
            SettingsManager->OpenKey(u"Layout"_s);
            SettingsManager->WriteInteger(Name, Value, u"*"_s);
        });
    }
    // Looks the splitter up in the current window on each call, so it follows a new window but
    // must not be used between a reset and the next Shown.
    TCustomDrawnSplitter& Splitter() const { return *Window->splitterVertical; }
};
} // namespace

TEST_F(MainLayoutTest, AFirstStartShowsTheCategoryBrowserNormalAtItsDesignedWidth)
{
    TMainLayoutManager& layout = Shown();
    EXPECT_EQ(layout.SideBrowser().VisibleBrowser, sbCategories);
    EXPECT_TRUE(Window->paLeft->isVisible());
    EXPECT_FALSE(Splitter().Minimized());
    EXPECT_EQ(layout.LeftWidth(), TGenericBrowser::DesignedWidth);
    EXPECT_TRUE(layout.EntryBrowser()->isVisible());
    EXPECT_EQ(layout.EntryBrowser()->parentWidget(), Window->paBrowse);
    // Nothing was browsed, so the category is stored as -1 and the entry as 0. The width 249 is
    // the designed width checked above, and 1 is the category browser.
    EXPECT_EQ(ClosedAndStored(), (TStoredLayout{2, 249, 1, -1, 0}));
}

TEST_F(MainLayoutTest, AtItsFirstSizeTheListBesideTheSideBrowserAndTheTaskPaneShowsWholeRows)
{
    TMainLayoutManager& layout = Shown();
    const QFont font = Window->font();
    // A laptop's screen holds the first size; the list then shows every part of its expanded row.
    const QSize first = TfrmLorvaneMain::FirstSize(QRect(0, 0, 1280, 800), font);
    EXPECT_LE(first.width(), 1280);
    EXPECT_LE(first.height(), 800);
    // Shown opened the window 900 by 600. The events are processed after the resize so that the
    // panes have their new geometry before the list's viewport is measured.
    Window->resize(first);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Window->paLeft->isVisible());
    ASSERT_TRUE(Window->paTaskAssistant->isVisible());
    const TDBOwnerDrawnGrid& rows = *layout.EntryBrowser()->gr;
    EXPECT_EQ(rows.font(), font);
    EXPECT_GE(rows.viewport()->width(), TfrmEntryBrowser::WholeRowWidth(font));
    // Never larger than the screen's free area, never smaller than the window's minimum.
    const struct
    {
        QRect Available;
        QSize Size;
    } screens[] = {{QRect(0, 0, 800, 600), QSize(800, 600)},
                   {QRect(0, 0, 640, 480), QSize(700, 520)},
                   {QRect(0, 30, 1920, 1050), first}};
    // A screen of 800 by 600 is filled exactly. On 640 by 480 the minimum of 700 by 520 wins
    // although it exceeds the screen. On 1920 by 1050 the result equals that of the laptop, so
    // spare room does not enlarge the window.
    for (const auto& screen : screens)
        EXPECT_EQ(TfrmLorvaneMain::FirstSize(screen.Available, font), screen.Size)
            << screen.Available.width();
}

TEST_F(MainLayoutTest, TheWidthTheCategoryAndItsEntryComeBackAtTheNextStart)
{
    {
        // The inner scope ends the life of this reference together with the window it belongs to,
        // which ClosedAndStored destroys.
        TMainLayoutManager& layout = Shown();
        // Selecting the code makes the side browser ask its host to browse category 1, which fills
        // the list. LocateEntry needs that list to find entry 2.
        layout.SideBrowser().Form(sbCategories)->SelectCode(1);
        layout.EntryBrowser()->LocateEntry(2);
        layout.SetLeftWidth(300);
        layout.SplitterMoved();
        EXPECT_EQ(ClosedAndStored(), (TStoredLayout{2, 300, 1, 1, 2}));
    }
    TMainLayoutManager& layout = Shown();
    EXPECT_EQ(layout.LeftWidth(), 300);
    // The new side browser starts with code -1, so a 1 here shows that loading the layout selected
    // the stored category in it. The three results are the entries SetUp put into that category.
    EXPECT_EQ(layout.SideBrowser().Form(sbCategories)->CurrentCode(), 1);
    EXPECT_EQ(layout.EntryBrowser()->GetResultCount(), 3);
    EXPECT_EQ(layout.EntryBrowser()->GetCurrentEntryCode(), 2);
}

TEST_F(MainLayoutTest, SearchModeHidesTheSidePanelAndIsWhereTheNextStartOpens)
{
    Shown().EnterSearchMode();
    EXPECT_FALSE(Window->paLeft->isVisible());
    EXPECT_TRUE(Window->LayoutManager != nullptr);
    const TStoredLayout stored = ClosedAndStored();
    EXPECT_EQ(stored.State, 0);
    EXPECT_EQ(stored.Visible, 0);

    // A stored browser outside 1..3 is search mode too.
    for (const int visible : {0, 4, -1}) {
        // The previous window is already closed here, in the first round by ClosedAndStored and
        // later by the reset at the end of the loop.
        Store(u"Visible browser"_s, visible);
        TMainLayoutManager& layout = Shown();
        EXPECT_EQ(layout.SideBrowser().VisibleBrowser, sbNone) << visible;
        EXPECT_FALSE(Window->paLeft->isVisible()) << visible;
        // A start in search mode must still be able to bring the side panel back.
        layout.ShowSideBrowser(sbCategories);
        EXPECT_TRUE(Window->paLeft->isVisible()) << visible;
        // Closing with the category browser shown saves 1 as the visible browser, so it has to
        // happen before the next round stores its own value.
        Window.reset();
    }
}

TEST_F(MainLayoutTest, AMinimisedStartLeavesTheBrowserDisabledUntilTheButtonRestoresTheStoredWidth)
{
    Store(u"Browser state"_s, 1);
    // The stored width is the one to restore to, not the width on screen: with state 1 the panel
    // opens 1 pixel wide and 320 waits for the button.
    Store(u"Browser width"_s, 320);
    TMainLayoutManager& layout = Shown();
    QWidget* form = layout.SideBrowser().Form(sbCategories)->Widget();
    EXPECT_TRUE(Splitter().Minimized());
    EXPECT_EQ(layout.LeftWidth(), 1);
    EXPECT_FALSE(form->isEnabled());

    Splitter().ToggleMinimized();
    EXPECT_FALSE(Splitter().Minimized());
    EXPECT_EQ(layout.LeftWidth(), 320);
    EXPECT_TRUE(form->isEnabled());

    // Minimised again before closing, to show that the save keeps 320 and not the collapsed width
    // of 1.
    Splitter().ToggleMinimized();
    const TStoredLayout stored = ClosedAndStored();
    EXPECT_EQ(stored.State, 1);
    EXPECT_EQ(stored.Width, 320);
}

TEST_F(MainLayoutTest, TheSplitterHintsNameTheBrowserShownAndWhatTheButtonWillDo)
{
    TMainLayoutManager& layout = Shown();
    // Calls the splitter's hint handlers directly, without a mouse. Each handler writes its text
    // into the string passed by reference.
    const auto hints = [&] {
        QString bar, button;
        Splitter().OnGetSplitterHint(nullptr, bar);
        Splitter().OnGetButtonHint(nullptr, button);
        return QStringList{bar, button};
    };
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Category Browser"_s, u"Click to minimize Category Browser"_s}));
    // Minimising changes the button's verb from minimize to restore, while the bar's hint stays
    // the same.
    Splitter().ToggleMinimized();
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Category Browser"_s, u"Click to restore Category Browser"_s}));
    // Showing another browser also restores a minimised panel, so the button offers to minimize
    // again.
    layout.ShowSideBrowser(sbBookmarkSets);
    EXPECT_FALSE(Splitter().Minimized());
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Bookmark Browser"_s, u"Click to minimize Bookmark Browser"_s}));
    layout.EnterSearchMode();
    EXPECT_EQ(hints(), (QStringList{QString(), QString()}));
}

namespace {
// One state of the window and the commands it leaves enabled.
struct TStateCase
{
    // Used as the trace text, so that a failure names its row.
    const char* Name;
    int Browser;          // the side browser shown
    bool Listed;          // its category or set listed (three entries)
    int Marks;            // entries marked
    bool FolderFile;      // the monitored folder holds a file
    // Three adjacent literals joined by the compiler: 3 menu items, 7 toolbar buttons and 8
    // labels, 18 characters in all. With one mark the toolbar part is 0100001, delete without
    // merge; with two marks it is 1100001, as merging needs a second entry.
    const char* Expected; // 1 enabled, 0 disabled, over StateColumns in order
};

// Menu items, toolbar buttons and task labels whose rules differ.
const QStringList StateColumns = {
    u"miBrowseByCategory"_s,
    u"miBrowseByBookmarkSet"_s,
    u"miSort"_s,
    u"btn_SelectedMerge"_s,
    u"btn_SelectedDelete"_s,
    u"btn_BookmarkRemove"_s,
    u"btn_AddMonitoredFolderToEntry"_s,
    u"btn_NewEntryFromMonitoredFolder"_s,
    u"btn_BrowseCategories"_s,
    u"btn_SortByTitle"_s,
    u"laCurrentEntryView"_s,
    u"laCurrentEntryGoToCategory"_s,
    u"laMonitoredCurrentEntry"_s,
    u"laSelectAll"_s,
    u"laSelectNone"_s,
    u"laCategoriesExpand"_s,
    u"laBookmarksRemove"_s,
    u"laBrowseBookmarks"_s,
};
} // namespace

TEST_F(MainLayoutTest, RefreshActionStatesSetsMenuItemsToolbarButtonsAndTaskLabelsAlike)
{
    // Puts all three entries into bookmark set 1, so that the bookmark row has enough lines to
    // mark two.
    Gateway.GetConnection().Execute(
        u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (1, 1, 1), (1, 2, 2), (1, 3, 3)"_s);
    // clang-format off
    const TStateCase cases[] = {
        //                                            menu   toolbar    labels
        {"categories, nothing listed",  1, false, 0, false, "011" "0000001" "00000101"},
        {"a category listed",           1, true,  0, false, "011" "0000001" "10010101"},
        {"one mark",                    1, true,  1, false, "011" "0100001" "10011101"},
        {"two marks",                   1, true,  2, false, "011" "1100001" "10011101"},
        {"folder data, listed",         1, true,  0, true,  "011" "0001101" "10110101"},
        {"folder data, nothing listed", 1, false, 0, true,  "011" "0000101" "00000101"},
        {"bookmark sets, two marks",    3, true,  2, false, "100" "1110010" "11011010"},
        {"search mode",                 0, false, 0, false, "111" "0000011" "00000001"},
    };
    // clang-format on
    for (const TStateCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Each row starts with nothing browsed, whatever the last window left.
        Store(u"Last category browsed"_s, -1);
        // The row with folder data and nothing listed follows one that closed with category 1
        // browsed; without these resets that category would be listed again.
        Store(u"Last bookmark set browsed"_s, -1);
        TMainLayoutManager& layout = Shown();
        // Removes the note.txt an earlier row may have left, which would otherwise enable the
        // monitored folder commands in a row that expects them disabled.
        const QFileInfoList old = QDir(dmMain->MonitoredFolder()).entryInfoList(QDir::Files);
        for (const QFileInfo& file : old)
            QFile::remove(file.absoluteFilePath());
        if (row.FolderFile) {
            // The name is appended directly, so this relies on the folder path ending in a
            // separator.
            QFile file(dmMain->MonitoredFolder() + u"note.txt"_s);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("text");
        }
        // Every button on the toolbar, so that each has its widget.
        QList<TToolbarButtonChoice> all = layout.Toolbar().Buttons();
        for (TToolbarButtonChoice& button : all)
            button.Visible = true;
        layout.Toolbar().SetButtons(all);
        if (row.Browser == 0)
            layout.EnterSearchMode();
        else
            layout.ShowSideBrowser(row.Browser);
        if (row.Listed)
            layout.SideBrowser().Form(row.Browser)->SelectCode(1);
        for (int i = 0; i < row.Marks; ++i)
            layout.EntryBrowser()->SetRowMarked(i, true);
        // Comes last, because the file, the browser, the listing and the marks set up above decide
        // which commands are enabled.
        layout.RefreshActionStates();

        QString actual;
        for (const QString& name : StateColumns) {
            // A label that no panel holds stays false and so reads as 0. The prefix of the name
            // decides where the state is looked up.
            bool enabled = false;
            if (name.startsWith(u"mi"_s))
                enabled = Item(name)->isEnabled();
            else if (name.startsWith(u"btn_"_s))
                enabled = layout.Toolbar().ButtonWidget(name)->isEnabled();
            else
                for (TDropDownPanelWLabels* panel : layout.TaskPane().TaskPane()->Panels())
                    if (const int index = panel->Lines().IndexOfName(name); index >= 0)
                        enabled = panel->LabelEnabled(index);
            actual += enabled ? u'1' : u'0';
        }
        EXPECT_EQ(actual.toStdString(), QString::fromLatin1(row.Expected).toStdString());
        // Closing saves this row's layout, so it must precede the Store calls of the next row.
        Window.reset();
    }
}

TEST_F(MainLayoutTest, TheBookmarkSetBrowserIsPlacedDetachedAndReloadsKeepingItsEntry)
{
    Gateway.GetConnection().Execute(
        u"INSERT INTO Bookmarks (BookmarkSet, Entry, Ordering) VALUES (1, 1, 1), (1, 2, 2), (1, 3, 3)"_s);
    TMainLayoutManager& layout = Shown();
    // Nothing to reload, lock or rebuild while those browsers are not open.
    TClientDataSet sets;
    layout.SideBrowser().ReloadBookmarkSets(sets);
    // All three calls expected below come from this line: the dataset is detached, the last set is
    // selected (-1, none) and the dataset is attached again. The reload before it and the lock,
    // rebuild and unlock after it record nothing, since their browser is not the one shown.
    layout.ShowSideBrowser(sbBookmarkSets);
    layout.SideBrowser().LockCategorySelection();
    layout.SideBrowser().RebuildCategoryTree();
    layout.SideBrowser().UnlockCategorySelection();
    EXPECT_EQ(SideCalls, (QStringList{u"detach"_s, u"select -1"_s, u"attach"_s}));

    SideCalls.clear();
    layout.SideBrowser().Form(sbBookmarkSets)->SelectCode(1);
    layout.EntryBrowser()->LocateEntry(2);
    // The test browser answers a reload by browsing its set again from the first entry, so finding
    // entry 2 current afterwards shows that the host put it back.
    layout.SideBrowser().ReloadBookmarkSets(sets);
    EXPECT_EQ(SideCalls, (QStringList{u"select 1"_s, u"reload"_s}));
    EXPECT_EQ(layout.EntryBrowser()->GetCurrentEntryCode(), 2);
    EXPECT_EQ(layout.SideBrowser().GetCurrentBookmarkSet(), 1);

    SideCalls.clear();
    layout.ShowSideBrowser(sbCategories);
    layout.SideBrowser().LockCategorySelection();
    layout.SideBrowser().RebuildCategoryTree();
    layout.SideBrowser().UnlockCategorySelection();
    EXPECT_EQ(SideCalls, (QStringList{u"lock"_s, u"rebuild"_s, u"unlock"_s}));
}

TEST_F(MainLayoutTest, TheProgramsBookmarkSetBrowserReloadsTheSetsTheManagerSaved)
{
    // Must be set before Shown, which reads it while building the layout's parts.
    BookmarkSetBrowser = [this](QWidget* Parent, TGenericBrowser& Host) {
        return CreateBookmarkSetSideBrowser(Parent, Host, *Main);
    };
    TMainLayoutManager& layout = Shown();
    layout.ShowSideBrowser(sbBookmarkSets);
    auto* shown = qobject_cast<TfrmBookmarkSetBrowser*>(layout.SideBrowser().Form(sbBookmarkSets)->Widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDataset().RecordCount(), 1);

    Gateway.GetConnection().Execute(
        u"INSERT INTO BookmarkSets (Code, GUID, Name, Description) VALUES (2000, 'G', 'Travel', '')"_s);
    // Created after the insert, so its own dataset reads both sets. It plays the manager's saved
    // data, while the browser on screen still holds one set until the reload.
    TfrmBookmarkSetBrowser saved(*Main);
    ASSERT_EQ(saved.GetDataset().RecordCount(), 2);
    layout.SideBrowser().ReloadBookmarkSets(saved.GetDataset());
    EXPECT_EQ(shown->GetDataset().RecordCount(), 2);
    EXPECT_EQ(layout.SideBrowser().GetCurrentBookmarkSet(), 1);
}

TEST_F(MainLayoutTest, TheCategoryManagerRebuildsTheLockedTreeOfTheSameBrowserAndTheListKeepsItsMarks)
{
    TMainLayoutManager& layout = Shown();
    layout.SideBrowser().Form(sbCategories)->SelectCode(1);
    TfrmEntryBrowser& entries = *layout.EntryBrowser();
    entries.LocateEntry(2);
    entries.SetRowMarked(0, true);
    entries.SetRowMarked(2, true);
    const QList<int> marked = entries.GetMarkedEntryCodes();
    // Guards the later comparisons, which two empty lists would also satisfy.
    ASSERT_EQ(marked.size(), 2);
    // A QPointer becomes null when its widget is destroyed, so a browser that was replaced cannot
    // be mistaken for the same one.
    const QPointer<QWidget> before = layout.SideBrowser().Form(sbCategories)->Widget();
    SideCalls.clear();
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "cancelled");
        // Queued before the trigger, because the dialog has to be answered while the trigger is
        // still running.
        QueueDialogAnswer<TfrmCategories>(
            [saved](TfrmCategories* Dialog) { saved ? Dialog->accept() : Dialog->reject(); });
        Window->miManageCategories->trigger();
        // The exact list matters: selecting the category again would add a select 1 and list the
        // entries anew. Cancelling rebuilds the tree just as saving does.
        EXPECT_EQ(SideCalls, (QStringList{u"lock"_s, u"rebuild"_s, u"unlock"_s})) << "and no browse";
        SideCalls.clear();
        ASSERT_FALSE(before.isNull()) << "the browser stays";
        EXPECT_EQ(layout.SideBrowser().Form(sbCategories)->Widget(), before.data());
        EXPECT_EQ(layout.SideBrowser().Form(sbCategories)->CurrentCode(), 1);
        EXPECT_EQ(entries.GetCurrentEntryCode(), 2);
        EXPECT_EQ(entries.GetMarkedEntryCodes(), marked);
        EXPECT_FALSE(Window->miBrowseByCategory->isEnabled()) << "the category browser shows";
    }
}
