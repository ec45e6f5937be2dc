// The main window's layout over a real database and settings store: the side panel, its splitter and
// width, the last category browsed with its entry, search mode and a minimised start, kept from one
// window to the next.

#include "uMainLayout.h"

#include "CustomDrawnSplitter.h"
#include "DialogDriver.h"
#include "FakeCoreUiServices.h"
#include "LorvaneProgram.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fCategories.h"
#include "fEntryBrowser.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// A category browser that lists the category it is given and keeps it as its current one.
class TTestCategoryBrowser final : public ISideBrowserForm
{
public:
    TTestCategoryBrowser(QWidget* Parent, TGenericBrowser& Host) : FHost(Host), FWidget(new QLabel(Parent)) {}
    QWidget* Widget() override { return FWidget; }
    int CurrentCode() const override { return FCode; }
    void SelectCode(int Code) override
    {
        FCode = Code;
        FHost.BrowseCategory(Code);
    }

private:
    TGenericBrowser& FHost;
    QLabel* FWidget;
    int FCode = -1;
};

struct TStoredLayout
{
    int State, Width, Visible, LastCategory, LastCategoryEntry;
    friend bool operator==(const TStoredLayout&, const TStoredLayout&) = default;
};

class MainLayoutTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main = std::make_unique<TdmMain>(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
        Gateway.GetConnection().Execute(
            u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
            "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
            "(2, 'G', 'Two', 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
            "(3, 'G', 'Three', 1, '2024-03-03 10:00:00', '2024-03-03 10:00:00')"_s);
    }
    void TearDown() override
    {
        Window.reset();
        Main.reset();
    }

    // The window with the layout manager, shown (which loads the layout).
    TMainLayoutManager& Shown()
    {
        TMainWindowParts parts;
        parts.CreateLayout = [this](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
            TMainLayoutParts layoutParts;
            layoutParts.SideBrowsers[sbCategories] = [](QWidget* Parent, TGenericBrowser& Host) {
                return std::make_unique<TTestCategoryBrowser>(Parent, Host);
            };
            return std::make_unique<TMainLayoutManager>(Owner, Gateway, std::move(layoutParts));
        };
        Window = std::make_unique<TfrmLorvaneMain>(std::move(parts));
        Window->resize(900, 600);
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return static_cast<TMainLayoutManager&>(*Window->LayoutManager);
    }
    // Closes the window, which saves the layout, and reads what was stored.
    TStoredLayout ClosedAndStored()
    {
        Window.reset();
        TStoredLayout stored{};
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserThisComputer();
            SettingsManager->OpenKey(u"Layout"_s);
            const auto read = [](const QString& Name) {
                return SettingsManager->ReadInteger(Name, -99, u"*"_s);
            };
            stored = {read(u"Browser state"_s), read(u"Browser width"_s), read(u"Visible browser"_s),
                      read(u"Last category browsed"_s), read(u"Last category current entry"_s)};
        });
        return stored;
    }
    void Store(const QString& Name, int Value)
    {
        InSettingsUpdate(*SettingsManager, [&] {
            SettingsManager->UseThisUserThisComputer();
            SettingsManager->OpenKey(u"Layout"_s);
            SettingsManager->WriteInteger(Name, Value, u"*"_s);
        });
    }
    TCustomDrawnSplitter& Splitter() const { return *Window->splitterVertical; }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB;
    std::unique_ptr<TdmMain> Main;
    std::unique_ptr<TfrmLorvaneMain> Window;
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
    EXPECT_EQ(ClosedAndStored(), (TStoredLayout{2, 249, 1, -1, 0}));
}

TEST_F(MainLayoutTest, TheWidthTheCategoryAndItsEntryComeBackAtTheNextStart)
{
    {
        TMainLayoutManager& layout = Shown();
        layout.SideBrowser().Form(sbCategories)->SelectCode(1);
        layout.EntryBrowser()->LocateEntry(2);
        layout.SetLeftWidth(300);
        layout.SplitterMoved();
        EXPECT_EQ(ClosedAndStored(), (TStoredLayout{2, 300, 1, 1, 2}));
    }
    TMainLayoutManager& layout = Shown();
    EXPECT_EQ(layout.LeftWidth(), 300);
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
        Store(u"Visible browser"_s, visible);
        TMainLayoutManager& layout = Shown();
        EXPECT_EQ(layout.SideBrowser().VisibleBrowser, sbNone) << visible;
        EXPECT_FALSE(Window->paLeft->isVisible()) << visible;
        layout.ShowSideBrowser(sbCategories);
        EXPECT_TRUE(Window->paLeft->isVisible()) << visible;
        Window.reset();
    }
}

TEST_F(MainLayoutTest, AMinimisedStartLeavesTheBrowserDisabledUntilTheButtonRestoresTheStoredWidth)
{
    Store(u"Browser state"_s, 1);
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

    Splitter().ToggleMinimized();
    const TStoredLayout stored = ClosedAndStored();
    EXPECT_EQ(stored.State, 1);
    EXPECT_EQ(stored.Width, 320);
}

TEST_F(MainLayoutTest, TheSplitterHintsNameTheBrowserShownAndWhatTheButtonWillDo)
{
    TMainLayoutManager& layout = Shown();
    const auto hints = [&] {
        QString bar, button;
        Splitter().OnGetSplitterHint(nullptr, bar);
        Splitter().OnGetButtonHint(nullptr, button);
        return QStringList{bar, button};
    };
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Category Browser"_s, u"Click to minimize Category Browser"_s}));
    Splitter().ToggleMinimized();
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Category Browser"_s, u"Click to restore Category Browser"_s}));
    layout.ShowSideBrowser(sbBookmarkSets);
    EXPECT_FALSE(Splitter().Minimized());
    EXPECT_EQ(hints(),
              (QStringList{u"Drag to resize Bookmark Browser"_s, u"Click to minimize Bookmark Browser"_s}));
    layout.EnterSearchMode();
    EXPECT_EQ(hints(), (QStringList{QString(), QString()}));
}

TEST_F(MainLayoutTest, TheCategoryManagerLeavesTheCategoryBrowserMadeAnewOnTheSameCategoryAndEntry)
{
    TMainLayoutManager& layout = Shown();
    layout.SideBrowser().Form(sbCategories)->SelectCode(1);
    layout.EntryBrowser()->LocateEntry(2);
    const QPointer<QWidget> before = layout.SideBrowser().Form(sbCategories)->Widget();
    WhenModal<TfrmCategories>([](TfrmCategories* Dialog) { Dialog->reject(); });
    Window->miManageCategories->trigger();
    EXPECT_TRUE(before.isNull()) << "the form of the former tree is gone";
    ISideBrowserForm* after = layout.SideBrowser().Form(sbCategories);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->CurrentCode(), 1);
    EXPECT_EQ(layout.EntryBrowser()->GetCurrentEntryCode(), 2);
    EXPECT_FALSE(Window->miBrowseByCategory->isEnabled()) << "the category browser shows";
}
