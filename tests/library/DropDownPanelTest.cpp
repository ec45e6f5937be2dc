// The drop-down panels: toggling by glyph, header and whole row, the heights of both states and of the
// labels, the labels under the mouse and their clicks, the clicked label among sibling panels, and the
// painting of both looks.
#include "DropDownPanel.h"

#include "GuiTestSupport.h"
#include "ObedientStringGridTestSupport.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int Collapsed = 35;
constexpr int Spacing = 16;

// Six labels "L0" .. "L5" with the captions "Task 0" .. and the hints "Hint 0" ...
TPanelLabels SixLabels()
{
    TPanelLabels labels;
    for (int i = 0; i < 6; ++i)
        labels.Add(u"L%1"_s.arg(i), u"Task %1"_s.arg(i), u"Hint %1"_s.arg(i));
    return labels;
}

// A labelled panel 240 pixels wide on a parent, as a form sets it up: header row 35, six labels of 16.
TDropDownPanelWLabels* AddPanel(QWidget& Parent, int Left = 0)
{
    auto* panel = new TDropDownPanelWLabels(&Parent);
    panel->setGeometry(Left, 0, 240, 150);
    panel->SetHeaderCaption(u"Entry tasks"_s);
    panel->SetHeightCollapsed(Collapsed);
    panel->SetLabelSpacing(Spacing);
    panel->SetLines(SixLabels());
    panel->SetAutoHeight(true);
    panel->Loaded();
    return panel;
}

struct PanelWorld
{
    PanelWorld()
    {
        Parent.resize(500, 200);
        Panel = AddPanel(Parent);
        Panel->OnLabelClick = [this](QObject* Sender, const QString& Name, const QString& Caption) {
            Clicks << (Sender == Panel ? u""_s : u"other "_s) + Name + u" "_s + Caption;
        };
        Parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    }
    // The middle of label Index's row, on its caption.
    QPoint OnLabel(int Index) const { return QPoint(40, Collapsed + Index * Spacing + Spacing / 2); }

    QWidget Parent;
    TDropDownPanelWLabels* Panel = nullptr;
    QStringList Clicks;
};

void Click(QWidget* Widget, QPoint At)
{
    SendMouse(Widget, QEvent::MouseButtonPress, Qt::LeftButton, At);
    SendMouse(Widget, QEvent::MouseButtonRelease, Qt::LeftButton, At);
}

void Hover(QWidget* Widget, QPoint At)
{
    SendMouse(Widget, QEvent::MouseMove, Qt::NoButton, At);
}

// Counts the paint events of a widget.
class PaintCounter final : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

TEST(DropDownPanelTest, ThePanelTogglesByItsGlyphOrItsWholeRowAndTellsOfIt)
{
    TDropDownPanel panel;
    panel.resize(200, 50);
    panel.SetHeightCollapsed(Collapsed);
    panel.SetHeightExpanded(100);
    panel.SetExpanded(false);
    EXPECT_EQ(panel.height(), Collapsed);
    QSignalSpy expands(&panel, &TDropDownPanel::OnExpand);
    QSignalSpy collapses(&panel, &TDropDownPanel::OnCollapse);
    QSignalSpy clicks(&panel, &TDropDownPanel::OnClick);

    // The glyph is 9 pixels high in the middle of the header row, from x 10 to 19.
    EXPECT_EQ(panel.GetGlyphRect(), QRect(10, 13, 9, 9));
    Click(&panel, QPoint(60, 17));
    EXPECT_FALSE(panel.Expanded()) << "beside the glyph";
    EXPECT_EQ(clicks.count(), 1);
    Click(&panel, QPoint(14, 17));
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(panel.height(), 100);
    EXPECT_EQ(expands.count(), 1);
    EXPECT_EQ(collapses.count(), 0);

    // The second press of a double click is no click of its own.
    SendMouse(&panel, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(14, 17));
    SendMouse(&panel, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(14, 17));
    SendMouse(&panel, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(14, 17));
    SendMouse(&panel, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(14, 17));
    EXPECT_FALSE(panel.Expanded());
    EXPECT_EQ(collapses.count(), 1);

    panel.SetAllowClickOnWholeRow(true);
    Click(&panel, QPoint(150, 30));
    EXPECT_TRUE(panel.Expanded());
    Click(&panel, QPoint(150, 60));
    EXPECT_TRUE(panel.Expanded()) << "below the header row";
    EXPECT_EQ(clicks.count(), 5);
    EXPECT_EQ(expands.count(), 2);

    // Locked open: the panel opens, shows no glyph and takes no click at all.
    panel.SetExpanded(false);
    panel.SetLockOpen(true);
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(panel.GetGlyphRect(), QRect(0, 13, 5, 9));
    Click(&panel, QPoint(2, 17));
    Click(&panel, QPoint(150, 17));
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(clicks.count(), 5);
    EXPECT_EQ(collapses.count(), 1);
    panel.SetLockOpen(false);
    const QImage open = Grabbed(panel);
    EXPECT_TRUE(ShowsPicture(open, LoadBitmapResource(u"BMP_MINUS_CYAN"_s), 10, 13));
    panel.SetLockOpen(true);
    EXPECT_FALSE(ShowsPicture(Grabbed(panel), LoadBitmapResource(u"BMP_MINUS_CYAN"_s), 10, 13));
}

TEST(DropDownPanelTest, HeightsFollowTheStateAndTheLabels)
{
    TDropDownPanelWLabels panel;
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(panel.HeightCollapsed(), 20);
    EXPECT_EQ(panel.HeightExpanded(), 150);
    EXPECT_EQ(panel.height(), 150);
    EXPECT_EQ(panel.Color(), clCream);
    EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvLowered);

    // A height of the other state waits for that state.
    panel.SetHeightCollapsed(Collapsed);
    EXPECT_EQ(panel.height(), 150);
    panel.SetExpanded(false);
    EXPECT_EQ(panel.height(), Collapsed);

    // Six labels of 16 under a header of 35: 131, no margin.
    panel.SetLabelSpacing(Spacing);
    panel.SetLines(SixLabels());
    panel.SetAutoHeight(true);
    EXPECT_EQ(panel.HeightExpanded(), 131);
    EXPECT_EQ(panel.height(), Collapsed);
    panel.SetExpanded(true);
    EXPECT_EQ(panel.height(), 131);

    // Loaded takes the present height as the height of the present state (then AutoHeight's).
    TDropDownPanelWLabels loaded;
    loaded.SetHeightCollapsed(Collapsed);
    loaded.SetHeight(90);
    loaded.SetCaption(u"ddTasks"_s);
    loaded.Loaded();
    EXPECT_EQ(loaded.HeightExpanded(), 90);
    EXPECT_EQ(loaded.Caption(), QString());
    loaded.SetExpanded(false);
    loaded.SetExpanded(true);
    EXPECT_EQ(loaded.height(), 90);
}

TEST(DropDownPanelTest, LabelsUnderTheMouseAndTheirClicks)
{
    PanelWorld w;
    TDropDownPanelWLabels& p = *w.Panel;
    p.SetLabelEnabled(u"L2"_s, false);

    Hover(&p, w.OnLabel(1));
    EXPECT_EQ(p.HotIndex(), 1);
    EXPECT_EQ(p.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(p.statusTip(), u"Hint 1"_s);
    const QRect row1 = p.GetLabelRect(1);
    EXPECT_GT(CountPixels(Grabbed(p), row1, clBlue), 0) << "in the highlight font";

    // A disabled label is no label for the mouse.
    Hover(&p, w.OnLabel(2));
    EXPECT_EQ(p.HotIndex(), -1);
    EXPECT_EQ(p.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(p.statusTip(), QString());
    EXPECT_EQ(CountPixels(Grabbed(p), p.GetLabelRect(2), clBlue), 0);
    Click(&p, w.OnLabel(2));
    EXPECT_EQ(w.Clicks, QStringList{});
    p.ClickLabel(u"L2"_s);
    EXPECT_EQ(w.Clicks, QStringList{u"L2 Task 2"_s}) << "ClickLabel selects it all the same";
    p.ClickLabel(u"l2"_s);
    EXPECT_EQ(w.Clicks.size(), 1) << "names are case-sensitive";

    Click(&p, w.OnLabel(4));
    EXPECT_EQ(w.Clicks.last(), u"L4 Task 4"_s);
    EXPECT_EQ(p.ClickedIndex(), 4);
    EXPECT_TRUE(p.Expanded()) << "a label click does not toggle";

    // The header: the glyph, the caption and 25 pixels more toggle; the hand shows there.
    const int clickRight = 19 + QFontMetrics(p.font()).horizontalAdvance(u"Entry tasks"_s) + 25;
    EXPECT_EQ(p.GetClickRect(), QRect(0, 0, clickRight, Collapsed));
    Hover(&p, QPoint(clickRight - 1, 10));
    EXPECT_EQ(p.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(p.HotHeader());
    Click(&p, QPoint(clickRight, 10));
    EXPECT_TRUE(p.Expanded());
    Click(&p, QPoint(clickRight - 1, 10));
    EXPECT_FALSE(p.Expanded());
    EXPECT_EQ(p.height(), Collapsed);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&p, &leave);
    EXPECT_FALSE(p.HotHeader());
    EXPECT_EQ(p.HotIndex(), -1);
    EXPECT_EQ(p.cursor().shape(), Qt::ArrowCursor);
}

TEST(DropDownPanelTest, EnablingALabelRepaintsOnlyWhenItsFlagChanges)
{
    PanelWorld w;
    PaintCounter counter;
    w.Panel->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.Paints = 0;
    w.Panel->SetLabelEnabled(u"L1"_s, true);
    w.Panel->SetLabelEnabled(u"nobody"_s, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);
    w.Panel->SetLabelEnabled(u"L1"_s, false);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.Paints, 0);
    EXPECT_FALSE(w.Panel->LabelEnabled(1));
    EXPECT_GT(CountPixels(Grabbed(*w.Panel), w.Panel->GetLabelRect(1), clSilver), 0)
        << "in the disabled font";
}

TEST(DropDownPanelTest, TheClickedLabelIsOnePerParentWhenShown)
{
    PanelWorld w;
    TDropDownPanelWLabels* sibling = AddPanel(w.Parent, 250);
    QWidget elsewhere;
    TDropDownPanelWLabels* stranger = AddPanel(elsewhere);
    stranger->ClickLabel(u"L3"_s);
    sibling->show();

    Click(w.Panel, w.OnLabel(0));
    EXPECT_EQ(w.Panel->ClickedIndex(), 0);
    Hover(w.Panel, QPoint(200, 140));
    EXPECT_GT(CountPixels(Grabbed(*w.Panel), w.Panel->GetLabelRect(0), clBlue), 0)
        << "kept in the clicked font";
    Click(sibling, w.OnLabel(5));
    EXPECT_EQ(w.Panel->ClickedIndex(), -1);
    EXPECT_EQ(sibling->ClickedIndex(), 5);
    EXPECT_EQ(stranger->ClickedIndex(), 3) << "another parent's panel";

    // Without ShowClickedLabel no label stays in the clicked font, and the siblings keep theirs.
    w.Panel->SetShowClickedLabel(false);
    Click(w.Panel, w.OnLabel(1));
    Hover(w.Panel, QPoint(200, 140));
    EXPECT_EQ(w.Panel->ClickedIndex(), 1);
    EXPECT_EQ(sibling->ClickedIndex(), 5);
    EXPECT_EQ(CountPixels(Grabbed(*w.Panel), QRect(0, Collapsed, 240, 6 * Spacing), clBlue), 0);
}

TEST(DropDownPanelTest, LabelsAddedAfterTheLayoutAreEnabledLabels)
{
    PanelWorld w;
    w.Panel->Lines().Add(u"L6"_s, u"Task 6"_s, u"Hint 6"_s);
    w.Panel->SetAutoHeight(true);
    Hover(w.Panel, w.OnLabel(6));
    EXPECT_EQ(w.Panel->HotIndex(), 6);
    Click(w.Panel, w.OnLabel(6));
    EXPECT_EQ(w.Clicks, QStringList{u"L6 Task 6"_s});
    w.Panel->SetLabelEnabled(u"L6"_s, false);
    EXPECT_FALSE(w.Panel->LabelEnabled(6));
    w.Panel->SetLines(TPanelLabels());
    Hover(w.Panel, w.OnLabel(0));
    EXPECT_EQ(w.Panel->HotIndex(), -1);
    Grabbed(*w.Panel);
}

TEST(DropDownPanelTest, LabelsKeepTheirFontsWhateverThePanelsFont)
{
    PanelWorld w;
    TDropDownPanelWLabels* bold = AddPanel(w.Parent, 250);
    QFont font = bold->font();
    font.setBold(true);
    bold->setFont(font);
    const QRect labels(0, Collapsed, 240, 6 * Spacing);
    EXPECT_EQ(Grabbed(*w.Panel).copy(labels), Grabbed(*bold).copy(labels));
}

TEST(DropDownPanelTest, TheFancierLookPaintsFrameHeaderAndHotGlyph)
{
    PanelWorld w;
    TDropDownPanelWLabels& p = *w.Panel;
    p.SetHeaderColor(RGB(200, 120, 40));
    const int width = p.width();
    const int height = p.height();
    const int middle = height / 2;
    {
        const ScopedScreenDepth depth(32);
        const QImage image = Grabbed(p);
        EXPECT_EQ(PixelAt(image, width - 5, middle), clSilver) << "the shadow";
        EXPECT_EQ(PixelAt(image, width - 6, middle), clGray) << "the frame";
        EXPECT_EQ(PixelAt(image, 5, middle), clGray);
        EXPECT_EQ(PixelAt(image, 3, middle), clCream) << "outside the frame";
        EXPECT_EQ(PixelAt(image, 5, 2), clCream) << "the header is clipped to the frame";
        // The band: from the header colour at the left to white at the right, rows 6 to 31.
        const TColor nearRight = PixelAt(image, width - 7, 20);
        EXPECT_TRUE(GetRValue(nearRight) > 240 && GetGValue(nearRight) > 240 && GetBValue(nearRight) > 240);
        EXPECT_NE(PixelAt(image, 120, 20), RGB(200, 120, 40));
        EXPECT_EQ(PixelAt(image, 120, Collapsed - 3), clCream);
        // The expanded panel's glyph at the glyph rectangle grown by 1 and 3.
        EXPECT_TRUE(ShowsPicture(image, LoadBitmapResource(u"BMP_COLLAPSE_WHITE_NORMAL"_s), 9, 10));
    }
    {
        const ScopedScreenDepth depth(16);
        const QImage image = Grabbed(p);
        EXPECT_EQ(PixelAt(image, width - 7, 20), RGB(200, 120, 40));
        EXPECT_EQ(PixelAt(image, 120, 20), RGB(200, 120, 40));
    }
    Hover(&p, QPoint(14, 17));
    EXPECT_TRUE(ShowsPicture(Grabbed(p), LoadBitmapResource(u"BMP_COLLAPSE_WHITE_HIGHLIGHTED"_s), 9, 10));
    Click(&p, QPoint(14, 17));
    EXPECT_TRUE(ShowsPicture(Grabbed(p), LoadBitmapResource(u"BMP_EXPAND_WHITE_HIGHLIGHTED"_s), 9, 10));
    p.SetLockOpen(true);
    EXPECT_FALSE(ShowsPicture(Grabbed(p), LoadBitmapResource(u"BMP_COLLAPSE_WHITE_HIGHLIGHTED"_s), 9, 10));
    EXPECT_FALSE(ShowsPicture(Grabbed(p), LoadBitmapResource(u"BMP_COLLAPSE_WHITE_NORMAL"_s), 9, 10));
}

TEST(DropDownPanelTest, AHeaderCaptionTooWideEndsInAnEllipsis)
{
    const QString caption = u"Tasks for the entries of the current bookmark set and category"_s;
    QWidget parent;
    const auto paint = [&parent](const QString& Caption) {
        auto* panel = new TDropDownPanelWLabels(&parent);
        panel->setGeometry(0, 0, 160, 60);
        panel->SetHeaderCaption(Caption);
        const QImage image = Grabbed(*panel).copy(0, 0, 160, 20);
        delete panel;
        return image;
    };
    // The header text of the fancier look starts at 19 + 10 + 4 and ends inside the rounded frame,
    // whose right line is at 160 - 6.
    const QString elided = QFontMetrics(parent.font()).elidedText(caption, Qt::ElideRight, 160 - 7 - 33);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    EXPECT_EQ(paint(caption), paint(elided));
}

TEST(DropDownPanelTest, ALabelTooWideForThePanelEndsInAnEllipsisInsideTheFrame)
{
    // The task pane's labels in a pane narrower than their captions: each label ends inside the rounded
    // frame in an ellipsis, instead of running under its edge.
    const QString caption = u"Add selected entries to bookmark set..."_s;
    for (const bool fancier : {true, false}) {
        SCOPED_TRACE(fancier ? "fancier look" : "plain look");
        QWidget parent;
        auto* panel = new TDropDownPanelWLabels(&parent);
        panel->SetFancierLook(fancier);
        panel->setGeometry(0, 0, 160, 60);
        panel->SetHeightCollapsed(Collapsed);
        panel->SetLabelSpacing(Spacing);
        TPanelLabels labels;
        labels.Add(u"laLong"_s, caption, {});
        labels.Add(u"laShort"_s, u"Manage"_s, {});
        panel->SetLines(labels);
        const int right = fancier ? 160 - 7 : 160;
        EXPECT_EQ(panel->InnerRight(), right);
        const QRect rect = panel->GetLabelRect(0);
        EXPECT_EQ(rect.x() + rect.width(), right) << "bounded by the inside of the panel";
        const QFontMetrics metrics(panel->LabelFont().Font);
        EXPECT_EQ(panel->GetLabelRect(1).width(), metrics.horizontalAdvance(u"Manage"_s) + 45 - rect.x())
            << "a caption that fits keeps the rectangle of its width";

        // Painted with the label's ellipsis: the same picture as the elided caption, which fits.
        const auto paint = [panel](const QString& Caption) {
            TPanelLabels one;
            one.Add(u"laLong"_s, Caption, {});
            panel->SetLines(one);
            return Grabbed(*panel).copy(0, Collapsed, 160, Spacing);
        };
        const QString elided = metrics.elidedText(caption, Qt::ElideRight, rect.width());
        ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
        EXPECT_EQ(paint(caption), paint(elided));
    }
}
