// The book browser in the main window's side panel over a real database: the books by title above an
// empty list, no current book, and choosing one leaves the entry browser as it was.
#include "fBookBrowser.h"

#include "CustomDrawnSplitter.h"
#include "FakeCoreUiServices.h"
#include "FancyGrids.h"
#include "LorvaneProgram.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"
#include "fMain.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST_F(FreshEnvTest, TheBookBrowserListsTheBooksAndChoosingOneListsNoEntries)
{
    FakeCoreUiServices ui;
    // The locals build on one another: gateway, database module, main module, window. Destroyed in
    // reverse, the window goes first, while all it uses still lives.
    TdmConnection gateway{nullptr, TestDatabase::MakeFresh()};
    TdmDB db(gateway);
    const TdmDBScope dbGlobal(&db);
    const TestMainModule main(gateway, TLorvaneProgram::MainModuleHooks());
    ASSERT_TRUE(main->IsInitialized());
    // Two books and one entry, in category 1 and tied to no book by this SQL.
    gateway.GetConnection().Execute(
        u"INSERT INTO Books (Name) VALUES ('Travel notes'), ('Recipes');"
        "INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) VALUES "
        "(1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00')"_s);
    TMainWindowParts parts;
    // The layout supplied here is given one side browser, the books; main is captured by reference
    // and outlives the window.
    parts.CreateLayout = [&](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
        TMainLayoutParts layoutParts;
        layoutParts.SideBrowsers[sbBooks] = [&](QWidget* Parent, TGenericBrowser&) {
            return CreateBookBrowser(*main, Parent);
        };
        return std::make_unique<TMainLayoutManager>(Owner, *main, std::move(layoutParts));
    };
    TfrmLorvaneMain window(*main, std::move(parts));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The cast holds because CreateLayout above returns a TMainLayoutManager.
    auto& layout = static_cast<TMainLayoutManager&>(*window.LayoutManager);
    TfrmEntryBrowser& entries = *layout.EntryBrowser();
    // Gives the entry browser one row first, so that a list emptied or refilled by choosing a book
    // would show at the end.
    entries.BrowseCategory(1);
    ASSERT_EQ(entries.GetResultCount(), 1);

    layout.ShowSideBrowser(sbBooks);
    ISideBrowserForm* form = layout.SideBrowser().Form(sbBooks);
    ASSERT_NE(form, nullptr);
    auto* books = qobject_cast<TfrmBookBrowser*>(form->Widget());
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(books->isVisible());
    EXPECT_EQ(books->parentWidget(), window.paLeft);
    ASSERT_EQ(books->grBooks->Columns().size(), 1);
    EXPECT_EQ(books->grBooks->Columns()[0].Title, u"Book title"_s);
    ASSERT_EQ(books->grBooks->model()->rowCount(), 2);
    // The rows are expected as inserted, "Travel notes" before "Recipes", which alphabetical order
    // would reverse.
    EXPECT_EQ((QStringList{books->grBooks->CellText(0, 0), books->grBooks->CellText(1, 0)}),
              (QStringList{u"Travel notes"_s, u"Recipes"_s}));
    EXPECT_EQ(books->grBookEntries->model()->rowCount(), 0);
    EXPECT_EQ(books->splitter->Control(), books->paTop);
    EXPECT_EQ(books->splitter->ArrowColor(), main->Colours().FColourSplitterArrow);

    // Tried both ways, by a row in the grid and by a code through the side browser's interface:
    // the form still answers -1, no current code, and the entries keep their one row.
    books->grBooks->selectRow(1);
    form->SelectCode(2);
    EXPECT_EQ(form->CurrentCode(), -1);
    EXPECT_EQ(entries.GetResultCount(), 1) << "a book lists no entries";
    EXPECT_EQ(layout.SideBrowser().GetSplitterHint(0), u"Drag to resize Book Browser"_s);
}
