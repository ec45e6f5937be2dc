#pragma once

// The main window with its layout manager over a real database and settings store, three entries in
// category 1, and stand-in menu items under the names the toolbar and the task pane look for (each
// records its runs). Side browsers are small forms that record what the host asks of them; the tray is
// the test's own.

#include "uMainLayout.h"

#include "BTreeView.h"

#include "FakeCoreUiServices.h"
#include "LorvaneProgram.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestMainModule.h"
#include "TestPrinters.h"
#include "TestTray.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

inline void PrintTo(const TToolbarButtonChoice& Button, std::ostream* Out)
{
    *Out << Button.Name.toStdString() << (Button.Visible ? "" : " (hidden)");
}

// A side browser that lists the code it is given, keeps it as its current one and records the host's
// other requests.
class TTestSideBrowser final : public ISideBrowserForm
{
public:
    TTestSideBrowser(QWidget* Parent, TGenericBrowser& Host, int Kind, QStringList& Calls)
        : FHost(Host), FKind(Kind), FCalls(Calls), FWidget(new QLabel(Parent))
    {
        // The category browser's tree: one category with a sub-category, collapsed.
        if (Kind == sbCategories) {
            auto* tree = new TBTreeView(FWidget);
            tree->setObjectName(QStringLiteral("tv"));
            TBTreeViewNode* root = tree->Nodes().Add(QStringLiteral("Root"), QString(), 1);
            tree->Nodes().AddChild(QStringLiteral("Child"), QString(), root, 2);
        }
    }
    QWidget* Widget() override { return FWidget; }
    int CurrentCode() const override { return FCode; }
    void SelectCode(int Code) override
    {
        FCode = Code;
        FCalls << QStringLiteral("select %1").arg(Code);
        if (FKind == sbCategories)
            FHost.BrowseCategory(Code);
        else if (FKind == sbBookmarkSets)
            FHost.BrowseBookmarkSet(Code);
    }
    void LockSelection() override { FCalls << QStringLiteral("lock"); }
    void RebuildTree() override { FCalls << QStringLiteral("rebuild"); }
    void UnlockSelection() override { FCalls << QStringLiteral("unlock"); }
    void DetachDataset() override { FCalls << QStringLiteral("detach"); }
    void AttachDataset() override { FCalls << QStringLiteral("attach"); }
    // The sets read again list the current one again, from its first entry.
    void ReloadFrom(const TClientDataSet&) override
    {
        FCalls << QStringLiteral("reload");
        FHost.BrowseBookmarkSet(FCode);
    }

private:
    TGenericBrowser& FHost;
    int FKind;
    QStringList& FCalls;
    QLabel* FWidget;
    int FCode = -1;
};

// The window and, while it lives, the global that names it (the entry browser reaches the window
// through it).
class TMainWindowHolder final
{
public:
    TfrmLorvaneMain* operator->() const { return FWindow.get(); }
    TfrmLorvaneMain* get() const { return FWindow.get(); }
    explicit operator bool() const { return bool(FWindow); }
    void reset()
    {
        FScope.reset();
        FWindow.reset();
    }
    // From the window's creation on, before its layout is made.
    void Name(TfrmLorvaneMain& Window) { FScope.emplace(&Window); }
    void Hold(std::unique_ptr<TfrmLorvaneMain> Window) { FWindow = std::move(Window); }

private:
    std::unique_ptr<TfrmLorvaneMain> FWindow;
    std::optional<TfrmLorvaneMainScope> FScope;
};

class MainLayoutWorld : public FreshEnvTest
{
protected:
    // The names of the menu items the toolbar and the task pane run.
    static QStringList MainItems()
    {
        return {QStringLiteral("miNewEntryFromClipboard"),
                QStringLiteral("miNewEntryFromMonitoredFolder"),
                QStringLiteral("miNewEntryFromQuickNote"),
                QStringLiteral("miPasteFromClipboard"),
                QStringLiteral("miPasteAsText"),
                QStringLiteral("miPasteAsHtml"),
                QStringLiteral("miManageMonitoredFolder"),
                QStringLiteral("miOpenMonitoredFolder"),
                QStringLiteral("miClear"),
                QStringLiteral("miBrowseByCategory"),
                QStringLiteral("miBrowseByBook"),
                QStringLiteral("miBrowseByBookmarkSet"),
                QStringLiteral("miSearch"),
                QStringLiteral("miManageCategories"),
                QStringLiteral("miManageBookmarkSets"),
                QStringLiteral("miViewTaskAssistant"),
                QStringLiteral("miViewOpenEntries"),
                QStringLiteral("miSendToTrayBar"),
                QStringLiteral("miPreferences"),
                QStringLiteral("miHelpContents")};
    }
    static QStringList BrowserItems()
    {
        return {QStringLiteral("miViewentry"),
                QStringLiteral("miEditEntry"),
                QStringLiteral("miExploreEntryFolder"),
                QStringLiteral("miGoToCategory"),
                QStringLiteral("miAddMonitoredFolderFiles"),
                QStringLiteral("miSelectHighlightedEntry"),
                QStringLiteral("miSelectAllEntries"),
                QStringLiteral("miSelectNoneEntries"),
                QStringLiteral("miInvertSelectionEntries"),
                QStringLiteral("Extractselectedentries1"),
                QStringLiteral("miMergeSelected"),
                QStringLiteral("miDeleteSelected"),
                QStringLiteral("miMoveToCategory"),
                QStringLiteral("miMail"),
                QStringLiteral("miHTMLExport"),
                QStringLiteral("miAddToDefaultBookmarks"),
                QStringLiteral("miAddToExistingBookmarkSet"),
                QStringLiteral("miAddToNewBookmarkSet"),
                QStringLiteral("miRemoveBookmarks"),
                QStringLiteral("miSort"),
                QStringLiteral("miSortByDate"),
                QStringLiteral("miSortByCreationOrder"),
                QStringLiteral("miSortByReverseCreationOrder"),
                QStringLiteral("miSortByTitle")};
    }

    void SetUp() override
    {
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
        Gateway.GetConnection().Execute(QStringLiteral(
            "INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
            "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00'), "
            "(2, 'G', 'Two', 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00'), "
            "(3, 'G', 'Three', 1, '2024-03-03 10:00:00', '2024-03-03 10:00:00')"));
    }
    void TearDown() override
    {
        Window.reset();
        Main.reset();
    }

    // The window with the layout manager, shown (which loads the layout), Width pixels wide.
    TMainLayoutManager& Shown(int Width = 900)
    {
        TMainWindowParts parts;
        auto tray = std::make_unique<TTestTray>();
        tray->Available = TrayAvailable;
        parts.TrayIcon = std::move(tray);
        parts.CreateLayout = [this](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
            Window.Name(Owner);
            AddStandIns(Owner, MainItems());
            TMainLayoutParts layoutParts;
            for (const int kind : {int(sbCategories), int(sbBookmarkSets)})
                layoutParts.SideBrowsers[kind] = [this, kind](QWidget* Parent, TGenericBrowser& Host) {
                    return std::make_unique<TTestSideBrowser>(Parent, Host, kind, SideCalls);
                };
            if (BookmarkSetBrowser)
                layoutParts.SideBrowsers[sbBookmarkSets] = BookmarkSetBrowser;
            auto layout = std::make_unique<TMainLayoutManager>(Owner, *Main, std::move(layoutParts));
            AddStandIns(*layout->EntryBrowser(), BrowserItems());
            return layout;
        };
        Window.Hold(std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts)));
        Window->resize(Width, 600);
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return Layout();
    }
    TMainLayoutManager& Layout() const { return static_cast<TMainLayoutManager&>(*Window->LayoutManager); }
    // The stand-in of that name (in the window or its entry browser).
    QAction* Item(const QString& Name) const
    {
        QAction* item = Layout().Commands().Find({Name, QString(), BrowserItems().contains(Name)});
        EXPECT_NE(item, nullptr) << Name.toStdString();
        return item;
    }

    // Settings of one scope and key.
    template <class Body> static void InKey(bool ThisComputer, const QString& Key, Body&& body)
    {
        InSettingsUpdate(*SettingsManager, [&] {
            if (ThisComputer)
                SettingsManager->UseThisUserThisComputer();
            else
                SettingsManager->UseThisUserAllComputers();
            SettingsManager->OpenKey(Key);
            body(*SettingsManager);
        });
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    TMainWindowHolder Window;
    QStringList Ran;       // the stand-ins run, in order
    QStringList SideCalls; // what the side browsers were asked
    // When set, the bookmark-set browser the layout is made with in place of the recording one.
    TSideBrowserFactory BookmarkSetBrowser;
    // Whether the desktop of the next window made has a tray.
    bool TrayAvailable = true;

private:
    // A stand-in for each name under Owner; an item of the program of that name steps aside, so the
    // stand-in is the one found.
    void AddStandIns(QObject& Owner, const QStringList& Names)
    {
        for (const QString& name : Names) {
            for (QAction* real : Owner.findChildren<QAction*>(name))
                real->setObjectName(name + QStringLiteral("_program"));
            for (QMenu* real : Owner.findChildren<QMenu*>(name))
                real->setObjectName(name + QStringLiteral("_program"));
            auto* item = new QAction(name, &Owner);
            item->setObjectName(name);
            item->setStatusTip(QStringLiteral("hint of ") + name);
            if (name.startsWith(QStringLiteral("miSortBy")))
                item->setCheckable(true);
            QObject::connect(item, &QAction::triggered, item, [this, name] { Ran << name; });
        }
    }
};
