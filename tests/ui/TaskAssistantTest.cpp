// The task pane over a real settings store: its panels' heights expanded and collapsed, their order
// when shown again, the side it docks to, the choices kept for all computers of the user, and labels
// that run their menu items only while enabled.

#include "MainLayoutWorld.h"

#include "DropDownPanel.h"
#include "fTaskAssistant.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {
// Host() and Panel() look the pane up again on every call instead of keeping a pointer, so a test
// can reset Window, call Shown() again and go on using them.
class TaskAssistantTest : public MainLayoutWorld
{
protected:
    TGenericTaskAssistant& Host() const { return Layout().TaskPane(); }
    TDropDownPanelWLabels* Panel(int Index) const { return Host().TaskPane()->Panels()[Index]; }
    // The indexes of the visible panels from top to bottom.
    QList<int> TopDown() const
    {
        // Pairs compare by top edge first and by index only on a tie, so sorting them gives the
        // order on screen. The result is only as current as the panels' geometry, so call
        // LaidOut() after changing visibility.
        QList<std::pair<int, int>> shown;
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            if (Host().IsPanelVisible(i))
                shown.append({Panel(i)->geometry().top(), i});
        std::sort(shown.begin(), shown.end());
        QList<int> order;
        for (const auto& [top, index] : shown)
            order << index;
        return order;
    }
    // Qt normally recomputes a layout when a later event is handled. Activating it here updates
    // the panels' geometry at once, without running the event loop.
    void LaidOut() const { Host().TaskPane()->sb->widget()->layout()->activate(); }
};
} // namespace

TEST_F(TaskAssistantTest, PanelsToggleBetweenTheirHeightsAndComeBackInTheirPlaces)
{
    Shown();
    EXPECT_TRUE(Window->paTaskAssistant->isVisible());
    // Expanded heights in pixels by panel index. The loop reads this array up to PanelCount, so a
    // new panel needs an entry here.
    const int expanded[] = {97, 113, 160, 114, 146, 97, 97, 130, 114};
    for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i) {
        SCOPED_TRACE(i);
        TDropDownPanelWLabels* panel = Panel(i);
        EXPECT_EQ(panel->height(), expanded[i]);
        // A click on the header's caption or on its glyph toggles.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(40, 17));
        EXPECT_EQ(panel->height(), TfrmTaskAssistant::CollapsedHeight);
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(12, 17));
        EXPECT_EQ(panel->height(), expanded[i]);
    }

    const struct
    {
        const char* Name;
        // Hidden is applied first, then ShownAgain, both inside one update. In the last case only
        // panel 2 stays visible and panel 8 comes back, so {2, 8} proves that 8 lands below 2 and
        // not on top.
        QList<int> Hidden, ShownAgain, Expected;
    } cases[] = {
        {"between its neighbours", {4}, {4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"first", {0}, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"below the one shown", {0, 1, 3, 4, 5, 6, 7, 8}, {8}, {2, 8}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        Host().BeginPanelUpdate();
        for (const int i : row.Hidden)
            Host().SetPanelVisible(i, false);
        for (const int i : row.ShownAgain)
            Host().SetPanelVisible(i, true);
        Host().EndPanelUpdate();
        LaidOut();
        EXPECT_EQ(TopDown(), row.Expected);
        // The rows name only the panels they hide, so the next one relies on starting with every
        // panel visible.
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            Host().SetPanelVisible(i, true);
    }
}

TEST_F(TaskAssistantTest, TheSideVisibilityAndPanelsAreKeptForAllComputersOfTheUser)
{
    Shown();
    // Reads Window at the time of the call, so it also works on the second window created below.
    // It compares actual positions and therefore needs a finished layout.
    const auto onLeft = [this] { return Window->paTaskAssistant->x() < Window->paTop->x(); };
    // With nothing stored yet the pane has layout 4, on the right; 3 is the left side.
    EXPECT_EQ(Host().PaneLayout(), 4);
    EXPECT_FALSE(onLeft());
    Host().SetLayout(3);
    // Without this, x() could still give the positions from before SetLayout(3).
    Window->paMain->layout()->activate();
    EXPECT_TRUE(onLeft());
    Host().SetLayout(7); // neither side: ignored
    EXPECT_EQ(Host().PaneLayout(), 3);
    Host().SetPanelVisible(2, false);
    Panel(5)->SetExpanded(false);
    // The window is destroyed before the store is read, so choices written only on closing would
    // count as well.
    Window.reset();

    // These start at the opposite of what is expected, and the reads below use the same values as
    // defaults. A callback that never ran or a value that was never written therefore fails the
    // checks.
    bool visiblePanel2 = true, expandedPanel5 = true;
    int side = 0;
    InKey(false, u"Layout"_s,
          [&](ISettingsManager& Store) { side = Store.ReadInteger(u"Task assistant layout"_s, 0, u"*"_s); });
    InKey(false, u"Layout\\Task assistant VISIBLE panels"_s, [&](ISettingsManager& Store) {
        // Panel 2 is stored under a name, not its index, and so is panel 5 below; changing such a
        // name would lose the users' stored choice.
        visiblePanel2 = Store.ReadBool(u"Monitored folder"_s, true, u"*"_s);
    });
    InKey(false, u"Layout\\Task assistant EXPANDED panels"_s,
          [&](ISettingsManager& Store) { expandedPanel5 = Store.ReadBool(u"Browse"_s, true, u"*"_s); });
    EXPECT_EQ(side, 3);
    EXPECT_FALSE(visiblePanel2);
    EXPECT_FALSE(expandedPanel5);

    Shown();
    EXPECT_EQ(Host().PaneLayout(), 3);
    EXPECT_TRUE(onLeft());
    EXPECT_FALSE(Host().IsPanelVisible(2));
    EXPECT_FALSE(Panel(5)->Expanded());
    // Panel 4 was never touched, which shows that the collapsed state belongs to panel 5 alone.
    EXPECT_TRUE(Panel(4)->Expanded());
    // Hiding the pane unchecks the View menu's item; the hidden pane is where the next start opens.
    Host().SetVisible(false);
    EXPECT_FALSE(Window->paTaskAssistant->isVisible());
    EXPECT_FALSE(Item(u"miViewTaskAssistant"_s)->isChecked());
    // The defaults undo both earlier changes: panel 2 is visible again and panel 5 expanded, while
    // 2, 6 and 8 are collapsed. They do not bring back the pane itself, as the restart below
    // shows.
    Host().ApplyDefaultPanels();
    for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i) {
        EXPECT_TRUE(Host().IsPanelVisible(i)) << i;
        EXPECT_EQ(Panel(i)->Expanded(), i != 2 && i != 6 && i != 8) << i;
    }
    Window.reset();
    Shown();
    EXPECT_FALSE(Host().PaneVisible());
    EXPECT_FALSE(Window->paTaskAssistant->isVisible());
}

TEST_F(TaskAssistantTest, ALabelRunsItsMenuItemOnlyWhileEnabled)
{
    Shown();
    Layout().SideBrowser().Form(sbCategories)->SelectCode(1);
    // The labels' enabled state is brought up to date here, so the test repeats this call after
    // changing an item or a mark and before clicking.
    Layout().RefreshActionStates();
    TfrmTaskAssistant& pane = *Host().TaskPane();
    const auto click = [&](int Panel, const QString& Name) { pane.Panels()[Panel]->ClickLabel(Name); };
    // Disabled by its rule (no marks), by its item, or an unknown name: nothing runs.
    click(4, u"laSelectedExtract"_s);
    Item(u"miSearch"_s)->setEnabled(false);
    Layout().RefreshActionStates();
    click(5, u"laSearch"_s);
    Item(u"miSearch"_s)->setEnabled(true);
    Layout().RefreshActionStates();
    // The label is spelled laSearch, and miSearch is enabled again by now, so only the lower-case
    // name can stop it: names are matched with their case.
    pane.OnClickTaskAssistantLabel(nullptr, u"lasearch"_s, QString());
    // Ran collects the items that ran, so this one check covers the three attempts above.
    EXPECT_TRUE(Ran.isEmpty());

    Layout().EntryBrowser()->SetRowMarked(0, true);
    Layout().EntryBrowser()->SetRowMarked(1, true);
    Layout().RefreshActionStates();
    // The same label did nothing before; with two rows marked it now runs its item.
    click(4, u"laSelectedExtract"_s);
    click(4, u"laSelectedMerge"_s);
    // The pane's own mouse click on an enabled label.
    TDropDownPanelWLabels* current = pane.Panels()[1];
    // The label has no widget of its own: its line is found by name, and the rectangle of that
    // line gives the point to click in the panel.
    const QRect view = current->GetLabelRect(current->Lines().IndexOfName(u"laCurrentEntryView"_s));
    QTest::mouseClick(current, Qt::LeftButton, {}, view.center());
    EXPECT_EQ(Ran, (QStringList{u"Extractselectedentries1"_s, u"miMergeSelected"_s, u"miViewentry"_s}));
}

TEST_F(TaskAssistantTest, TheCategoryLabelsDriveTheCategoryTreeAndHeadersTakeTheColourScheme)
{
    Shown();
    TfrmTaskAssistant& pane = *Host().TaskPane();
    auto* tree = Layout().SideBrowser().Form(sbCategories)->Widget()->findChild<TBTreeView*>(u"tv"_s);
    ASSERT_NE(tree, nullptr);
    // The tree must start collapsed to a single row, or expanding it would prove nothing.
    ASSERT_EQ(tree->NodeAtRow(1), nullptr);
    pane.ddCategories->ClickLabel(u"laCategoriesExpand"_s);
    EXPECT_NE(tree->NodeAtRow(1), nullptr);
    pane.ddCategories->ClickLabel(u"laCategoriesCollapse"_s);
    EXPECT_EQ(tree->NodeAtRow(1), nullptr);

    Window->ApplyColourScheme();
    // Taken after the scheme is applied, from the colours then in force: a header is the end
    // colour of the highlight, darkened by 12.
    const TColor header = DarkenColor(dmMain->Colours().FColourHighlightEnd, 12);
    for (const TDropDownPanelWLabels* panel : pane.Panels())
        EXPECT_EQ(panel->HeaderColor(), header) << panel->objectName().toStdString();
}
