// The splash and About window as the user meets it: its texts, its labels, the credits, the web link,
// closing and dragging; the real window offscreen, its timer driven by the test.
#include "fMain.h"
#include "fSplash.h"

#include "MarqueeBox.h"
#include "dConnectionVL.h"
#include "dMainVL.h"

#include "FakeUiServices.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestMainModule.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Q_OBJECT in a source file needs the moc output included at the end of that file. The slot is
// found by its name as text, so renaming Open means changing the setUrlHandler calls too.
class TUrlRecorder final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& Url) { Opened.append(Url); }
};

// A colour-scheme client inside the main window that counts how often it was told.
class TSchemeCounter final : public QObject, public IColourSchemeClient
{
public:
    using QObject::QObject;
    void ApplyColourScheme() override { ++Count; }
    int Count = 0;
};

// One pass of a timer, as when it fires.
void Fire(QTimer* Timer)
{
    // An ASSERT in a helper leaves just the helper. With a stopped timer the failure is recorded,
    // no tick is sent, and the calling test goes on.
    ASSERT_TRUE(Timer->isActive());
    // Emits the signal by name without waiting for the 2000 or 4000 ms. The timer itself is not
    // stopped or restarted by this, so a second Fire is possible as long as the form keeps it
    // active.
    QMetaObject::invokeMethod(Timer, "timeout");
}

// The form under test gets a real main window as its owner and as the target of the colour scheme
// call, while clicked links end in the recorder instead of a web browser.
class SplashTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Both schemes are caught, so an address with plain http would also be recorded and would
        // then fail the comparison with the expected one.
        QDesktopServices::setUrlHandler(u"https"_s, &Recorder, "Open");
        QDesktopServices::setUrlHandler(u"http"_s, &Recorder, "Open");
        Main = std::make_unique<TfrmLorvaneMain>(*MainModule);
        MainScope.emplace(Main.get());
        // Owned by the main window, which deletes it in TearDown. Schemes is a plain pointer and
        // must not be used after that.
        Schemes = new TSchemeCounter(Main.get());
    }
    void TearDown() override
    {
        // The handlers are registered for the whole process and point at Recorder, which dies with
        // the fixture, so they have to be removed here.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
        // The global goes before the window, so no later test meets it dangling.
        MainScope.reset();
        Main.reset();
    }

    // A shown About box (or splash, after ShowSplash).
    std::unique_ptr<TfrmSplash> Shown(bool Splash)
    {
        // The splash has no parent, while the About box belongs to the main window. The form is a
        // unique_ptr either way, so a test of a form that deletes itself has to release it first.
        auto form = std::make_unique<TfrmSplash>(Splash ? nullptr : Main.get(), ReapplyColours());
        if (Splash)
            form->ShowSplash();
        else
            form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // What the program gives the window: the main window's colour scheme applied again.
    std::function<void()> ReapplyColours()
    {
        // The callback reaches Main through the fixture, so a form must not call it after TearDown
        // has reset the window. TSchemeCounter makes each call countable.
        return [this] { Main->ReapplyColourScheme(); };
    }

    static QPoint Centre(const QWidget* Widget) { return Widget->rect().center(); }
    static QPoint GlobalCentre(const QWidget* Widget) { return Widget->mapToGlobal(Centre(Widget)); }

    TUrlRecorder Recorder;
    // The main data module the main window serves.
    TdmConnection Gateway{nullptr, TestDatabase::MakeFresh()};
    // Declared after the gateway it is built on and before the main window that refers to it, so
    // destruction in reverse order is right as well.
    TestMainModule MainModule{Gateway};
    std::unique_ptr<TfrmLorvaneMain> Main;
    std::optional<TfrmLorvaneMainScope> MainScope;
    TSchemeCounter* Schemes = nullptr;
};
} // namespace

TEST_F(SplashTest, TheAboutBoxShowsTheVersionTheMakerAndItsLinks)
{
    const auto form = Shown(false);
    const QStringList parts = QStringLiteral(LORVANE_VERSION).split(u'.');
    EXPECT_EQ(form->laVersion->text(), u"Version %1.%2.%3"_s.arg(parts[0], parts[1], parts[2]));
    EXPECT_TRUE(form->laCompany->text().contains(u"Brenhold Software"_s));
    EXPECT_EQ(form->laCredits->text(), u"Credits"_s);
    EXPECT_EQ(form->laClose->text(), u"Close"_s);
    for (QLabel* label : {form->laVersion, form->laCompany, form->laCredits, form->laClose})
        EXPECT_TRUE(label->isVisible()) << label->objectName().toStdString();
    // The credits box and the timer belong to later states: in the About box neither is in use
    // until Credits is clicked.
    EXPECT_FALSE(form->bvMarquee->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->windowTitle(), u"Lorvane splash form"_s);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->size(), QSize(480, 300)) << "the picture's size";
    EXPECT_TRUE(form->mask().contains(Centre(form.get())));
    // The two points mirror each other in a window of 480 by 300: 2 pixels in from the top left
    // corner, and 479-2, 299-2 at the bottom right.
    EXPECT_FALSE(form->mask().contains(QPoint(2, 2))) << "round corners";
    EXPECT_FALSE(form->mask().contains(QPoint(477, 297)));
}

TEST_F(SplashTest, TheVersionLineOfFilesWithAndWithoutVersionInformation)
{
    // A file that has the first bytes of an ELF program and nothing after them, so it exists and
    // can be opened but holds no version.
    const QString other = Env.Root() + u"/other program"_s;
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape that begins with 7f.
    file.write("\x7f"
               "ELF");
    file.close();
    const QStringList parts = QStringLiteral(LORVANE_VERSION).split(u'.');
    const struct
    {
        // The module name "***" yields the program's own version. A file without version
        // information and a path that does not exist both give the bare word "Version", with no
        // number and no trailing space.
        QString Module;
        QString Text;
    } cases[] = {
        {u"***"_s, u"Version %1.%2.%3"_s.arg(parts[0], parts[1], parts[2])},
        {other, u"Version"_s},
        {Env.Root() + u"/missing"_s, u"Version"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplashVersionText(c.Module), c.Text) << c.Module.toStdString();
}

TEST_F(SplashTest, TheMakersNameOpensOnlyTheHttpsAddressAndOnlyInTheAboutBox)
{
    // Fatal, since the test is about which address gets opened and would prove little with another
    // scheme.
    ASSERT_TRUE(TfrmSplash::CompanyWebAddress.startsWith(u"https://"_s));
    {
        // The inner block destroys the splash before the About box is made, so the two forms do
        // not overlap on the screen.
        const auto splash = Shown(true);
        QTest::mouseClick(splash->laCompany, Qt::LeftButton, {}, Centre(splash->laCompany));
        EXPECT_TRUE(Recorder.Opened.isEmpty()) << "the splash only drags";
    }
    const auto form = Shown(false);
    QTest::mouseClick(form->laCompany, Qt::LeftButton, {}, Centre(form->laCompany));
    // The whole list is compared, so a click that opened the address twice would fail.
    EXPECT_EQ(Recorder.Opened, QList<QUrl>{QUrl(TfrmSplash::CompanyWebAddress)});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SplashTest, CreditsShowAtOnceAndScrollFourSecondsLater)
{
    const auto form = Shown(false);
    QTest::mouseClick(form->laCredits, Qt::LeftButton, {}, Centre(form->laCredits));
    EXPECT_FALSE(form->laCredits->isVisible());
    EXPECT_TRUE(form->bvMarquee->isVisible());
    TMarqueeBox* marquee = form->Marquee;
    // The text is in view right after the click but stands still; the first tick of the timer sets
    // it moving.
    EXPECT_FALSE(marquee->Active());
    EXPECT_EQ(form->Timer1->interval(), 4000);
    EXPECT_EQ(marquee->Interval(), 30);
    EXPECT_EQ(marquee->dy(), 1);
    EXPECT_EQ(marquee->LineSpacing(), 18);
    EXPECT_EQ(marquee->Loop(), TBLoopMode::blmForever);
    EXPECT_EQ(marquee->TextAlign(), TAlignment::taCenter);

    const QStringList credits = marquee->Text();
    // Fatal, because the lines below read fixed positions from the list.
    ASSERT_GE(credits.size(), 6);
    EXPECT_TRUE(credits[0].isEmpty() && credits[1].isEmpty());
    EXPECT_EQ(credits[2], u"<b>Components and libraries</b>"_s);
    EXPECT_TRUE(credits.contains(u"<b>Debugging and testing</b>"_s));
    EXPECT_TRUE(credits.contains(u"<b>Demo audios</b>"_s));
    EXPECT_TRUE(
        credits[credits.indexOf(u"<b>Demo audios</b>"_s) + 1].startsWith(u"<font color=\"#AB916F\">"_s));
    EXPECT_EQ(credits.last(), u"We are sincerely indebted to all of you."_s);

    // The first tick starts the scrolling. The timer is expected to keep running, since the second
    // Fire below asserts that it is active.
    Fire(form->Timer1);
    EXPECT_TRUE(marquee->Active());
    EXPECT_TRUE(marquee->IsScrolling());
    QTest::mouseClick(marquee, Qt::LeftButton, {}, Centre(marquee));
    EXPECT_FALSE(marquee->IsScrolling()) << "a click pauses the credits";
    // A tick after the user's pause must not start the credits again, so the form has to tell its
    // first tick from the later ones.
    Fire(form->Timer1);
    EXPECT_FALSE(marquee->IsScrolling()) << "later ticks leave the scrolling as it is";
    EXPECT_TRUE(form->isVisible()) << "a click on the credits does not close or drag";
}

TEST_F(SplashTest, TheAboutBoxClosesByCloseOrEscapeAndTheMainWindowReappliesItsColours)
{
    // Each way of closing gets a new form and a counter set back to 0, so the single colour scheme
    // call is proved for both.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        Schemes->Count = 0;
        const auto form = Shown(false);
        if (escape)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(form->laClose, Qt::LeftButton, {}, Centre(form->laClose));
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Schemes->Count, 1);
    }
}

TEST_F(SplashTest, TheSplashCannotBeClosedAndGoesByItselfWhenItsTimeIsUp)
{
    // The splash deletes itself when its time is up, so ownership is given up here; a unique_ptr
    // would delete it a second time.
    auto* splash = Shown(true).release();
    // Becomes null when the splash is destroyed, which is how the test sees the deletion without
    // touching a dead object.
    QPointer<TfrmSplash> alive = splash;
    EXPECT_FALSE(splash->laCredits->isVisible());
    EXPECT_FALSE(splash->laClose->isVisible());
    EXPECT_TRUE(splash->laCompany->isVisible());
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 2000);

    // Escape, close and reject are tried one after another. None of them may hide the splash or
    // trigger the colour scheme call, which belongs to its real end.
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_FALSE(splash->close());
    splash->reject();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(Schemes->Count, 0);

    Fire(splash->Timer1);
    // Waits with the event loop running, so a deletion that is put off until control returns to
    // the loop is seen too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(Schemes->Count, 1);
}

TEST_F(SplashTest, LabelsReactInTheAboutBoxWhileEveryOtherPointDragsTheWindow)
{
    // In the splash even the maker's name answers as caption, which makes every point tried here a
    // place to drag by. In the About box the same label answers as client and takes clicks.
    const auto splash = Shown(true);
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{splash->laCompany, splash->laVersion, splash->imgSplash})
        EXPECT_EQ(splash->WMNCHitTest(GlobalCentre(w)), TfrmSplash::THitTest::htCaption)
            << w->objectName().toStdString();

    const auto form = Shown(false);
    // Labels that do something must answer htClient, or a press on them would be taken for the
    // start of a drag. The version text does nothing and drags like the picture.
    const struct
    {
        QWidget* At;
        TfrmSplash::THitTest Answer;
    } about[] = {
        {form->laClose, TfrmSplash::THitTest::htClient},
        {form->laCredits, TfrmSplash::THitTest::htClient},
        {form->laCompany, TfrmSplash::THitTest::htClient},
        {form->laVersion, TfrmSplash::THitTest::htCaption},
        {form->imgSplash, TfrmSplash::THitTest::htCaption},
    };
    for (const auto& c : about)
        EXPECT_EQ(form->WMNCHitTest(GlobalCentre(c.At)), c.Answer) << c.At->objectName().toStdString();

    // A drag on the picture moves the window with the mouse.
    const QPoint start = form->pos();
    // A point on the picture away from the labels. The mouse then moves 30 right and 20 down from
    // it, and the window has to move by just that much.
    const QPoint grip(40, 60);
    QTest::mousePress(form->imgSplash, Qt::LeftButton, {}, grip);
    QTest::mouseMove(form->imgSplash, grip + QPoint(30, 20));
    // The window has moved with the mouse by now, so the pointer is over the same spot of the form
    // again. The release point is worked out from the new position, as the old offset would add a
    // second movement.
    QTest::mouseRelease(form->imgSplash, Qt::LeftButton, {},
                        form->imgSplash->mapFromGlobal(form->mapToGlobal(grip)));
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Recorder.Opened.isEmpty());
}

TEST_F(SplashTest, TheAboutCommandShowsTheBoxModallyAndFreesIt)
{
    bool seen = false;
    // Queued before the call, because ShowAboutBox is modal and comes back only after the box is
    // closed. The callback notes what it saw in one flag, which is checked once the box is gone.
    QueueDialogAnswer<TfrmSplash>([&](TfrmSplash*) {
        seen = frmSplash && frmSplash->isModal() && frmSplash->isVisible() &&
               frmSplash->laClose->isVisible() && frmSplash->parentWidget() == Main.get();
        // Guards the click when the global was not set; the failure then shows in the flag and not
        // as a crash.
        if (frmSplash)
            QTest::mouseClick(frmSplash->laClose, Qt::LeftButton, {}, Centre(frmSplash->laClose));
    });
    ShowAboutBox(Main.get(), ReapplyColours());
    EXPECT_TRUE(seen);
    // Both are checked: the global is cleared, and no form is left among the children of the main
    // window, where a box that was merely hidden would remain.
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(Main->findChildren<TfrmSplash*>().isEmpty());
    EXPECT_EQ(Schemes->Count, 1);
}

#include "SplashTest.moc"
