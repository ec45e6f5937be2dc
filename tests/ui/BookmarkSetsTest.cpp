// The bookmark-set windows over a real database: the list of sets as a side browser and embedded, the
// edit and select dialogs with their routines, and the manager's new, edit, delete, save and close.
#include "DBOwnerDrawnGrid.h"
#include "FakeCoreUiServices.h"
#include "Gui.h"
#include "ResBtBtn.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "fBookmarkSetBrowser.h"
#include "fBookmarkSetManager.h"
#include "fEditBookmarkSet.h"
#include "fEntryBrowser.h"
#include "fSelectBookmarkSet.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestPrinters.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// RGB32 as in the reference images drawn below: QImage's == takes images of different formats as
// unequal.
QImage Grabbed(QWidget& Widget)
{
    return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
TColor PixelAt(const QImage& Image, int X, int Y)
{
    return FromQColor(Image.pixelColor(X, Y));
}
void ShowWithClientSize(QWidget& Form, int Width, int Height)
{
    Form.resize(Width, Height);
    Form.show();
}

// A fresh database, a gateway installed as the global one, a main module and the strict fake of
// the boxes for each test. As the fake fails a test on a box without an answer, a test that queues
// none also checks that no box came up.
class BookmarkSetsTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Made here and not with the members, as ASSERT_TRUE needs a function returning void, and
        // a fatal failure in SetUp keeps the test body from running.
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
    }
    void TearDown() override { Main.reset(); }

    void Exec(const QString& Sql) { Gateway.GetConnection().Execute(Sql); }
    // Sets 100 "Cakes" and 101 "Apples" beside the default set 1.
    void AddSets()
    {
        // The code order and the name order differ (Cakes 100 before Apples 101, but Apples first
        // by name), so a list in the wrong order shows.
        Exec(u"INSERT INTO BookmarkSets (Code, GUID, Name, Description) VALUES "
             "(100, 'G1', 'Cakes', 'sweet'), (101, 'G2', 'Apples', 'fruit')"_s);
    }
    // The stored sets beside the default one as "code name/description", by code.
    QStringList StoredSets()
    {
        QStringList sets;
        TClientDataSet read;
        // Fetched anew through the gateway, so edits that a form still holds in its dataset do not
        // appear: this is how the tests tell pending from saved.
        read.SetData(Gateway.FetchBookmarkSets().value(0).value<TDataPacket>());
        // By code, so that the tests can rely on positions; the default set, code 1, is skipped
        // below. "Cakes" comes out as "100 Cakes/sweet".
        read.SetIndexFieldNames(u"code"_s);
        for (read.First(); !read.Eof(); read.Next())
            if (read.FieldByName(u"code"_s)->AsInteger() != 1)
                sets << read.FieldByName(u"code"_s)->AsString() + u" "_s +
                            read.FieldByName(u"name"_s)->AsString() + u"/"_s +
                            read.FieldByName(u"description"_s)->AsString();
        return sets;
    }
    // The names of the sets in the order the browser lists them.
    static QStringList Listed(TfrmBookmarkSetBrowser& Browser)
    {
        QStringList names;
        TClientDataSet walk;
        // A clone has a cursor of its own, so the walk does not move the browser's current set. No
        // index is set on it: the order is the one taken over from the browser's dataset.
        walk.CloneCursor(Browser.GetDataset(), false);
        for (walk.First(); !walk.Eof(); walk.Next())
            names << walk.FieldByName(u"name"_s)->AsString();
        return names;
    }

    // The order of the members matters: FileName is read by Gateway's initializer and Gateway by
    // its scope. The fake is first and so destroyed last, still there to take a box shown while
    // the others go.
    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmConnectionScope GatewayGlobal{&Gateway};
    TestMainModule Main;
};
} // namespace

TEST_F(BookmarkSetsTest, TheBrowserListsTheSetsByNameAndBrowsesTheCurrentOne)
{
    AddSets();
    TfrmBookmarkSetBrowser browser(*Main);
    QList<int> browsed;
    browser.OnBrowseSet = [&](int Code) { browsed << Code; };
    // Makes the set current before the form shows. OnBrowseSet stays silent, and showing then
    // reports 100 once.
    browser.LocateSet(100);
    EXPECT_TRUE(browsed.isEmpty()) << "not before the form shows";
    ShowWithClientSize(browser, 200, 80);
    EXPECT_EQ(Listed(browser), (QStringList{u"[Default]"_s, u"Apples"_s, u"Cakes"_s}));
    EXPECT_EQ(browser.GetCurrentSetCode(), 100);
    EXPECT_EQ(browsed, QList<int>{100}) << "showing lists the current set";
    EXPECT_EQ(browser.gr->Row(), 2);
    EXPECT_GE(Ui.BusyCursorsShown(), 1);
    EXPECT_EQ(Ui.BusyCursorsHeld(), 0);

    // One row up from Cakes in row 2 is Apples, code 101; a move by key is reported like the first
    // showing.
    QTest::keyClick(browser.gr, Qt::Key_Up);
    EXPECT_EQ(browser.GetCurrentSetCode(), 101);
    EXPECT_EQ(browsed, (QList<int>{100, 101}));
    browser.LocateSet(12345);
    EXPECT_EQ(browser.GetCurrentSetCode(), 101) << "an unknown code changes nothing";

    // Embedded, the list tells nobody.
    browser.SetNotifyHost(false);
    QTest::keyClick(browser.gr, Qt::Key_Up);
    EXPECT_EQ(browser.GetCurrentSetCode(), 1);
    EXPECT_EQ(browsed, (QList<int>{100, 101}));

    // A reload from another copy of the sets keeps the current set.
    browser.SetNotifyHost(true);
    browser.LocateSet(100);
    browsed.clear();
    // Written past the browser, which still holds the old name; the second browser, made after it,
    // reads the new one and serves as the source of the reload.
    Exec(u"UPDATE BookmarkSets SET Name = 'Aardvarks' WHERE Code = 100"_s);
    TfrmBookmarkSetBrowser other(*Main);
    browser.ReloadFrom(other.GetDataset());
    EXPECT_EQ(Listed(browser), (QStringList{u"[Default]"_s, u"Aardvarks"_s, u"Apples"_s}));
    EXPECT_EQ(browser.GetCurrentSetCode(), 100);
    // Aardvarks now sorts before Apples, so the set keeps its code 100 but moves from row 2 to row
    // 1: the current set is kept by code and not by position.
    EXPECT_EQ(browser.gr->Row(), 1);
}

TEST_F(BookmarkSetsTest, TheListPaintsTheCurrentRowAndSaysWhenThereAreNoSets)
{
    AddSets();
    TfrmBookmarkSetBrowser browser(*Main);
    ShowWithClientSize(browser, 200, 80);
    const TColourScheme& colours = Main->Colours();
    const QImage image = Grabbed(*browser.gr->viewport());
    // The current row: the gradient over the row less its bottom pixel; the next row in the grid's colour.
    QImage reference(10, 15, QImage::Format_RGB32);
    {
        QPainter p(&reference);
        // The gradient runs downwards, so a column of the reference stands for the whole row: its
        // x 5 is compared with x 150 in the grid, height by height.
        FillGradient(p, QRect(0, 0, 10, 15), colours.FColourHighlightStart, colours.FColourHighlightEnd,
                     false);
    }
    for (int y = 0; y < 15; ++y)
        EXPECT_EQ(PixelAt(image, 150, y), PixelAt(reference, 5, y)) << y;
    // With 15 pixels of gradient and one below it a row is 16 high, so y 20 lies in the second
    // row.
    EXPECT_EQ(PixelAt(image, 150, 20), FromQColor(ToQColor(browser.gr->Color())));

    Exec(u"DELETE FROM BookmarkSets"_s);
    TfrmBookmarkSetBrowser empty(*Main);
    ShowWithClientSize(empty, 200, 40);
    EXPECT_EQ(empty.GetCurrentSetCode(), -1);
    // The notice at (1, 1) of the row, as a label in the form's font would show it.
    QImage expected(200, 16, QImage::Format_RGB32);
    expected.fill(ToQColor(empty.gr->ColorHighEnd()));
    {
        QPainter p(&expected);
        FillGradient(p, QRect(0, 0, 200, 15), empty.gr->ColorHighStart(), empty.gr->ColorHighEnd(), false);
        p.setFont(empty.font());
        p.setPen(empty.palette().color(QPalette::WindowText));
        // drawText at a point takes the baseline, hence the ascent: with one of 12, a baseline at
        // 13 puts the top of the text at y 1.
        p.drawText(QPoint(1, 1 + QFontMetrics(empty.font()).ascent()), u" < No bookmark sets found > "_s);
    }
    // The viewport can be narrower than the 200 pixels drawn, so both images are cropped to its
    // width and to the 15 rows of the gradient.
    const int width = empty.gr->viewport()->width();
    EXPECT_EQ(Grabbed(*empty.gr->viewport()).copy(0, 0, width, 15), expected.copy(0, 0, width, 15));
}

TEST_F(BookmarkSetsTest, TheEditDialogKeepsABlankNameOpenAndHandsBackTheTextsAsTyped)
{
    TFrmEditBookmarkSet dialog;
    dialog.SetNewMode(true);
    EXPECT_EQ(dialog.windowTitle(), u"New bookmark set"_s);
    dialog.SetNewMode(false);
    EXPECT_EQ(dialog.windowTitle(), u"Edit bookmark set"_s);
    dialog.show();
    dialog.SetName(u"   "_s);
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.isVisible()) << "a name of blanks keeps the dialog open, with no message";
    dialog.SetName(u"  Tea "_s);
    dialog.SetDescription(u" hot "_s);
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog trims nothing, though it refuses a name of blanks; trimming is up to the caller,
    // as the test of CreateBookmarkSetDialog shows.
    EXPECT_EQ(dialog.GetName(), u"  Tea "_s);
    EXPECT_EQ(dialog.GetDescription(), u" hot "_s);
}

TEST_F(BookmarkSetsTest, CreateBookmarkSetDialogStoresATrimmedSetOrAnswersMinusOne)
{
    const struct
    {
        const char* Name;
        bool Ok;
        bool BreakTable; // the store fails
        int Code;        // 0: a new code
        QStringList Stored;
    } cases[] = {
        {"OK stores the set trimmed", true, false, 0, {}},
        {"Cancel stores nothing", false, false, -1, {}},
        {"a failing store answers -1, silently", true, true, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(u"DELETE FROM BookmarkSets WHERE Code <> 1"_s);
        // The trigger aborts each INSERT into the table, so the store fails while reading still
        // works. It is dropped at the end of the round, so that a case added after this one would
        // not meet it.
        if (c.BreakTable)
            Exec(
                u"CREATE TRIGGER NoSets BEFORE INSERT ON BookmarkSets BEGIN SELECT RAISE(ABORT, 'no'); END"_s);
        QueueDialogAnswer<TFrmEditBookmarkSet>([&](TFrmEditBookmarkSet* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), u"New bookmark set"_s);
            EXPECT_EQ(Dialog->GetName(), QString());
            if (!c.Ok) {
                Dialog->btnCancel->click();
                return;
            }
            QTest::keyClicks(Dialog->edName, u"  Tea  "_s);
            QTest::keyClicks(Dialog->edDescription, u" hot"_s);
            Dialog->btnOK->click();
        });
        const int code = CreateBookmarkSetDialog(Gateway);
        QStringList stored = StoredSets();
        if (c.Code == 0) {
            EXPECT_GT(code, 1);
            // The new code is not known beforehand, so the expected text is built from the one
            // returned: 102 would give "102 Tea/hot", without the typed blanks.
            EXPECT_EQ(stored, QStringList{QString::number(code) + u" Tea/hot"_s});
        } else {
            EXPECT_EQ(code, c.Code);
            EXPECT_EQ(stored, c.Stored);
        }
        if (c.BreakTable)
            Exec(u"DROP TRIGGER NoSets"_s);
        EXPECT_TRUE(Ui.BoxTexts().isEmpty());
    }
}

TEST_F(BookmarkSetsTest, TheSelectDialogAnswersTheHighlightedSetAndNeedsOneToSelect)
{
    AddSets();
    QueueDialogAnswer<TFrmSelectBookmarkSet>([&](TFrmSelectBookmarkSet* Dialog) {
        EXPECT_TRUE(Dialog->btnSelect->isEnabled());
        EXPECT_FALSE(Dialog->Browser()->NotifyHost());
        QTest::keyClick(Dialog->Browser()->gr, Qt::Key_End);
        EXPECT_EQ(Dialog->GetSelectedSetCode(), 100);
        Dialog->btnSelect->click();
    });
    // 7 is no set's code here, so it tells whether the routine wrote to code: it must on Select
    // and must not on Cancel.
    int code = 7;
    EXPECT_TRUE(SelectBookmarkSetDialog(*Main, code, nullptr));
    EXPECT_EQ(code, 100);

    QueueDialogAnswer<TFrmSelectBookmarkSet>(
        [&](TFrmSelectBookmarkSet* Dialog) { Dialog->btnCancel->click(); });
    code = 7;
    EXPECT_FALSE(SelectBookmarkSetDialog(*Main, code, nullptr));
    EXPECT_EQ(code, 7);

    Exec(u"DELETE FROM BookmarkSets"_s);
    TFrmSelectBookmarkSet empty(*Main);
    empty.show();
    EXPECT_FALSE(empty.btnSelect->isEnabled()) << "no set, nothing to select";
    EXPECT_EQ(empty.GetSelectedSetCode(), -1);
}

TEST_F(BookmarkSetsTest, TheSetListLeavesEveryDropToTheWindow)
{
    TfrmBookmarkSetBrowser browser(*Main);
    ShowWithClientSize(browser, 200, 80);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/tmp/a file.txt"_s)});
    QMimeData entries;
    entries.setData(EntryDragMimeType, "1");
    for (QMimeData* data : {&files, &entries}) {
        // A new drag event starts unaccepted, and Qt offers it to the parents of a widget that
        // leaves it so; the check therefore covers the form around the list too.
        QDragEnterEvent enter(QPoint(20, 8), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(browser.gr->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    EXPECT_EQ(StoredSets(), QStringList{});
}

TEST_F(BookmarkSetsTest, TheManagerKeepsTheDefaultSetAndSavesNewEditedAndDeletedSetsInOneGo)
{
    AddSets();
    TfrmBookmarkSetManager manager(*Main);
    manager.show();
    TfrmBookmarkSetBrowser& browser = *manager.Browser();
    EXPECT_FALSE(browser.NotifyHost());
    browser.LocateSet(1);
    EXPECT_FALSE(manager.btnEdit->isEnabled());
    EXPECT_FALSE(manager.btnDelete->isEnabled());
    EXPECT_FALSE(manager.btnSave->isEnabled());
    const QString refusal = u"You cannot modify or delete the default bookmark set of the application."_s;
    // The handlers are called directly here, as the buttons are disabled for the default set and
    // click() does nothing on a disabled button. Each call brings up the refusal, so each needs
    // its OK queued first.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.gr->OnDblClick(browser.gr);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    manager.btnDeleteClick();
    EXPECT_EQ(Ui.BoxTexts(), (QStringList{refusal, refusal}));
    EXPECT_EQ(Ui.Messages().first().Type, TMsgDlgType::mtConfirmation);

    // New: the name offered, kept as typed (leading blanks too); the set current before stays current.
    const int counter = Gateway.GetConnection()
                            .QueryValue(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'bookmarksets'"_s)
                            .toInt();
    QueueDialogAnswer<TFrmEditBookmarkSet>([&](TFrmEditBookmarkSet* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), u"New bookmark set"_s);
        EXPECT_EQ(Dialog->GetName(), u"< New bookmark set >"_s);
        Dialog->SetName(u"  Tea"_s);
        Dialog->btnOK->click();
    });
    manager.btnNew->click();
    EXPECT_EQ(browser.GetCurrentSetCode(), 1);
    EXPECT_TRUE(manager.btnSave->isEnabled());
    EXPECT_GT(Gateway.GetConnection()
                  .QueryValue(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'bookmarksets'"_s)
                  .toInt(),
              counter)
        << "the new code is drawn at once";

    // Edit Cakes, delete Apples (after the question).
    browser.LocateSet(100);
    EXPECT_TRUE(manager.btnEdit->isEnabled());
    QueueDialogAnswer<TFrmEditBookmarkSet>([&](TFrmEditBookmarkSet* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), u"Edit bookmark set"_s);
        EXPECT_EQ(Dialog->GetName(), u"Cakes"_s);
        EXPECT_EQ(Dialog->GetDescription(), u"sweet"_s);
        Dialog->SetName(u"Pies"_s);
        Dialog->btnOK->click();
    });
    manager.btnEdit->click();
    browser.LocateSet(101);
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    manager.btnDelete->click();
    EXPECT_EQ(browser.GetCurrentSetCode(), 101) << "No keeps the set";
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    manager.btnDelete->click();
    EXPECT_EQ(Ui.BoxTexts().last(), u"Are you sure you want to delete the selected bookmark set?"_s);
    EXPECT_EQ(StoredSets().size(), 2) << "nothing is written before Save";

    manager.btnSave->click();
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(manager.result(), TfrmBookmarkSetManager::SavedResult);
    const QStringList stored = StoredSets();
    // Still two sets, but not the same two: Apples is gone and Tea is new.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0], u"100 Pies/sweet"_s);
    // Three blanks: one that StoredSets puts after the code and the two typed before Tea. Only the
    // end is compared, as the new code is not known beforehand; the description is empty.
    EXPECT_TRUE(stored[1].endsWith(u"   Tea/"_s)) << stored[1].toStdString();
}

TEST_F(BookmarkSetsTest, ClosingTheManagerWithChangesAsksWhetherToSaveThem)
{
    const struct
    {
        const char* Name;
        bool CloseBox; // else Exit
        TMsgDlgBtn Answer;
        bool Open;
        // Read only when the manager closed; the 0 of the Cancel case is not compared.
        int Result;
        int Stored;
    } cases[] = {
        {"Exit, No: nothing saved", false, TMsgDlgBtn::mbNo, false, QDialog::Rejected, 0},
        {"Exit, Cancel: stays open", false, TMsgDlgBtn::mbCancel, true, 0, 0},
        {"the close box, Yes: saved", true, TMsgDlgBtn::mbYes, false, TfrmBookmarkSetManager::SavedResult, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(u"DELETE FROM BookmarkSets WHERE Code <> 1"_s);
        TfrmBookmarkSetManager manager(*Main);
        manager.show();
        // OK takes the name offered as it is, which is enough to leave one unsaved set.
        QueueDialogAnswer<TFrmEditBookmarkSet>([](TFrmEditBookmarkSet* Dialog) { Dialog->btnOK->click(); });
        manager.btnNew->click();
        Ui.QueueAnswer(c.Answer);
        if (c.CloseBox)
            manager.close();
        else
            manager.btnCancel->click();
        EXPECT_EQ(Ui.BoxTexts().last(),
                  u"You have made changes to the bookmark sets. Do you want to save these changes?"_s);
        EXPECT_EQ(manager.isVisible(), c.Open);
        if (!c.Open) {
            EXPECT_EQ(manager.result(), c.Result);
        }
        EXPECT_EQ(StoredSets().size(), c.Stored);
        // Without changes, closing asks nothing.
        if (c.Open) {
            // Drops the pending set. No answer is queued for the Exit that follows, so a question
            // would fail the test.
            manager.GetDataset().CancelUpdates();
            manager.btnCancel->click();
            EXPECT_FALSE(manager.isVisible());
        }
    }
}
