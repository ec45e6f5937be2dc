// The MRU lists on a real line edit in a shown window: the keys of the edit observer as one table of
// key sequences, the drop-down (a child of the edit's window, its height rule, its click, its size
// grip, when it closes), the list's Add, and the combo-box history. The lists come from a provider
// that keeps its texts in memory and answers as the database provider does (prefix ignoring letter
// case, ordered by text).
#include "MruLists.h"
#include "MruListControls.h"

#include "DBOwnerDrawnGrid.h"
#include "GuiTestSupport.h"
#include "ObedientStringGridTestSupport.h"
#include "SizeGripPanel.h"
#include "bClasses.h"
#include "fMRUList.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "system/Exceptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

// Texts as text in failure messages.
[[maybe_unused]] static void PrintTo(const QString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.toStdString() << '"';
}

namespace {
// The lists by name (letter case ignored), each with its code; logs what it is asked.
class TMemoryProvider final : public IMRUListProvider
{
public:
    // The call is logged even when nothing is stored. A text goes only into the list with this
    // code, and only if the list doesn't hold it yet in some letter case.
    void AddItem(int UserCode, int ListCode, const QString& Text) override
    {
        Log << u"add %1 %2 %3"_s.arg(UserCode).arg(ListCode).arg(Text);
        for (auto& list : Lists)
            if (list.Code == ListCode && !list.Texts.contains(Text, Qt::CaseInsensitive))
                list.Texts.append(Text);
    }
    // The form arrives as a plain QObject, and one that does not implement IMRUListForm is logged
    // but left uncoloured. Red, blue and green are far enough apart for the painting test to tell
    // the start, end and grip colours from each other.
    void StyleListForm(QObject* Form) override
    {
        Log << u"style"_s;
        if (auto* form = dynamic_cast<IMRUListForm*>(Form))
            form->SetListColours(RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 200, 0));
    }
    // An unknown list name yields an empty data set and the code 0. An empty prefix matches every
    // text, because startsWith is true for an empty string.
    int LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet) override
    {
        Log << u"load %1 %2"_s.arg(ListName, Prefix);
        TDataPacket packet({{u"text"_s, TFieldType::String, 80}});
        const auto list = Lists.constFind(ListName.toLower());
        if (list != Lists.cend())
            for (const QString& text : list->Texts)
                if (text.startsWith(Prefix, Qt::CaseInsensitive))
                    packet.Rows.append(TPacketRow{{text}, TUpdateStatus::Unmodified, {}, 0});
        DataSet.SetData(packet);
        // The index puts the rows in text order, so the order in which a test fills the list does
        // not matter.
        DataSet.SetIndexFieldNames(u"text"_s);
        return list == Lists.cend() ? 0 : list->Code;
    }
    int GetUserCode() override { return 1; }

    struct TList
    {
        int Code;
        QStringList Texts;
    };
    // LoadItems lowers the name before the lookup, so a key inserted with capitals would not be
    // found.
    QMap<QString, TList> Lists; // by lower-case name
    QStringList Log;
};

// Three entries begin with b in mixed letter case, and one of them consists of two words, which
// the quoting cases need.
const QStringList Keywords{u"alpha"_s, u"Beta"_s, u"beta gamma"_s, u"bravo"_s, u"charlie"_s};

// A window of 400 x 300 with the observed edit at (10, 20), 200 pixels wide, and a second edit.
class MruListTest : public ::testing::Test
{
protected:
    // The provider is installed before a test can create an observer or load the list. The window
    // has to be active, because the tests type into the edit and compare the application's focus
    // widget.
    void SetUp() override
    {
        Provider->Lists.insert(u"keywords"_s, {7, Keywords});
        ProviderGlobal.emplace(Provider);
        Window.resize(400, 300);
        Edit->setGeometry(10, 20, 200, 24);
        Other->setGeometry(10, 200, 200, 24);
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edit->setFocus();
    }
    // The observer goes first, while the provider, the edit and the list it works with still
    // exist. Its end also closes a drop-down that a test left open.
    void TearDown() override
    {
        Observer.reset();
        ProviderGlobal.reset();
    }

    // make_unique builds the new observer before the assignment destroys the old one, so a test
    // that wants the old one gone first has to reset it itself.
    void Observe(bool KeywordMode)
    {
        Observer = std::make_unique<TEditMRUListObserver>(Edit, &List, KeywordMode);
    }
    // The rows the drop-down shows, or {"<none>"} without a drop-down.
    QStringList DropDownRows() const
    {
        if (!frmMRUList || !frmMRUList->isVisible())
            return {u"<none>"_s};
        QStringList rows;
        // The rows are read through a clone, so stepping through the records is done on the clone
        // and not on the grid's own data set.
        TClientDataSet* clone = frmMRUList->gr->CloneDataset();
        // Record numbers start at 1. HasRecords is part of the condition so that an empty grid
        // yields no rows at all.
        for (int r = 1; frmMRUList->gr->HasRecords() && r <= clone->RecordCount(); ++r) {
            clone->SetRecNo(r);
            rows << clone->FieldByName(u"text")->AsString();
        }
        return rows;
    }

    std::shared_ptr<TMemoryProvider> Provider = std::make_shared<TMemoryProvider>();
    std::optional<TMRUListProviderScope> ProviderGlobal;
    QWidget Window;
    // Both edits are children of Window and are deleted with it, so nothing here deletes them.
    QLineEdit* Edit = new QLineEdit(&Window);
    QLineEdit* Other = new QLineEdit(&Window);
    TMRUList List{u"keywords"_s};
    // Declared last and therefore destroyed first: it was given pointers to Edit and List, which
    // must outlive it.
    std::unique_ptr<TEditMRUListObserver> Observer;
};

// One step of a key sequence: a text typed, or one key with its modifiers.
struct TStep
{
    // A step with a non-empty text is typed as text; Key and Modifiers count only when this is
    // empty.
    QString Typed;
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};
TStep Type(const QString& Text)
{
    return {Text};
}
TStep Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    return {QString(), Key, Modifiers};
}
} // namespace

TEST_F(MruListTest, KeySequencesOfTheEditObserver)
{
    const QStringList none{u"<none>"_s};
    const QStringList b{u"Beta"_s, u"beta gamma"_s, u"bravo"_s};
    struct Case
    {
        const char* Name;
        // Without keyword mode an entry replaces the whole text. With it only the keyword at the
        // caret is replaced, and the new keyword is left selected.
        bool KeywordMode;
        QList<TStep> Steps;
        QString Text;
        // For example, typing "alpha be" shows Beta and beta gamma with Beta as the current row.
        // Down moves on to beta gamma, which goes in with quotes because it contains a blank, and
        // the quotes are part of the selection. Up then goes back to Beta, which needs no quotes.
        QString Selected;
        int Caret; // -1: the end of the text
        // Taking an entry with an arrow key changes the text but not the filter: after b and Down
        // the edit reads "beta gamma", while the drop-down still shows all three entries for b.
        QStringList Rows;
    } cases[] = {
        {"typing shows the entries that begin with the text", false, {Type(u"b"_s)}, u"b"_s, {}, -1, b},
        {"letter case does not count", false, {Type(u"BE"_s)}, u"BE"_s, {}, -1, {u"Beta"_s, u"beta gamma"_s}},
        {"a text without entries shows none", false, {Type(u"bz"_s)}, u"bz"_s, {}, -1, none},
        {"Down on a list never loaded takes the first entry",
         false,
         {Press(Qt::Key_Down)},
         u"alpha"_s,
         {},
         -1,
         none},
        {"Up on a list never loaded takes the last entry",
         false,
         {Press(Qt::Key_Up)},
         u"charlie"_s,
         {},
         -1,
         none},
        {"Down past the last entry wraps to the first",
         false,
         {Press(Qt::Key_Up), Press(Qt::Key_Down)},
         u"alpha"_s,
         {},
         -1,
         none},
        {"Up before the first entry wraps to the last",
         false,
         {Press(Qt::Key_Down), Press(Qt::Key_Up)},
         u"charlie"_s,
         {},
         -1,
         none},
        {"Down moves on from the entry the drop-down shows first",
         false,
         {Type(u"b"_s), Press(Qt::Key_Down)},
         u"beta gamma"_s,
         {},
         -1,
         b},
        {"Shift+Down is the edit's own", false, {Press(Qt::Key_Down, Qt::ShiftModifier)}, {}, {}, -1, none},
        {"Ctrl+Down shows the entries of the text",
         false,
         {Press(Qt::Key_Down, Qt::ControlModifier)},
         {},
         {},
         -1,
         Keywords},
        {"Enter closes the drop-down", false, {Type(u"b"_s), Press(Qt::Key_Return)}, u"b"_s, {}, -1, none},
        {"Esc closes the drop-down", false, {Type(u"b"_s), Press(Qt::Key_Escape)}, u"b"_s, {}, -1, none},
        {"End closes the drop-down and keeps the text",
         false,
         {Type(u"alpha"_s), Press(Qt::Key_End)},
         u"alpha"_s,
         {},
         -1,
         none},
        {"End ends the last keyword with a blank",
         true,
         {Type(u"alpha"_s), Press(Qt::Key_End)},
         u"alpha "_s,
         {},
         -1,
         none},
        {"End adds no second blank",
         true,
         {Type(u"alpha "_s), Press(Qt::Key_End)},
         u"alpha "_s,
         {},
         -1,
         none},
        {"keywords complete the keyword at the caret",
         true,
         {Type(u"charlie b"_s)},
         u"charlie b"_s,
         {},
         -1,
         b},
        {"a keyword of several words goes in quoted and selected",
         true,
         {Type(u"alpha be"_s), Press(Qt::Key_Down)},
         u"alpha \"beta gamma\""_s,
         u"\"beta gamma\""_s,
         -1,
         {u"Beta"_s, u"beta gamma"_s}},
        {"a keyword of one word goes in as it is and selected",
         true,
         {Type(u"alpha be"_s), Press(Qt::Key_Down), Press(Qt::Key_Up)},
         u"alpha Beta"_s,
         u"Beta"_s,
         -1,
         {u"Beta"_s, u"beta gamma"_s}},
        {"a keyword begun with a quote keeps one quote",
         true,
         {Type(u"alpha \"beta g"_s), Press(Qt::Key_Down)},
         u"alpha \"beta gamma\""_s,
         u"\"beta gamma\""_s,
         -1,
         {u"beta gamma"_s}},
        {"Ctrl+Down shows the entries of the keyword at the caret, Down takes one",
         true,
         {Type(u"br charlie"_s), Press(Qt::Key_Home), Press(Qt::Key_Right),
          Press(Qt::Key_Down, Qt::ControlModifier), Press(Qt::Key_Down)},
         u"bravo charlie"_s,
         u"bravo"_s,
         -1,
         {u"bravo"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without an observer, so clearing the edit triggers no load. Closing the
        // list's data set puts it back to the unloaded state, on which the first Down and Up cases
        // depend; rows left from the case before would give them another starting entry.
        Observer.reset();
        Edit->clear();
        List.Items().Close();
        Observe(c.KeywordMode);
        for (const TStep& step : c.Steps)
            if (!step.Typed.isEmpty())
                QTest::keyClicks(Edit, step.Typed);
            else
                QTest::keyClick(Edit, step.Key, step.Modifiers);
        EXPECT_EQ(Edit->text(), c.Text);
        EXPECT_EQ(Edit->selectedText(), c.Selected);
        // The caret is compared only where nothing is selected. A negative Caret stands for the
        // length of the resulting text, so the cases need not count characters.
        if (c.Selected.isEmpty()) {
            EXPECT_EQ(Edit->cursorPosition(), c.Caret < 0 ? Edit->text().size() : c.Caret);
        }
        EXPECT_EQ(DropDownRows(), c.Rows);
        // The drop-down must not take the focus, or the next key would no longer reach the edit.
        EXPECT_EQ(QApplication::focusWidget(), Edit);
    }
}

TEST_F(MruListTest, TheSameFilterInOtherLetterCaseDoesNotLoadAgain)
{
    Observe(false);
    QTest::keyClicks(Edit, u"b"_s);
    Edit->selectAll();
    QTest::keyClicks(Edit, u"B"_s);
    QTest::keyClicks(Edit, u"r"_s);
    // Replacing b by B asks for nothing, and the r that follows makes the text Br but the request
    // br, so the filter reaches the provider in lower case. There is a single style entry because
    // the second load reuses the form that is already shown.
    EXPECT_EQ(Provider->Log, (QStringList{u"load keywords b"_s, u"style"_s, u"load keywords br"_s}));
    EXPECT_EQ(DropDownRows(), QStringList{u"bravo"_s});
    // While the observer is not active the text changes without a load.
    Observer->SetActive(false);
    Edit->setText(u"alpha"_s);
    Observer->SetActive(true);
    // Switching the observer on again does not catch up on the text that was set in between: the
    // three entries from before are still the whole log.
    EXPECT_EQ(Provider->Log.size(), 3);
}

TEST_F(MruListTest, TheDropDownShowsUpToFiveRowsUnderTheEditAsAChildOfItsWindow)
{
    // Its height: 18 pixels a row for up to five rows, the 17 of the size grip and 6 of the frame.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 41}, {5, 113}, {9, 113}};
    // One row needs 18 + 17 + 6 = 41 pixels and five need 90 + 23 = 113. Nine rows get the same
    // 113, since the height stops growing at five.
    for (const auto& [count, height] : cases) {
        SCOPED_TRACE(count);
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << u"text %1"_s.arg(i);
        Provider->Lists[u"keywords"_s].Texts = texts;
        Observe(false);
        // The edit is empty, so the filter is empty as well and the list shows all the generated
        // texts.
        QTest::keyClick(Edit, Qt::Key_Down, Qt::ControlModifier);
        // An empty list creates no form, so the pointer stays null and there is nothing further to
        // measure.
        if (count == 0) {
            EXPECT_EQ(frmMRUList, nullptr);
            continue;
        }
        ASSERT_NE(frmMRUList, nullptr);
        // The position is in the window's coordinates: the edit starts at y = 20 and is 24 high,
        // which puts the drop-down at 44, with the edit's left side and width.
        EXPECT_EQ(frmMRUList->geometry(), QRect(10, 44, 200, height));
        EXPECT_EQ(frmMRUList->parentWidget(), &Window);
        // As a plain child widget it leaves the window active and the edit focused; a window of
        // its own could take the activation.
        EXPECT_FALSE(frmMRUList->isWindow());
        EXPECT_EQ(frmMRUList->windowType(), Qt::Widget);
        // The smallest size is the width of the edit by the height of a single row, the limit that
        // sizing with the grip runs into.
        EXPECT_EQ(frmMRUList->minimumSize(), QSize(200, 41));
        EXPECT_EQ(frmMRUList->gr->RowCount(), count);
        EXPECT_EQ(frmMRUList->gr->ColWidths(0), frmMRUList->gr->viewport()->width());
        EXPECT_EQ(QApplication::focusWidget(), Edit);
        Observer.reset();
        EXPECT_EQ(frmMRUList, nullptr) << "the observer's end closes its drop-down";
    }
}

TEST_F(MruListTest, TypingFurtherResizesTheShownDropDownInPlace)
{
    Provider->Lists[u"keywords"_s].Texts = {u"a1"_s, u"a2"_s, u"a3"_s, u"ab1"_s};
    Observe(false);
    QTest::keyClicks(Edit, u"a"_s);
    ASSERT_NE(frmMRUList, nullptr);
    // 23 is the fixed share, 17 for the grip and 6 for the frame, so four rows make 95 pixels.
    EXPECT_EQ(frmMRUList->height(), 18 * 4 + 23);
    // The user makes it wider; typing keeps its place and width and fits its height to the rows.
    frmMRUList->resize(300, frmMRUList->height());
    // Kept to show that typing on reuses the same form. A newly created one would lose the width
    // the user gave it.
    TfrmMRUList* shown = frmMRUList;
    QTest::keyClicks(Edit, u"b"_s);
    ASSERT_EQ(frmMRUList, shown);
    // Only ab1 is left, so the height drops to 41, while the width stays at 300 instead of going
    // back to the edit's 200.
    EXPECT_EQ(frmMRUList->geometry(), QRect(10, 44, 300, 18 + 23));
    EXPECT_EQ(DropDownRows(), QStringList{u"ab1"_s});
}

TEST_F(MruListTest, APlainLeftClickTakesTheEntryUnderTheMouse)
{
    Observe(true);
    QTest::keyClicks(Edit, u"alpha b"_s);
    ASSERT_NE(frmMRUList, nullptr);
    TDBOwnerDrawnGrid* grid = frmMRUList->gr;
    // Rows count from 0, so row 2 is the third entry for b, which is bravo.
    const QPoint row2 = grid->CellRect(0, 2).center();

    // Moving over a row makes it current; a right click or a Ctrl+click takes nothing.
    SendMouse(grid->viewport(), QEvent::MouseMove, Qt::NoButton, row2);
    EXPECT_EQ(grid->Row(), 2);
    SendMouse(grid->viewport(), QEvent::MouseButtonPress, Qt::RightButton, row2);
    SendMouse(grid->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, row2, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), u"alpha b"_s);
    // The refused clicks must also leave the drop-down open, because the plain click below still
    // needs it.
    ASSERT_NE(frmMRUList, nullptr);

    // The click clears the global pointer at once, while the form itself lives on until its
    // deferred deletion. The plain pointer may therefore be used only up to that point, and the
    // QPointer shows when the form is gone.
    TfrmMRUList* form = frmMRUList;
    QPointer<TfrmMRUList> alive(form);
    ClickRow(*grid, 2);
    // Only the b at the caret is replaced; alpha and the blank before it stay.
    EXPECT_EQ(Edit->text(), u"alpha bravo"_s);
    EXPECT_EQ(Edit->selectedText(), u"bravo"_s);
    EXPECT_EQ(frmMRUList, nullptr);
    EXPECT_FALSE(form->isVisible());
    // The form goes once its own event has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(QApplication::focusWidget(), Edit);
}

TEST_F(MruListTest, TheDropDownClosesWhenTheFocusLeavesTheEditForAnotherControl)
{
    Observe(false);
    QTest::keyClicks(Edit, u"b"_s);
    ASSERT_NE(frmMRUList, nullptr);
    // The window losing activation, or the edit's context menu, leaves the edit focused.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // The event is sent by hand, so the edit really keeps the focus and only the reason given
        // in the event is put to the test.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(Edit, &out);
        EXPECT_NE(frmMRUList, nullptr) << reason;
    }
    // This time the focus really moves to another control of the same window, which ends the
    // drop-down at once.
    Other->setFocus();
    EXPECT_EQ(frmMRUList, nullptr);
}

TEST_F(MruListTest, TheDropDownIsColouredByTheProviderAndPaintsTheCurrentRowAsAGradient)
{
    Observe(false);
    QTest::keyClicks(Edit, u"b"_s);
    ASSERT_NE(frmMRUList, nullptr);
    EXPECT_TRUE(Provider->Log.contains(u"style"_s));
    EXPECT_EQ(frmMRUList->gr->ColorHighStart(), RGB(200, 0, 0));
    EXPECT_EQ(frmMRUList->gr->ColorHighEnd(), RGB(0, 0, 200));
    EXPECT_EQ(frmMRUList->SizeGripPanel1->palette().color(QPalette::Window), ToQColor(RGB(0, 200, 0)));

    // The current row runs from the start colour at its top to the end colour at its bottom; the others
    // are cream, their text drawn from five pixels in.
    const QImage image = Grabbed(*frmMRUList->gr);
    // Row 0 is current as soon as the drop-down opens, so it has the gradient and row 1 has the
    // plain background.
    const QRect current = frmMRUList->gr->CellRect(0, 0);
    const QRect other = frmMRUList->gr->CellRect(0, 1);
    // The samples are taken at the right edge, because the text starts at the left and its pixels
    // would spoil the colour.
    const TColor top = PixelAt(image, current.right() - 1, current.top());
    const TColor bottom = PixelAt(image, current.right() - 1, current.bottom());
    // The limits leave room for rounding in the gradient: the start colour has 200 red and no
    // blue, and the end colour the reverse.
    EXPECT_GT(GetRValue(top), 180);
    EXPECT_LT(GetBValue(top), 20);
    EXPECT_GT(GetBValue(bottom), 180);
    EXPECT_LT(GetRValue(bottom), 20);
    EXPECT_EQ(PixelAt(image, other.right() - 1, other.top() + 1), clCream);
    // All five columns at the left must be cream over the full height of the row, so a text that
    // starts too early fails here.
    EXPECT_EQ(CountPixels(image, QRect(other.left(), other.top(), 5, other.height()), clCream),
              5 * other.height());
    const QRect text(other.left() + 5, other.top(), 40, other.height());
    // It is enough that some pixel in this area is not cream; the exact shape of the letters
    // depends on the font.
    EXPECT_LT(CountPixels(image, text, clCream), text.width() * text.height());
}

TEST_F(MruListTest, TheSizeGripSizesTheDropDownNotTheWindow)
{
    Observe(false);
    QTest::keyClick(Edit, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_NE(frmMRUList, nullptr);
    TSizeGripPanel* grip = frmMRUList->SizeGripPanel1;
    const QSize before = frmMRUList->size();
    // Performs a whole drag on the grip, with press, move and release. The corner and its global
    // position are worked out on each call, since the drag before has changed the size of the
    // drop-down and with it the place of the grip.
    const auto drag = [grip](QPoint By) {
        const QPoint corner(grip->width() - 3, grip->height() - 3);
        const QPoint global = grip->mapToGlobal(corner);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(corner), QPointF(global), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &press);
        // As in a real move, no button caused the event, but the left one is in the set of buttons
        // held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(corner + By), QPointF(global + By), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(corner + By), QPointF(global + By),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &release);
    };
    drag(QPoint(40, 30));
    EXPECT_EQ(frmMRUList->size(), before + QSize(40, 30));
    // The grip acts on the drop-down it sits in. One that sized the top-level window would change
    // these 400 x 300 instead.
    EXPECT_EQ(Window.size(), QSize(400, 300));
    // Never narrower than the edit nor lower than one row.
    drag(QPoint(-500, -500));
    // The drag asks for less than nothing in both directions, and the form stops at its minimum
    // size.
    EXPECT_EQ(frmMRUList->size(), QSize(200, 41));
}

TEST_F(MruListTest, AddWordsToListAddsEveryKeywordOfTheEdit)
{
    Observe(true);
    Edit->setText(u"alpha, \"delta echo\" ,, foxtrot  "_s);
    // Drops whatever setting the text has logged, so that the comparison covers only the calls of
    // AddWordsToList.
    Provider->Log.clear();
    Observer->AddWordsToList();
    // The first request uses a prefix that none of the keywords begins with, so it brings back the
    // list code without rows. Commas and blanks separate the words, quotes keep delta echo
    // together, and the empty places between the commas and at the end add nothing.
    EXPECT_EQ(Provider->Log, (QStringList{u"load keywords ***"_s, u"add 1 7 alpha"_s, u"add 1 7 delta echo"_s,
                                          u"add 1 7 foxtrot"_s}));
    EXPECT_EQ(List.ListCode(), 7);
}

TEST_F(MruListTest, AddIgnoresBlankTextsAndLearnsTheListCodeFirst)
{
    List.Add(u"   "_s);
    EXPECT_TRUE(Provider->Log.isEmpty());
    // The blank in front of x is kept, hence the two blanks in the expected log. The code is asked
    // for only once: y is added without another load.
    List.Add(u" x"_s);
    List.Add(u"y"_s);
    EXPECT_EQ(Provider->Log, (QStringList{u"load keywords ***"_s, u"add 1 7  x"_s, u"add 1 7 y"_s}));

    // Without a provider the lists cannot work and say so.
    const TMRUListProviderScope none(nullptr);
    EXPECT_THROW(List.Load(QString()), Exception);
    // This fails although the list has already learned its code, so a known code does not replace
    // the provider.
    EXPECT_THROW(List.Add(u"z"_s), Exception);
}

TEST(ComboHistory, AddKeepsThirtyTextsWithTheNewestFirst)
{
    QComboBox combo;
    for (int i = 1; i <= 30; ++i)
        combo.addItem(u"item %1"_s.arg(i));
    const auto items = [&combo] {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    };
    // The combo is full, so the new text at index 0 pushes out item 30, the oldest, and item 29
    // becomes the last.
    EXPECT_EQ(AddComboHistoryItem(&combo, u"new"_s), 0);
    EXPECT_EQ(combo.count(), 30);
    EXPECT_EQ(items().first(), u"new"_s);
    EXPECT_EQ(items().last(), u"item 29"_s);

    // Known texts (in any letter case) and blank ones add nothing; "___" is the combo's own text.
    for (const QString& text : {u"NEW"_s, u"  "_s, u"item 1"_s})
        EXPECT_EQ(AddComboHistoryItem(&combo, text), 0);
    EXPECT_EQ(combo.count(), 30);
    // A known text is not moved to the front either: item 1 stays behind new. The result was 0 in
    // these cases too, so it does not tell whether something was added.
    EXPECT_EQ(items().first(), u"new"_s);
    combo.setEditable(true);
    combo.setEditText(u"typed"_s);
    AddComboHistoryItem(&combo, u"___"_s);
    EXPECT_EQ(items().first(), u"typed"_s);

    // A sorted combo takes the text at its place.
    QComboBox sorted;
    sorted.setInsertPolicy(QComboBox::InsertAlphabetically);
    sorted.addItems({u"apple"_s, u"cherry"_s});
    // The place is found without regard to letter case. By character code the capital B would come
    // before apple and land at index 0.
    AddComboHistoryItem(&sorted, u"Banana"_s);
    EXPECT_EQ(sorted.itemText(1), u"Banana"_s);
}
