/*
 * Checks a label that fills the room beside its caption with a leader of dots, first in the text
 * it gives for painting and then in the pixels of a grabbed image. The alignment decides on which
 * side of the caption the dots stand.
 */
#include "EllipsisLabel.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

TEST(EllipsisLabel, TheLeaderFollowsOrPrecedesTheCaption)
{
    TEllipsisLabel label(QStringLiteral("Name"));
    // The painted text carries a fixed run of 300 dots whatever the label's width.
    const QString dots(300, QLatin1Char('.'));
    EXPECT_TRUE(label.ShowEllipsis());
    EXPECT_EQ(label.PaintedText(), QStringLiteral("Name") + dots);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label.PaintedText(), dots + QStringLiteral("Name"));
    label.SetShowEllipsis(false);
    EXPECT_EQ(label.PaintedText(), QStringLiteral("Name"));
    EXPECT_EQ(label.text(), QStringLiteral("Name")) << "the caption itself stays";
}

TEST(EllipsisLabel, DotsRunToTheEdge)
{
    const TColor ink = RGB(0, 0, 200);
    const TColor paper = clWhite;
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        TEllipsisLabel label(QStringLiteral("Name"));
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, ToQColor(ink));
        palette.setColor(QPalette::Window, ToQColor(paper));
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        label.resize(200, 20);
        if (right)
            label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Ten columns near the edge away from the caption: 189 to 198 of 200, or 1 to 10 when
        // right-aligned.
        const QRect farEnd = right ? QRect(1, 0, 10, 20) : QRect(189, 0, 10, 20);
        const int area = farEnd.width() * farEnd.height();
        EXPECT_LT(CountPixels(Grabbed(label), farEnd, paper), area) << "dots at the far edge";
        label.SetShowEllipsis(false);
        EXPECT_EQ(CountPixels(Grabbed(label), farEnd, paper), area);
        EXPECT_LE(label.sizeHint().width(), 100) << "the leader does not widen the label";
    }
}
