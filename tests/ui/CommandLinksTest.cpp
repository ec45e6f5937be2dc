// Finding the main window's menu items by name: the first in the window's order, never one inside an
// entry browser for the window's own commands, a submenu's own item when no item has the name, and the
// entry browser's items for its commands.
#include "FakeCoreUiServices.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "fEntryBrowser.h"
#include "uCommandLinks.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
class CommandLinksTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        // The window: a panel holding the entry browser, then a panel with its own items.
        auto* browserPanel = new QWidget(&Window);
        Browser = new TfrmEntryBrowser(*Main, browserPanel);
        Tools = new QWidget(&Window);
    }
    void TearDown() override
    {
        delete Browser;
        Main.reset();
    }

    QAction* NewAction(QObject* Parent, const QString& Name)
    {
        auto* action = new QAction(Name, Parent);
        action->setObjectName(Name);
        return action;
    }
    QAction* Find(const QString& Item, const QString& Action = {}, bool OfEntryBrowser = false) const
    {
        return Links.Find({Item, Action, OfEntryBrowser});
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TestMainModule Main;
    QWidget Window;
    TfrmEntryBrowser* Browser = nullptr;
    QWidget* Tools = nullptr;
    TCommandLinks Links{Window, [this] { return static_cast<QWidget*>(Browser); }};
};

TEST_F(CommandLinksTest, WindowItemsAreNeverTheEntryBrowsers)
{
    // The browser's item comes first in the window's order; the window's own is the one found.
    QAction* inside = NewAction(new QWidget(Browser), u"miProbe"_s);
    QAction* outside = NewAction(new QWidget(Tools), u"miProbe"_s);
    EXPECT_EQ(Find(u"miProbe"_s), outside);
    EXPECT_EQ(Find(u"miProbe"_s, {}, true), inside);
    // Only the browser has it: the window has no such command.
    NewAction(Browser, u"miOnlyInside"_s);
    EXPECT_EQ(Find(u"miOnlyInside"_s), nullptr);
    EXPECT_EQ(Find(u"miNone"_s), nullptr);
    EXPECT_EQ(Find(QString()), nullptr);
}

TEST_F(CommandLinksTest, FirstInTheWindowsOrderThenSubmenusThenTheAction)
{
    // A child's own children come before its next sibling.
    auto* first = new QWidget(Tools);
    auto* second = new QWidget(Tools);
    QAction* later = NewAction(second, u"miTwice"_s);
    QAction* deeper = NewAction(new QWidget(first), u"miTwice"_s);
    EXPECT_EQ(Find(u"miTwice"_s), deeper);
    delete deeper;
    EXPECT_EQ(Find(u"miTwice"_s), later);

    // A submenu stands for its own item, but an item of the name wins wherever it is.
    auto* menu = new QMenu(u"Sub"_s, first);
    menu->setObjectName(u"mnSub"_s);
    EXPECT_EQ(Find(u"mnSub"_s), menu->menuAction());
    QAction* item = NewAction(second, u"mnSub"_s);
    EXPECT_EQ(Find(u"mnSub"_s), item);

    // Without an item of the first name, the second names it.
    QAction* action = NewAction(&Window, u"acProbe"_s);
    EXPECT_EQ(Find(u"miMissing"_s, u"acProbe"_s), action);
    EXPECT_EQ(Find(u"mnSub"_s, u"acProbe"_s), item);
}
} // namespace
