#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"

#include "ResBtBtnTestSupport.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {
const QString Arrow = QStringLiteral("BMP_ARROWDN_CYAN_NORMAL");
const QString TestIcon = QStringLiteral("ico_test_16x16"); // a test picture, named in lower case

// The leftmost pixel of Color in the caption band of a button (inside its frame); -1 when none.
int LeftmostInk(const QImage& Image, TColor Color)
{
    for (int x = 2; x < Image.width() - 3; ++x)
        for (int y = 3; y < Image.height() - 3; ++y)
            if (Pixel(Image, x, y) == Color)
                return x;
    return -1;
}

// The non-olive pixels of Picture drawn at (X, Y), each through Look.
template <typename F>
::testing::AssertionResult ShowsGlyph(const QImage& Image, const QImage& Picture, int X, int Y, F Look)
{
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) {
            const TColor source = FromQColor(Picture.pixelColor(x, y));
            if (source != clOlive && Pixel(Image, X + x, Y + y) != Look(source))
                return ::testing::AssertionFailure() << "glyph pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

struct Button
{
    Button()
    {
        SetTestBackground(Btn);
        Btn.setText(QStringLiteral("Caption"));
        Btn.show();
    }
    TResBitBtn Btn;
};
} // namespace

TEST(ResBtBtnTest, NamesBeginningWithIcoInAnyCaseAreIcons)
{
    const struct
    {
        const char* Name;
        bool Icon;
    } cases[] = {{"ICO_STOP_RED_16x16", true},
                 {"ico_test", true},
                 {"IcOn", true},
                 {"ICO", true},
                 {"BMP_OK", false},
                 {"IC", false},
                 {"", false},
                 {"XICO", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsIconResourceName(QString::fromLatin1(c.Name)), c.Icon);
    }
}

TEST(ResBtBtnTest, AResImageDrawsAnIconWithItsTransparencyAndABitmapOnTheKey)
{
    TResImage image;
    SetTestBackground(image);
    image.resize(20, 20);
    image.show();
    EXPECT_TRUE(OnlyBackground(Painted(image))) << "nothing without a resource";

    // The test icon: a red ring, an opaque olive square inside, transparent around.
    image.SetResourceId(TestIcon);
    QImage shown = Painted(image);
    EXPECT_EQ(Pixel(shown, 1 + 7, 1 + 7), clOlive);
    EXPECT_EQ(Pixel(shown, 1 + 2, 1 + 2), RGB(200, 0, 0));
    EXPECT_EQ(Pixel(shown, 1, 1), TestBackground);

    image.SetResourceId(Arrow);
    EXPECT_TRUE(ShowsBitmap(Painted(image), LoadBitmapResource(Arrow), 1, 1));
    image.SetResourceId(QStringLiteral("NO_SUCH_PICTURE"));
    EXPECT_TRUE(OnlyBackground(Painted(image)));

    // A click, and a double click that makes no second click.
    QSignalSpy clicks(&image, &TResImage::OnClick);
    QSignalSpy doubles(&image, &TResImage::OnDblClick);
    Mouse(image, QEvent::MouseButtonPress, QPoint(3, 3));
    Mouse(image, QEvent::MouseButtonRelease, QPoint(3, 3));
    Mouse(image, QEvent::MouseButtonDblClick, QPoint(3, 3));
    Mouse(image, QEvent::MouseButtonRelease, QPoint(3, 3));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 1);
}

TEST(ResBtBtnTest, TheGlyphSitsAtTheMarginAndTheCaptionAfterIt)
{
    Button b;
    EXPECT_EQ(b.Btn.width(), 110);
    EXPECT_EQ(b.Btn.Margin(), -1);
    const QImage plain = Painted(b.Btn);
    EXPECT_EQ(b.Btn.Margin(), 6);
    EXPECT_NE(Pixel(plain, 50, 2), TestBackground) << "the face";
    const int plainStart = LeftmostInk(plain, clBlack);
    EXPECT_GE(plainStart, 6);
    EXPECT_LE(plainStart, 8);

    // A name that loads nothing paints as no glyph at all.
    b.Btn.SetResourceId(QStringLiteral("NO_SUCH_PICTURE"));
    EXPECT_EQ(Painted(b.Btn), plain);

    // Left-justified: the glyph at the margin, centred vertically, the caption 6 pixels after it.
    const QImage glyph = LoadBitmapResource(Arrow);
    b.Btn.SetResourceId(Arrow);
    QImage shown = Painted(b.Btn);
    EXPECT_TRUE(ShowsGlyph(shown, glyph, 6, (25 - 16) / 2, [](TColor C) { return C; }));
    EXPECT_EQ(LeftmostInk(shown, clBlack) - plainStart, 16 + 6);

    // Centred: glyph and caption centred as a group, the caption left-aligned after the glyph.
    b.Btn.SetAlignment(TAlignment::taCenter);
    const int captionWidth = b.Btn.fontMetrics().horizontalAdvance(b.Btn.text());
    const int x = (110 - captionWidth - 16 - 12) / 2;
    shown = Painted(b.Btn);
    EXPECT_TRUE(ShowsGlyph(shown, glyph, x, 4, [](TColor C) { return C; }));
    EXPECT_EQ(LeftmostInk(shown, clBlack) - plainStart, x + 16 + 6 - 6);

    // Pressed: glyph and caption one pixel right and down.
    b.Btn.SetAlignment(TAlignment::taLeftJustify);
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(50, 12));
    EXPECT_TRUE(b.Btn.Down());
    shown = Painted(b.Btn);
    EXPECT_TRUE(ShowsGlyph(shown, glyph, 7, 5, [](TColor C) { return C; }));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(50, 12));
    EXPECT_FALSE(b.Btn.Down());
}

TEST(ResBtBtnTest, ALaidOutButtonShowsItsWholeCaptionAfterItsGlyph)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* button = new TResBitBtn(QStringLiteral("Save and close"), &row);
    button->SetResourceId(Arrow);
    layout->addWidget(button);
    layout->addStretch(1);
    row.resize(600, 40);
    row.show();
    layout->activate();
    const int caption = button->fontMetrics().horizontalAdvance(button->text());
    EXPECT_GE(button->width(), 6 + 16 + 6 + caption) << "margin, glyph, gap and the whole caption";
    EXPECT_LE(button->sizeHint().width(), 6 + 16 + 6 + caption + 6 + 40) << "and not much more";
}

TEST(ResBtBtnTest, ADisabledButtonShowsGreyTextAndAGreyedGlyph)
{
    Button b;
    b.Btn.SetResourceId(Arrow);
    b.Btn.setEnabled(false);
    const QImage shown = Painted(b.Btn);
    EXPECT_TRUE(ShowsGlyph(shown, LoadBitmapResource(Arrow), 6, 4, Greyed));
    EXPECT_GT(LeftmostInk(shown, RGB(164, 164, 164)), 6 + 16);
    EXPECT_EQ(LeftmostInk(shown, clBlack), -1);

    // A disabled icon glyph is not drawn, but keeps its place.
    b.Btn.SetResourceId(TestIcon);
    const QImage icon = Painted(b.Btn);
    EXPECT_EQ(LeftmostInk(icon, clOlive), -1);
    EXPECT_EQ(LeftmostInk(icon, RGB(164, 164, 164)), LeftmostInk(shown, RGB(164, 164, 164)));
}

TEST(ResBtBtnTest, AnIconGlyphIsDrawnWithItsTransparency)
{
    Button b;
    b.Btn.SetResourceId(TestIcon);
    const QImage shown = Painted(b.Btn);
    EXPECT_EQ(Pixel(shown, 6 + 7, 4 + 7), clOlive);
    EXPECT_EQ(Pixel(shown, 6 + 2, 4 + 2), RGB(200, 0, 0));
}

TEST(ResBtBtnTest, HotLookAndAFaceThatShowsOnlyWhileTheMouseIsOver)
{
    Button b;
    b.Btn.SetHideBorderOnExit(true);
    QSignalSpy clicks(&b.Btn, &QPushButton::clicked);
    EXPECT_EQ(Pixel(Painted(b.Btn), 50, 2), TestBackground);
    EXPECT_GE(LeftmostInk(Painted(b.Btn), clBlack), 6);

    Enter(b.Btn);
    EXPECT_TRUE(b.Btn.Hot());
    QImage shown = Painted(b.Btn);
    EXPECT_NE(Pixel(shown, 50, 2), TestBackground);
    EXPECT_GE(LeftmostInk(shown, RGB(0, 0, 128)), 6);

    // Pressed, then the mouse leaves while the button is held: the pressed and hot looks go.
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(50, 12));
    EXPECT_TRUE(b.Btn.Down());
    Mouse(b.Btn, QEvent::MouseMove, QPoint(200, 12));
    EXPECT_FALSE(b.Btn.Down());
    EXPECT_FALSE(b.Btn.Hot());
    EXPECT_EQ(Pixel(Painted(b.Btn), 50, 2), TestBackground);
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(200, 12));
    EXPECT_EQ(clicks.count(), 0);

    // Back in, a press and a release click.
    Enter(b.Btn);
    Mouse(b.Btn, QEvent::MouseButtonPress, QPoint(50, 12));
    Mouse(b.Btn, QEvent::MouseButtonRelease, QPoint(50, 12));
    EXPECT_EQ(clicks.count(), 1);
    Leave(b.Btn);
    EXPECT_FALSE(b.Btn.Hot());
}

TEST(ResBtBtnTest, ATransparentButtonMarksItsCornersWhileHotOrPressed)
{
    TBTransparentButton button;
    SetTestBackground(button);
    button.resize(24, 24);
    button.show();
    QSignalSpy clicks(&button, &TResImage::OnClick);

    // Without its bitmap it draws nothing and still clicks.
    button.SetResourceId(QStringLiteral("NO_SUCH_PICTURE"));
    Enter(button);
    EXPECT_TRUE(OnlyBackground(Painted(button)));
    Mouse(button, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(button, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    Leave(button);

    const QImage glyph = LoadBitmapResource(Arrow);
    button.SetResourceId(Arrow);
    QImage shown = Painted(button);
    EXPECT_TRUE(ShowsBitmap(shown, glyph, 4, 4));
    EXPECT_EQ(Pixel(shown, 0, 0), TestBackground);

    const TColor red = RGB(222, 3, 3);
    Enter(button);
    shown = Painted(button);
    EXPECT_TRUE(ShowsBitmap(shown, glyph, 4, 4));
    // Each mark: 6 pixels down the edge and 6 along it, the far end left out, as a pen draws.
    const struct
    {
        int X;
        int Y;
        bool Red;
    } hot[] = {{0, 0, true},   {0, 5, true},   {5, 0, true},   {6, 0, false},  {0, 6, false},
               {1, 1, false},  {23, 0, true},  {23, 5, true},  {18, 0, true},  {17, 0, false},
               {0, 23, true},  {0, 18, true},  {5, 23, true},  {6, 23, false}, {23, 23, true},
               {23, 18, true}, {18, 23, true}, {17, 23, false}};
    for (const auto& p : hot) {
        SCOPED_TRACE(testing::Message() << "hot " << p.X << "," << p.Y);
        EXPECT_EQ(Pixel(shown, p.X, p.Y) == red, p.Red);
    }

    // Pressed: the glyph one pixel right and down, the marks two pixels further in.
    Mouse(button, QEvent::MouseButtonPress, QPoint(10, 10));
    shown = Painted(button);
    EXPECT_TRUE(ShowsBitmap(shown, glyph, 5, 5));
    EXPECT_EQ(Pixel(shown, 2, 2), red);
    EXPECT_EQ(Pixel(shown, 2, 7), red);
    EXPECT_EQ(Pixel(shown, 0, 0), TestBackground);
    EXPECT_EQ(Pixel(shown, 21, 21), red);
    // Leaving keeps it pressed; the release clears it.
    Leave(button);
    EXPECT_TRUE(button.Down());
    Mouse(button, QEvent::MouseButtonRelease, QPoint(40, 40));
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(clicks.count(), 1);

    // Disabled: greyed, without marks even under the mouse.
    button.setEnabled(false);
    Enter(button);
    shown = Painted(button);
    EXPECT_TRUE(ShowsBitmap(shown, glyph, 4, 4, Greyed));
    EXPECT_EQ(Pixel(shown, 0, 0), TestBackground);
}

TEST(ResourceButtons, EachKeepsItsOwnRuleForTheMouseWhileDisabled)
{
    // Hot and Down of each button type, through its own accessors.
    struct TCase
    {
        const char* Name;
        std::function<std::unique_ptr<QWidget>()> Make;
        std::function<bool(QWidget&)> Hot;
        std::function<bool(QWidget&)> Down;
        bool HotWhileDisabled; // entering a disabled button makes it hot
        bool HotAfterEnabling; // a move over it after it is enabled again makes it hot
        bool DownAfterLeaving; // the mouse leaves a pressed button: it stays down
    };
    const TCase cases[] = {
        {"TResBitBtn", [] { return std::make_unique<TResBitBtn>(QStringLiteral("OK"), nullptr); },
         [](QWidget& w) { return static_cast<TResBitBtn&>(w).Hot(); },
         [](QWidget& w) { return static_cast<TResBitBtn&>(w).Down(); }, false, true, false},
        {"TBTransparentButton", [] { return std::make_unique<TBTransparentButton>(); },
         [](QWidget& w) { return static_cast<TBTransparentButton&>(w).Hot(); },
         [](QWidget& w) { return static_cast<TBTransparentButton&>(w).Down(); }, true, true, true},
        {"TResSpeedBtn3State", [] { return std::make_unique<TResSpeedBtn3State>(); },
         [](QWidget& w) { return static_cast<TResSpeedBtn3State&>(w).Hot(); },
         [](QWidget& w) { return static_cast<TResSpeedBtn3State&>(w).Down(); }, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QWidget> button = c.Make();
        button->resize(40, 20);
        button->show();
        button->setEnabled(false);
        Enter(*button);
        EXPECT_EQ(c.Hot(*button), c.HotWhileDisabled);
        button->setEnabled(true);
        Mouse(*button, QEvent::MouseMove, QPoint(5, 5));
        EXPECT_EQ(c.Hot(*button), c.HotAfterEnabling);

        Leave(*button);
        Enter(*button);
        EXPECT_TRUE(c.Hot(*button));
        Mouse(*button, QEvent::MouseButtonPress, QPoint(5, 5));
        EXPECT_TRUE(c.Down(*button));
        Mouse(*button, QEvent::MouseMove, QPoint(200, 5));
        EXPECT_FALSE(c.Hot(*button));
        EXPECT_EQ(c.Down(*button), c.DownAfterLeaving);
        Mouse(*button, QEvent::MouseButtonRelease, QPoint(200, 5));
        EXPECT_FALSE(c.Down(*button));
    }
}
