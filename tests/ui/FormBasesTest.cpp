// The form bases over the real settings store on a real database file: placement per form class,
// Ctrl+R, the hint bar and the routing of the application's hints.
#include "fPersistent.h"
#include "fStatusBar.h"

#include "ResBtBtn.h"
#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Forms of two classes, as the program's forms are made: a designed size, then the base's creation.
class TfrmPlacedA final : public TFrmPersistent
{
    Q_OBJECT

public:
    TfrmPlacedA()
    {
        auto* layout = new QVBoxLayout(this);
        Inner = new QWidget(this);
        layout->addWidget(Inner);
        // Control sits two levels down, so a key it ignores travels through Inner before it
        // reaches the form.
        Control = new TKeyRecorder(Inner);
        resize(300, 200);
        FormCreate();
    }

    // A control that takes the focus, records the keys it gets and lets every key travel on.
    class TKeyRecorder final : public QWidget
    {
    public:
        explicit TKeyRecorder(QWidget* Parent) : QWidget(Parent) { setFocusPolicy(Qt::StrongFocus); }
        QList<int> Keys;

    protected:
        // Records only R, because QTest also presses Ctrl, Shift or Alt as keys of their own.
        void keyPressEvent(QKeyEvent* Event) override
        {
            if (Event->key() == Qt::Key_R)
                Keys.append(Event->key());
            // An accepted event would stop here; ignoring it lets Qt offer the key to the parent
            // widgets.
            Event->ignore();
        }
    };

    QWidget* Inner;
    TKeyRecorder* Control;
    int Previewed = 0;

protected:
    // Counts the presses of R that the form is shown, to compare with what Control records. A
    // second call for the same press, as the ignored key travels up, would make the count 2.
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override
    {
        // QTest presses the modifier keys first; only R counts here.
        if (Key == Qt::Key_R)
            ++Previewed;
        TFrmPersistent::FormKeyDown(Key, Shift);
    }
};

// A second form class with a different designed size, so its placement can't be mistaken for that
// of TfrmPlacedA. It also has the hint bar that the hint tests read through paHint, imgHint and
// HintColor.
class TfrmPlacedB final : public TFrmStatusBar
{
    Q_OBJECT

public:
    TfrmPlacedB()
    {
        resize(360, 240);
        FormCreate();
    }
};

namespace {
using TScope = void (ISettingsManager::*)();
// Pointers to the methods that select a scope, so a test can loop over the scopes and call each as
// ((*Store).*Scope)().
const TScope AllScopes[] = {
    &ISettingsManager::UseAllUsersAllComputers, &ISettingsManager::UseThisUserThisComputer,
    &ISettingsManager::UseThisUserAllComputers, &ISettingsManager::UseAllUsersThisComputer};

// Puts a store on a fresh database in place of the global SettingsManager, so the forms save where
// the helpers read. Members are destroyed in reverse order: Store goes before the Connection and
// User it was built on, and HintsGlobal before the Hints it points to.
class FormBasesTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The database file must be there before the connection is made, which gets no file name
        // here.
        TestDatabase::MakeFresh();
        Connection = std::make_unique<TdmConnection>();
        Store = std::make_shared<TDatabaseSettingsManager>(User, *Connection);
        // Keeps the former global manager, so TearDown can hand it back to the tests that follow.
        FOldStore = std::exchange(SettingsManager, Store);
    }
    void TearDown() override { SettingsManager = std::move(FOldStore); }

    // Reads one value from one scope, by default this user on this computer, where the forms save.
    // A missing value comes back as -1, which the tests take to mean "not stored".
    int StoredInteger(const QString& Key, const QString& Name,
                      TScope Scope = &ISettingsManager::UseThisUserThisComputer)
    {
        int value = 0;
        InSettingsUpdate(*Store, [&] {
            ((*Store).*Scope)();
            Store->OpenKey(Key);
            // OpenedSettingsKey makes the read use the key opened on the line before.
            value = Store->ReadInteger(Name, -1, OpenedSettingsKey);
        });
        return value;
    }
    // With nothing stored the four reads give QRect(-1, -1, -1, -1), the same rectangle as the
    // "nothing stored" row of the placement table.
    QRect StoredRect(const QString& Key)
    {
        return QRect(StoredInteger(Key, u"Left"_s), StoredInteger(Key, u"Top"_s),
                     StoredInteger(Key, u"Width"_s), StoredInteger(Key, u"Height"_s));
    }
    void Write(TScope Scope, const QString& Key, const QString& Name, int Value)
    {
        InSettingsUpdate(*Store, [&] {
            ((*Store).*Scope)();
            Store->WriteInteger(Name, Value, Key);
        });
    }

    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }
    // The expected place of a form without a stored placement, from the screen's full geometry and
    // not the part left free by panels. On a 1000 x 800 screen at 0,0 a 300 x 200 form would come
    // to (1000 - 300) / 2 = 350 and (800 - 200) / 2 = 300.
    static QRect Centred(QSize Size)
    {
        return QRect(QPoint(Screen().x() + (Screen().width() - Size.width()) / 2,
                            Screen().y() + (Screen().height() - Size.height()) / 2),
                     Size);
    }

    TUser User;
    std::unique_ptr<TdmConnection> Connection;
    std::shared_ptr<TDatabaseSettingsManager> Store;
    THintManager Hints;
    THintManagerScope HintsGlobal{&Hints};

private:
    std::shared_ptr<ISettingsManager> FOldStore;
};
} // namespace

// Needs neither forms nor a database: PlacementBounds gets its screens as arguments, so two
// made-up ones cover cases the test machine may not have.
TEST(PlacementBoundsTest, StoredRectanglesDefaultsOffScreenAndWayland)
{
    const QRect primary(0, 0, 1000, 800);
    // Joins the right edge of the primary screen, so x = 1200 lies on this screen alone.
    const QRect second(1000, 0, 800, 600);
    const QSize designed(300, 200);
    const QRect centred(350, 300, 300, 200);
    const struct
    {
        const char* Name;
        QRect Stored;
        bool CanPosition;
        // A rectangle off both screens keeps its stored size and is centred on the primary one:
        // 400 x 300 gives (1000 - 400) / 2 = 300 and (800 - 300) / 2 = 250. The one at x = -900
        // ends at -500, so it touches no screen, while the one at -100 reaches 300 and stays where
        // it is.
        QRect Expected;
        bool Position;
    } cases[] = {
        {"nothing stored", QRect(-1, -1, -1, -1), true, centred, true},
        {"width 0", QRect(10, 10, 0, 150), true, centred, true},
        {"negative height", QRect(10, 10, 150, -5), true, centred, true},
        {"on the primary screen", QRect(20, 30, 400, 300), true, QRect(20, 30, 400, 300), true},
        {"on the second screen", QRect(1200, 100, 400, 300), true, QRect(1200, 100, 400, 300), true},
        {"partly on a screen", QRect(-100, -50, 400, 300), true, QRect(-100, -50, 400, 300), true},
        {"off every screen", QRect(5000, 4000, 400, 300), true, QRect(300, 250, 400, 300), true},
        {"left of every screen", QRect(-900, 10, 400, 300), true, QRect(300, 250, 400, 300), true},
        {"Wayland: only the size", QRect(5000, 4000, 400, 300), false, QRect(5000, 4000, 400, 300), false},
        {"Wayland, nothing stored", QRect(-1, -1, -1, -1), false, centred, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlacedBounds bounds =
            PlacementBounds(c.Stored, designed, {primary, second}, primary, c.CanPosition);
        EXPECT_EQ(bounds.Position, c.Position);
        // Without a position only the size means anything, so the corner is compared just when the
        // result says it can be used.
        if (c.Position) {
            EXPECT_EQ(bounds.Rect, c.Expected);
        }
        EXPECT_EQ(bounds.Rect.size(), c.Expected.size());
    }
}

TEST_F(FormBasesTest, APlacementIsKeptPerFormClassAndRestoredOnShow)
{
    const QRect moved(40, 50, 320, 210);
    {
        TfrmPlacedA first;
        first.show();
        EXPECT_EQ(first.geometry(), Centred(QSize(300, 200))) << "first opening: centred, designed size";
        // Nothing is read back yet: the placement is saved when the form is destroyed at the end
        // of this block.
        first.setGeometry(moved);
    }
    EXPECT_EQ(StoredRect(u"TfrmPlacedA"_s), moved);
    // State 0 goes with a normal window; the maximised form in the next test stores 2.
    EXPECT_EQ(StoredInteger(u"TfrmPlacedA"_s, u"State"_s), 0);

    TfrmPlacedA again;
    again.show();
    EXPECT_EQ(again.geometry(), moved);
    {
        TfrmPlacedB other;
        other.show();
        EXPECT_EQ(other.geometry(), Centred(QSize(360, 240))) << "another class keeps its own placement";
    }

    // Two forms of one class share the key: the last one destroyed wins.
    auto second = std::make_unique<TfrmPlacedA>();
    second->show();
    second->setGeometry(QRect(60, 70, 330, 220));
    // This form is still alive when the stored values are read, so its rectangle isn't saved yet.
    // Only the one destroyed by the reset below has written.
    again.setGeometry(QRect(80, 90, 340, 230));
    second.reset();
    EXPECT_EQ(StoredRect(u"TfrmPlacedA"_s), QRect(60, 70, 330, 220));
}

TEST_F(FormBasesTest, AMaximisedFormComesBackInItsNormalRectangle)
{
    const QRect normal(30, 40, 310, 205);
    {
        TfrmPlacedA form;
        form.show();
        // Set before maximising, as this is the rectangle that must be stored in place of the
        // full-screen one.
        form.setGeometry(normal);
        form.showMaximized();
        // The window system may maximise with a delay, and closing the form earlier would store
        // the normal state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }));
    }
    EXPECT_EQ(StoredInteger(u"TfrmPlacedA"_s, u"State"_s), 2);
    EXPECT_EQ(StoredRect(u"TfrmPlacedA"_s), normal);

    TfrmPlacedA again;
    again.show();
    // State 2 was stored, yet the form opens in its normal size: the state is kept but not applied
    // on show.
    EXPECT_FALSE(again.isMaximized());
    EXPECT_EQ(again.geometry(), normal);
}

// Each case fills the scopes, closes a form after one key press and looks at what is left. Only
// Ctrl with no other modifier resets; the other rows must save as usual.
TEST_F(FormBasesTest, CtrlRDeletesThePlacementInEveryScopeWhenTheFormCloses)
{
    const struct
    {
        const char* Name;
        Qt::KeyboardModifiers Shift;
        bool Resets;
    } cases[] = {
        {"Ctrl+R", Qt::ControlModifier, true},
        {"Ctrl+Shift+R", Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+R", Qt::ControlModifier | Qt::AltModifier, false},
        {"R alone", Qt::NoModifier, false},
    };
    const QString key = u"TfrmPlacedA"_s;
    const QString control = u"TfrmPlacedA\\coTo\\"_s; // a control's values below the form's key
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The 11 differs from the 25 the form is moved to, so a scope that was left alone, one the
        // form saved in and a deleted one (-1) can be told apart.
        for (const TScope scope : AllScopes)
            Write(scope, key, u"Left"_s, 11);
        Write(&ISettingsManager::UseThisUserAllComputers, control, u"Count"_s, 3);
        {
            // The block ends the form's life before the store is read, since saving or deleting
            // shows only after that.
            TfrmPlacedA form;
            form.show();
            form.setGeometry(QRect(25, 35, 305, 215));
            // The key has to start at the inner control, to show that the form sees it although
            // another widget has the focus.
            form.Control->setFocus();
            QTest::keyClick(form.Control, Qt::Key_R, c.Shift);
            EXPECT_EQ(form.Control->Keys, QList<int>{Qt::Key_R}) << "the key is not consumed";
            EXPECT_EQ(form.Previewed, 1) << "the form sees the press once, before its control";
        }
        for (const TScope scope : AllScopes) {
            // The form itself saves in this user's, this computer's scope.
            const int kept = scope == &ISettingsManager::UseThisUserThisComputer ? 25 : 11;
            // After a reset the form's own scope must read -1 too, so closing must not save the
            // placement again. Without one, that scope holds 25 and the other three still hold 11.
            EXPECT_EQ(StoredInteger(key, u"Left"_s, scope), c.Resets ? -1 : kept);
        }
        EXPECT_EQ(StoredInteger(control, u"Count"_s, &ISettingsManager::UseThisUserAllComputers),
                  c.Resets ? -1 : 3);
        // Opens from what the first form left: the designed size in the centre after a reset, else
        // the saved rectangle. It saves its own placement at the end of the pass, and the next
        // case writes Left anew.
        TfrmPlacedA next;
        next.show();
        EXPECT_EQ(next.geometry(), c.Resets ? Centred(QSize(300, 200)) : QRect(25, 35, 305, 215));
    }
}

TEST_F(FormBasesTest, HintsGoToTheBarOfTheOutermostWindowUnderTheMouse)
{
    TfrmPlacedB outer;
    auto* embedded = new QWidget(&outer); // a plain form shown inside the window, as the entry browser is
    auto* search = new QLineEdit(embedded);
    search->setStatusTip(u"Search the knowledge base"_s);
    embedded->setMinimumSize(200, 100);
    outer.layout()->setContentsMargins(0, 0, 0, 0);
    // Puts the embedded widget above what the base laid out and gives it the stretch. The cast
    // result is used unchecked, so the form's layout must be a QVBoxLayout.
    qobject_cast<QVBoxLayout*>(outer.layout())->insertWidget(0, embedded, 1);
    outer.show();
    outer.move(10, 10);
    QWidget splash(nullptr, Qt::Window); // a window without a hint bar
    auto* logo = new QLabel(u"Lorvane"_s, &splash);
    // Kept clear of the outer window, which starts at 10 and is 360 wide, so it ends near x = 370.
    // Overlapping windows would leave it open which one is under the mouse.
    splash.setGeometry(500, 300, 200, 120);
    splash.show();
    QMenu menu(&outer);
    menu.addAction(u"Exit"_s)->setStatusTip(u"Exits the application permanently"_s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));

    const QString note = u"ICO_POSTIT_NOTE_BLUE_PIN_NORMAL_16x16"_s;
    const QString empty = u"BMP_HINT_EMPTY"_s;
    const struct
    {
        const char* Name;
        QWidget* Under;
        QString Tip;
        // The rows build on each other: a hint over the splash leaves the bar as the first row set
        // it. Blanks are shown as they are but get the empty picture, and the last row clears the
        // text.
        QString Text;    // what the main window's bar shows afterwards
        QString Picture; // and its picture
    } cases[] = {
        {"a control of the embedded form", search, u"Search the knowledge base"_s,
         u"Search the knowledge base"_s, note},
        {"a window without a hint bar", logo, u"Splash"_s, u"Search the knowledge base"_s, note},
        {"only blanks", search, u"   "_s, u"   "_s, empty},
        {"a menu popped up from the window", &menu, u"Exits the application permanently"_s,
         u"Exits the application permanently"_s, note},
        {"no hint", search, QString(), QString(), empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Under == &menu) {
            // The menu needs its place on the screen before its centre can be turned into a global
            // point.
            menu.popup(outer.mapToGlobal(QPoint(30, 30)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        }
        // The mouse must be there before the hint is sent, because the bar is chosen by the window
        // under it.
        QCursor::setPos(c.Under->mapToGlobal(c.Under->rect().center()));
        QStatusTipEvent tip(c.Tip); // what Qt sends as the mouse enters a widget with a status tip
        // sendEvent delivers before it returns, so the bar can be read right away without waiting.
        QCoreApplication::sendEvent(c.Under, &tip);
        // Takes the menu off the window, so it doesn't cover the control of the next row. For the
        // rows without a menu this does nothing.
        menu.hide();
        EXPECT_EQ(outer.paHint->text(), c.Text);
        EXPECT_EQ(outer.imgHint->ResourceId(), c.Picture);
        EXPECT_EQ(outer.HintColor(), QColor(Qt::black));
    }
    EXPECT_EQ(HintManager->Hint(), QString());

    // The real path: the mouse entering the control.
    QCursor::setPos(search->mapToGlobal(search->rect().center()));
    QTest::mouseMove(search);
    // The last row left the bar empty, so the wait can't succeed on text from an earlier hint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outer.paHint->text() == u"Search the knowledge base"_s; }));
}

// One form goes through the rows in order, so each hint must replace the text, colour and picture
// of the one before. The application's hint comes last and has to bring back black and the note.
TEST_F(FormBasesTest, ErrorAndInformationHintsLastUntilTheNextApplicationHint)
{
    TfrmPlacedB form;
    form.show();
    const struct
    {
        const char* Name;
        std::function<void()> Show;
        QString Text;
        QColor Color;
        QString Picture;
    } cases[] = {
        {"error", [&] { form.ShowErrorHint(u"Title is missing"_s); }, u"Title is missing"_s,
         QColor(255, 0, 0), u"ICO_STOP_RED_16x16"_s},
        {"information", [&] { form.ShowInfoHint(u"3 entries found"_s); }, u"3 entries found"_s,
         QColor(0, 0, 255), u"BMP_HINT_INFO"_s},
        {"application hint",
         [&] {
             // An application hint goes to the window under the mouse, unlike the two above, which
             // are called on the form itself.
             QCursor::setPos(form.mapToGlobal(form.rect().center()));
             Hints.SetHint(u"Saves the entry"_s);
         },
         u"Saves the entry"_s, QColor(Qt::black), u"ICO_POSTIT_NOTE_BLUE_PIN_NORMAL_16x16"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Show();
        EXPECT_EQ(form.paHint->text(), c.Text);
        EXPECT_EQ(form.HintColor(), c.Color);
        EXPECT_EQ(form.imgHint->ResourceId(), c.Picture);
        EXPECT_FALSE(LoadBitmapResource(c.Picture).isNull()) << "the picture is one of the program's";
    }
}

TEST_F(FormBasesTest, ToolTipsAreOffWhileTheHintManagerLives)
{
    QWidget window;
    window.setToolTip(u"a tool tip"_s);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto askForToolTip = [&] {
        // Sends the request that Qt makes when the mouse rests on a widget, so the test needs no
        // hovering and no delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(&window, &help);
    };
    askForToolTip();
    EXPECT_FALSE(QToolTip::isVisible());
    {
        // Without the hint manager the same request shows the tip, so the test sees a real difference.
        QApplication::instance()->removeEventFilter(&Hints);
        askForToolTip();
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
        // A tool tip belongs to the whole application and would otherwise stay up after this test.
        QToolTip::hideText();
        // Puts the manager back as it was, so the rest of the fixture ends with its filter in
        // place.
        QApplication::instance()->installEventFilter(&Hints);
    }
}

#include "FormBasesTest.moc"
