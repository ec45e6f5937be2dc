// The main window's toolbar over a real settings store: the default set, the stored order and a
// damaged one, the capacity at three window widths, and buttons that run their menu items only while
// those can run.

#include "MainLayoutWorld.h"

#include "ResBtBtn.h"
#include "UserInput.h"
#include "uToolbarAssistant.h"

#include <QFrame>

using namespace Qt::StringLiterals;

namespace {
class ToolbarAssistantTest : public MainLayoutWorld
{
protected:
    TToolbarAssistant& Toolbar() const { return Layout().Toolbar(); }
    // The names of the visible descriptions, in order.
    QStringList VisibleNames() const
    {
        QStringList names;
        for (const TToolbarButtonChoice& button : Toolbar().Buttons())
            if (button.Visible)
                names << button.Name;
        return names;
    }
    // Stores the toolbar row: each name's position and visibility.
    void StoreRow(const QList<std::pair<QString, int>>& Positions)
    {
        InKey(false, u"Toolbar buttons"_s, [&](ISettingsManager& Store) {
            for (const auto& [name, position] : Positions)
                Store.WriteInteger(name + u" order"_s, position, u"*"_s);
        });
    }
};
} // namespace

TEST_F(ToolbarAssistantTest, AFirstStartShowsTheDefaultSetInRegistrationOrder)
{
    Shown(1600);
    ASSERT_EQ(Toolbar().ButtonCount(), 43);
    int buttons = 0;
    QStringList separators;
    for (const QString& name : VisibleNames()) {
        if (name.startsWith(u"(Separator)"_s))
            separators << name.mid(11);
        else
            ++buttons;
    }
    EXPECT_EQ(buttons, 22);
    EXPECT_EQ(separators,
              (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s, u"10"_s}));
    // Hidden buttons and a leading separator take no room; a separator takes 30 pixels.
    const auto left = [this](const QString& Name) { return Toolbar().ButtonWidget(Name)->x(); };
    EXPECT_EQ(left(u"btn_NewEntryFromClipboard"_s), 7);
    EXPECT_EQ(left(u"btn_NewEntryFromQuickNote"_s), 69);
    EXPECT_EQ(left(u"btn_MonitoredFolderPaste"_s), 130);
    EXPECT_EQ(left(u"btn_AddMonitoredFolderToEntry"_s), 191);
    EXPECT_EQ(Toolbar().ButtonWidget(u"btn_MonitoredFolderPasteAsText"_s), nullptr);
    EXPECT_EQ(Toolbar().FindButton(u"BTN_BROWSESEACRH"_s)->Name, u"btn_BrowseSeacrh"_s);
    EXPECT_EQ(Toolbar().ButtonWidget(u"btn_BrowseSeacrh"_s)->statusTip(), u"hint of miSearch"_s);
}

TEST_F(ToolbarAssistantTest, TheOrderAndVisibilityComeBackAndADamagedRowGivesTheDefault)
{
    Shown();
    QList<TToolbarButtonChoice> order = Toolbar().Buttons();
    std::reverse(order.begin(), order.end());
    order[0].Visible = false; // btn_HelpContents
    order[5].Visible = true;  // btn_SortByTitle
    Toolbar().SetButtons(order);
    Window.reset();
    Shown();
    EXPECT_EQ(Toolbar().Buttons(), order);
    const QList<TToolbarButtonChoice> stored = order;
    const QList<TToolbarButtonChoice> defaults = Toolbar().DefaultButtons();
    Window.reset();

    // A row that is not an order of all 43: each damage gives the default toolbar.
    const struct
    {
        const char* Damage;
        QList<std::pair<QString, int>> Positions;
    } damages[] = {
        {"two at one place", {{u"btn_NewEntryFromClipboard"_s, 0}}},
        {"a position past the end", {{u"btn_HelpContents"_s, 43}}},
        {"a missing position", {{u"btn_HelpContents"_s, -1}}},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.Damage);
        Shown();
        Toolbar().SetButtons(stored);
        Window.reset();
        StoreRow(damage.Positions);
        Shown();
        EXPECT_EQ(Toolbar().Buttons(), defaults);
        Window.reset();
    }
}

TEST_F(ToolbarAssistantTest, ResetKeepsAHiddenSeparatorHidden)
{
    Shown();
    QList<TToolbarButtonChoice> order = Toolbar().Buttons();
    for (TToolbarButtonChoice& button : order)
        if (button.Name == u"(Separator)3"_s || button.Name == u"btn_SelectedDelete"_s)
            button.Visible = false;
    std::swap(order[0], order[1]);
    Toolbar().SetButtons(order);
    Toolbar().SetButtons(Toolbar().DefaultButtons());
    const QStringList visible = VisibleNames();
    EXPECT_FALSE(visible.contains(u"(Separator)3"_s));
    EXPECT_FALSE(visible.contains(u"(Separator)7"_s));
    EXPECT_TRUE(visible.contains(u"btn_SelectedDelete"_s));
    EXPECT_EQ(visible.first(), u"btn_NewEntryFromClipboard"_s);
}

TEST_F(ToolbarAssistantTest, ButtonsPastTheCapacityHideAsTheWindowNarrows)
{
    Shown(1000);
    for (const int width : {700, 1000, 1300}) {
        SCOPED_TRACE(width);
        Window->resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->width() == width; }));
        const int capacity = (width - 250) / 30;
        EXPECT_EQ(Toolbar().Capacity(), capacity);
        const QList<TBTransparentButton*> buttons =
            Window->paToolBar->findChildren<TBTransparentButton*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(buttons.size(), 22);
        for (const TBTransparentButton* button : buttons)
            EXPECT_EQ(!button->isHidden(), button->x() <= capacity * 30 - 60)
                << button->objectName().toStdString();
    }
    Window->resize(700, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->width() == 700; }));
    EXPECT_FALSE(Toolbar().ButtonWidget(u"btn_SelectedEMail"_s)->isHidden());     // left 376
    EXPECT_TRUE(Toolbar().ButtonWidget(u"btn_SelectedExportHTML"_s)->isHidden()); // left 407
}

TEST_F(ToolbarAssistantTest, AButtonRunsItsMenuItemOnlyWhileBothAllowIt)
{
    Shown(1600);
    Layout().SideBrowser().Form(sbCategories)->SelectCode(1);
    const auto click = [this](const QString& Name) {
        TBTransparentButton* button = Toolbar().ButtonWidget(Name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(15, 15));
    };

    // No mark: the delete button is disabled by its rule and runs nothing.
    click(u"btn_SelectedDelete"_s);
    Layout().EntryBrowser()->SetRowMarked(0, true);
    Layout().RefreshActionStates();
    click(u"btn_SelectedDelete"_s);
    EXPECT_EQ(Ran, (QStringList{u"miDeleteSelected"_s}));

    // The item disabled: the button follows at once and runs nothing.
    Ran.clear();
    Item(u"miDeleteSelected"_s)->setEnabled(false);
    EXPECT_FALSE(Toolbar().ButtonWidget(u"btn_SelectedDelete"_s)->isEnabled());
    click(u"btn_SelectedDelete"_s);
    Item(u"miDeleteSelected"_s)->setEnabled(true);
    EXPECT_TRUE(Toolbar().ButtonWidget(u"btn_SelectedDelete"_s)->isEnabled());
    // A hidden item still runs when its rule allows.
    Item(u"miPreferences"_s)->setVisible(false);
    click(u"btn_AppSettings"_s);
    EXPECT_EQ(Ran, (QStringList{u"miPreferences"_s}));

    // "Send to tray bar" follows the setting "Show tray bar icon" as it changes.
    for (const bool shown : {true, false}) {
        dmMain->SetShowTrayIcon(shown);
        EXPECT_EQ(Toolbar().ButtonWidget(u"btn_AppSendToTraybar"_s)->isEnabled(), shown) << shown;
    }
}

TEST_F(ToolbarAssistantTest, OnADesktopWithoutATraySendToTrayStaysDisabledWhateverTheSettingAndRunsNothing)
{
    TrayAvailable = false;
    Shown(1600);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        dmMain->SetShowTrayIcon(shown);
        TBTransparentButton* button = Toolbar().ButtonWidget(u"btn_AppSendToTraybar"_s);
        EXPECT_FALSE(button->isEnabled());
        ClickWhereDrawn(button);
        EXPECT_TRUE(Ran.isEmpty());
    }
}
