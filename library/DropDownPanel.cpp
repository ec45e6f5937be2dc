/*
 * Draws a panel that folds between two heights and, in the derived class, lists clickable text
 * lines below the header. Mouse events become Click, MouseMove and MouseLeave calls, which the
 * derived class extends, running the base version first. FExpanded decides which of the two stored
 * heights applies, and GetGlyphRect is the anchor from which header texts, click areas and label
 * rectangles are measured. The clicked and the hot label are kept as indexes into FLines, with -1
 * for none, and the enabled flags in FEnabled run parallel to the lines.
 */
#include "DropDownPanel.h"

#include "CtrlUtil.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int GlyphHeight = 9;
// The header area whose glyph changes with the mouse over the header.
constexpr int HeaderGlyphAreaWidth = 25;
constexpr TColor FrameColor = RGB(128, 128, 128);

QImage LoadGlyph(const QString& Name, const QString& Fallback = QString())
{
    const QImage glyph = LoadBitmapResource(Name);
    return glyph.isNull() && !Fallback.isEmpty() ? LoadBitmapResource(Fallback) : glyph;
}

// The edge just past the rectangle: x 10 and width 9 give 19, where QRect::right() would give 18.
int Right(const QRect& Rect)
{
    return Rect.x() + Rect.width();
}

// A rounded rectangle outline (and fill) over X1..X2 - 1 by Y1..Y2 - 1, with corner ellipses of 10 x 10.
void RoundRect(QPainter& Canvas, int X1, int Y1, int X2, int Y2)
{
    // A one pixel pen draws the right and bottom lines one pixel beyond the QRect's size, hence
    // the extra - 1: X1 = 5 and X2 = 105 put the lines at x = 5 and x = 104.
    Canvas.drawRoundedRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), 5, 5);
}

// A font kept apart from the panel's own: every property counts as set, so painting with it does not
// take the panel font's weight, size or family for the properties the caller left alone.
TFont Kept(TFont Font)
{
    Font.Font.setResolveMask(QFont::AllPropertiesResolved);
    return Font;
}

void DrawTextLine(QPainter& Canvas, const QRect& Rect, const QString& Text)
{
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(Text, Qt::ElideRight, Rect.width()));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// TDropDownPanel

TDropDownPanel::TDropDownPanel(QWidget* Parent) : QFrame(Parent)
{
    // Without tracking, Qt sends move events only while a button is down, and neither the cursor
    // nor the hot label would follow the mouse.
    setMouseTracking(true);
    FPlusGlyph = LoadGlyph(QStringLiteral("BMP_PLUS_CYAN"), QStringLiteral("BMP_TREE_EXPAND"));
    FMinusGlyph = LoadGlyph(QStringLiteral("BMP_MINUS_CYAN"), QStringLiteral("BMP_TREE_COLLAPSE"));
    FExpandWhiteNormal = LoadGlyph(QStringLiteral("BMP_EXPAND_WHITE_NORMAL"));
    FExpandWhiteHighlighted = LoadGlyph(QStringLiteral("BMP_EXPAND_WHITE_HIGHLIGHTED"));
    FCollapseWhiteNormal = LoadGlyph(QStringLiteral("BMP_COLLAPSE_WHITE_NORMAL"));
    FCollapseWhiteHighlighted = LoadGlyph(QStringLiteral("BMP_COLLAPSE_WHITE_HIGHLIGHTED"));
}

void TDropDownPanel::SetExpanded(bool Value)
{
    FExpanded = Value;
    // OnExpand and OnCollapse are emitted by Click, not here, so folding the panel from code does
    // not report them.
    SetHeight(FExpanded ? FHeightExpanded : FHeightCollapsed);
    update();
}

void TDropDownPanel::SetHeightCollapsed(int Value)
{
    FHeightCollapsed = Value;
    // The value takes effect at once only in the state it belongs to; otherwise it waits for the
    // next SetExpanded.
    if (!FExpanded)
        SetHeight(Value);
}

void TDropDownPanel::SetHeightExpanded(int Value)
{
    FHeightExpanded = Value;
    if (FExpanded)
        SetHeight(Value);
}

void TDropDownPanel::SetLockOpen(bool Value)
{
    FLockOpen = Value;
    // Locking unfolds the panel; unlocking leaves it as it is.
    if (Value)
        SetExpanded(true);
    update();
}

void TDropDownPanel::SetAllowClickOnWholeRow(bool Value)
{
    FAllowClickOnWholeRow = Value;
}

void TDropDownPanel::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

void TDropDownPanel::SetBevelOuter(TBevelCut Value)
{
    FBevelOuter = Value;
    update();
}

void TDropDownPanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

void TDropDownPanel::SetHeight(int Value)
{
    // A fixed height sets minimum and maximum together, so a layout can neither stretch nor
    // squeeze the panel.
    setFixedHeight(std::max(0, Value));
}

void TDropDownPanel::Loaded()
{
    // The present height is taken as the height of the present state; the height of the other
    // state keeps its value.
    if (FExpanded)
        FHeightExpanded = height();
    else
        FHeightCollapsed = height();
}

QRect TDropDownPanel::GetGlyphRect() const
{
    // Centres the glyph in the header: a collapsed height of 20 gives top (20 - 9) / 2 = 5. A
    // locked panel paints no glyph and gets a narrower rectangle at the left edge, which moves the
    // texts measured from it to the left.
    const int top = (FHeightCollapsed - GlyphHeight) / 2;
    return FLockOpen ? MakeRect(0, top, 5, top + GlyphHeight) : MakeRect(10, top, 19, top + GlyphHeight);
}

QRect TDropDownPanel::GetClickRect() const
{
    return FAllowClickOnWholeRow ? MakeRect(0, 0, width(), FHeightCollapsed) : GetGlyphRect();
}

void TDropDownPanel::Click(QPoint Pos)
{
    // A locked panel emits none of the three signals.
    if (FLockOpen)
        return;
    if (GetClickRect().contains(Pos)) {
        // The state changes before the signal, so a handler already sees the new state and height.
        // OnClick follows for a click anywhere on the panel, whether it folded or not.
        SetExpanded(!FExpanded);
        if (FExpanded)
            emit OnExpand();
        else
            emit OnCollapse();
    }
    emit OnClick();
}

void TDropDownPanel::MouseMove(QPoint Pos)
{
    if (!FLockOpen && GetClickRect().contains(Pos))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TDropDownPanel::MouseLeave()
{
    unsetCursor();
}

void TDropDownPanel::PaintPlain(QPainter& Canvas)
{
    const QRect area = rect();
    Canvas.fillRect(area, ToQColor(FColor));
    if (FBevelOuter != TBevelCut::bvNone) {
        const bool raised = FBevelOuter == TBevelCut::bvRaised;
        const QColor topLeft = ToQColor(raised ? clBtnHighlight : clBtnShadow);
        const QColor bottomRight = ToQColor(raised ? clBtnShadow : clBtnHighlight);
        DrawHLine(Canvas, 0, width(), 0, topLeft);
        DrawVLine(Canvas, 0, 0, height(), topLeft);
        // Drawn after the top and left lines, these two take over the corners they share with
        // them.
        DrawHLine(Canvas, 0, width(), height() - 1, bottomRight);
        DrawVLine(Canvas, width() - 1, 0, height(), bottomRight);
    }
    if (!FCaption.isEmpty()) {
        Canvas.setPen(palette().color(QPalette::WindowText));
        Canvas.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
    if (!FLockOpen) {
        const QRect glyph = GetGlyphRect();
        DrawTransparentBitmap(Canvas, FExpanded ? FMinusGlyph : FPlusGlyph, glyph.left(), glyph.top(),
                              clOlive);
    }
}

void TDropDownPanel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    PaintPlain(canvas);
}

void TDropDownPanel::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        FPressed = true;
    QFrame::mousePressEvent(Event);
}

void TDropDownPanel::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click is no click of its own.
    Event->accept();
}

void TDropDownPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    // Only a release that follows a press on this panel is a click. The second press of a double
    // click does not set FPressed, so its release is passed over here.
    if (Event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        const QPoint at = Event->position().toPoint();
        // Qt sends the release to the widget that was pressed even when the mouse has left it;
        // letting go outside cancels the click.
        if (rect().contains(at))
            Click(at);
    }
    QFrame::mouseReleaseEvent(Event);
}

void TDropDownPanel::mouseMoveEvent(QMouseEvent* Event)
{
    MouseMove(Event->position().toPoint());
    QFrame::mouseMoveEvent(Event);
}

void TDropDownPanel::leaveEvent(QEvent* Event)
{
    MouseLeave();
    QFrame::leaveEvent(Event);
}

// ---------------------------------------------------------------------------------------------------------
// TPanelLabels

TPanelLabel& TPanelLabels::Add(const QString& Name, const QString& Caption, const QString& Hint)
{
    // The item takes caption, hint and name in this order, which differs from the order of the
    // parameters.
    FItems.push_back({Caption, Hint, Name});
    return FItems.back();
}

int TPanelLabels::IndexOfName(const QString& Name) const
{
    // Names are compared with regard to case, and the first of several equal names wins.
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].Name == Name)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// TDropDownPanelWLabels

TDropDownPanelWLabels::TDropDownPanelWLabels(QWidget* Parent) : TDropDownPanel(Parent)
{
    FExpanded = true;
    FHeightCollapsed = 20;
    FHeightExpanded = 150;
    SetHeight(150);
    SetBevelOuter(TBevelCut::bvLowered);
    SetColor(clCream);
    // The label fonts are copies of the panel's font at this moment. A later change of the panel's
    // font reaches the header caption, which is painted with font(), but not the labels.
    FLabelFont = Kept({font(), clWindowText});
    FLabelHighlightFont = Kept({font(), clBlue});
    FLabelHighlightFont.Font.setUnderline(true);
    FLabelClickedFont = Kept({font(), clBlue});
    FLabelClickedFont.Font.setBold(true);
    FLabelDisabledFont = Kept({font(), clSilver});
}

void TDropDownPanelWLabels::SetLines(const TPanelLabels& Value)
{
    FLines = Value;
    RebuildLabelLayout();
    update();
}

void TDropDownPanelWLabels::SetHeaderCaption(const QString& Value)
{
    FHeaderCaption = Value;
    update();
}

void TDropDownPanelWLabels::SetHeaderColor(TColor Value)
{
    FHeaderColor = Value;
    update();
}

void TDropDownPanelWLabels::SetFancierLook(bool Value)
{
    FFancierLook = Value;
    update();
}

void TDropDownPanelWLabels::SetAutoHeight(bool Value)
{
    FAutoHeight = Value;
    // Switching it off keeps the height calculated last.
    if (Value)
        RecalcHeight();
}

void TDropDownPanelWLabels::SetLabelSpacing(int Value)
{
    FLabelSpacing = Value;
    update();
}

void TDropDownPanelWLabels::SetLabelFont(const TFont& Value)
{
    FLabelFont = Kept(Value);
}

void TDropDownPanelWLabels::SetLabelHighlightFont(const TFont& Value)
{
    FLabelHighlightFont = Kept(Value);
    update();
}

void TDropDownPanelWLabels::SetLabelClickedFont(const TFont& Value)
{
    FLabelClickedFont = Kept(Value);
}

void TDropDownPanelWLabels::SetLabelDisabledFont(const TFont& Value)
{
    FLabelDisabledFont = Kept(Value);
}

void TDropDownPanelWLabels::SetShowClickedLabel(bool Value)
{
    FShowClickedLabel = Value;
}

void TDropDownPanelWLabels::RebuildLabelLayout()
{
    // Every label starts enabled again: flags set earlier through SetLabelEnabled are lost, so
    // disable labels after setting the lines.
    FEnabled.assign(size_t(FLines.Count()), true);
}

bool TDropDownPanelWLabels::LabelEnabled(int Index) const
{
    // An index without a flag counts as enabled, so -1 gives true and callers test for it first.
    return Index < 0 || size_t(Index) >= FEnabled.size() || FEnabled[size_t(Index)];
}

void TDropDownPanelWLabels::SetLabelEnabled(const QString& LabelName, bool Enabled)
{
    const int index = FLines.IndexOfName(LabelName);
    if (index < 0)
        return;
    // FEnabled may be shorter than the list of lines; the flags filled in between are enabled.
    if (size_t(index) >= FEnabled.size())
        FEnabled.resize(size_t(index) + 1, true);
    if (FEnabled[size_t(index)] == Enabled)
        return;
    // update() only schedules the painting, so the row is painted with the flag set after it.
    InvalidateLabel(index);
    FEnabled[size_t(index)] = Enabled;
}

void TDropDownPanelWLabels::ClickLabel(const QString& LabelName)
{
    // Goes straight to SelectLabel: no OnClick is emitted and LabelEnabled is not asked, as it is
    // for a click of the mouse. An unknown name does nothing.
    const int index = FLines.IndexOfName(LabelName);
    if (index >= 0)
        SelectLabel(index);
}

void TDropDownPanelWLabels::RecalcHeight()
{
    // One row per line below the header: a collapsed height of 20 and 5 lines with a spacing of 18
    // give 110.
    FHeightExpanded = FHeightCollapsed + FLines.Count() * FLabelSpacing;
    if (FExpanded)
        SetHeight(FHeightExpanded);
}

void TDropDownPanelWLabels::Loaded()
{
    // Must come first: for a collapsed panel it sets FHeightCollapsed, from which RecalcHeight
    // counts.
    TDropDownPanel::Loaded();
    RebuildLabelLayout();
    if (FAutoHeight)
        RecalcHeight();
    // PaintPlain would centre a caption over the whole panel, across the header text and the
    // labels.
    SetCaption(QString());
}

const TFont& TDropDownPanelWLabels::FontOfLabel(int Index) const
{
    // The clicked font goes before the hot one. This choice sizes the label's rectangle;
    // paintEvent picks the font it draws with by its own rules, which also regard disabled labels
    // and FShowClickedLabel.
    if (Index == FClickedIndex)
        return FLabelClickedFont;
    if (Index == FHotIndex)
        return FLabelHighlightFont;
    return FLabelFont;
}

QRect TDropDownPanelWLabels::GetLabelRect(int Index) const
{
    if (Index < 0 || Index >= FLines.Count())
        return {};
    return LabelRect(Index,
                     QFontMetrics(FontOfLabel(Index).Font).horizontalAdvance(FLines.GetItem(Index).Caption));
}

QRect TDropDownPanelWLabels::LabelRect(int Index, int CaptionWidth) const
{
    // With the glyph ending at 19, a header of 20 and a spacing of 18, label 1 with a caption 60
    // wide runs from x 34 to 105 and from y 38 to 56, which leaves 11 pixels to spare. In a narrow
    // panel InnerRight cuts it off and the caption gets an ellipsis.
    return MakeRect(Right(GetGlyphRect()) + 15, FHeightCollapsed + Index * FLabelSpacing,
                    std::min(CaptionWidth + 45, InnerRight()),
                    FHeightCollapsed + (Index + 1) * FLabelSpacing);
}

int TDropDownPanelWLabels::InnerRight() const
{
    // The rounded frame's right line is at x = width - 6 (PaintFancierFrame); texts keep a pixel from it.
    return FFancierLook ? width() - 7 : width();
}

QRect TDropDownPanelWLabels::GetClickRect() const
{
    // Reaches from the left edge to a little past the header caption: a glyph ending at 19 and a
    // caption 80 wide give 19 + 80 + 25 = 124. FAllowClickOnWholeRow has no part in it.
    return MakeRect(0, 0, Right(GetGlyphRect()) + QFontMetrics(font()).horizontalAdvance(FHeaderCaption) + 25,
                    FHeightCollapsed);
}

int TDropDownPanelWLabels::LabelAt(QPoint Pos) const
{
    for (int i = 0; i < FLines.Count(); ++i)
        if (GetLabelRect(i).contains(Pos))
            return i;
    return -1;
}

void TDropDownPanelWLabels::InvalidateLabel(int Index)
{
    // The whole row: the label's width changes with its font.
    if (Index >= 0 && Index < FLines.Count())
        update(MakeRect(0, FHeightCollapsed + Index * FLabelSpacing, width(),
                        FHeightCollapsed + (Index + 1) * FLabelSpacing));
}

void TDropDownPanelWLabels::InvalidateHeaderGlyph()
{
    update(MakeRect(0, 0, HeaderGlyphAreaWidth, FHeightCollapsed));
}

void TDropDownPanelWLabels::SelectLabel(int Index)
{
    // Both the old and the new row need painting; InvalidateLabel ignores the -1 that stands for
    // no clicked label.
    InvalidateLabel(FClickedIndex);
    FClickedIndex = Index;
    InvalidateLabel(Index);
    if (FShowClickedLabel && parentWidget()) {
        // Panels directly under the same parent act as one group: a click here clears the clicked
        // label of the others, so one label at a time is marked.
        const auto siblings =
            parentWidget()->findChildren<TDropDownPanelWLabels*>(QString(), Qt::FindDirectChildrenOnly);
        for (TDropDownPanelWLabels* sibling : siblings) {
            if (sibling == this)
                continue;
            sibling->InvalidateLabel(sibling->FClickedIndex);
            sibling->FClickedIndex = -1;
        }
    }
    if (OnLabelClick) {
        // A copy, so that name and caption stay valid for the handler even if it replaces the
        // lines.
        const TPanelLabel item = FLines.GetItem(Index);
        OnLabelClick(this, item.Name, item.Caption);
    }
}

void TDropDownPanelWLabels::Click(QPoint Pos)
{
    // The base class handles the header and emits its signals before OnLabelClick is called. The
    // click area ends at FHeightCollapsed, where the labels begin, so one click cannot both fold
    // the panel and select a label. Labels of a locked panel still react.
    TDropDownPanel::Click(Pos);
    const int index = LabelAt(Pos);
    if (index >= 0 && LabelEnabled(index))
        SelectLabel(index);
}

void TDropDownPanelWLabels::MouseMove(QPoint Pos)
{
    TDropDownPanel::MouseMove(Pos);
    const bool inClickRect = GetClickRect().contains(Pos);
    // The glyph area is repainted only when the mouse crosses the border of the click area, not on
    // every move.
    if (FFancierLook && !LockOpen() && inClickRect != FHotHeader) {
        InvalidateHeaderGlyph();
        FHotHeader = inClickRect;
    }
    const int index = LabelAt(Pos);
    if (index >= 0 && LabelEnabled(index)) {
        if (index != FHotIndex) {
            InvalidateLabel(FHotIndex);
            FHotIndex = index;
            InvalidateLabel(index);
        }
        // Needed on every move, because the base call above has just unset the cursor for a
        // position below the header.
        setCursor(Qt::PointingHandCursor);
        const QString& hint = FLines.GetItem(index).Hint;
        if (statusTip() != hint)
            SetControlHint(this, hint);
    } else {
        InvalidateLabel(FHotIndex);
        FHotIndex = -1;
        if (!statusTip().isEmpty())
            SetControlHint(this, QString());
        // Over the header the base call has already chosen the cursor, so it is left alone.
        if (!inClickRect)
            unsetCursor();
    }
}

void TDropDownPanelWLabels::MouseLeave()
{
    TDropDownPanel::MouseLeave();
    if (FFancierLook && FHotHeader) {
        FHotHeader = false;
        InvalidateHeaderGlyph();
    }
    InvalidateLabel(FHotIndex);
    FHotIndex = -1;
}

void TDropDownPanelWLabels::PaintFancierFrame(QPainter& Canvas)
{
    const int w = width();
    const int h = height();
    Canvas.fillRect(rect(), ToQColor(Color()));
    Canvas.setPen(ToQColor(clSilver));
    Canvas.setBrush(Qt::NoBrush);
    // The silver outline lies one pixel to the right of and below the frame drawn next, whose fill
    // covers all but its right and bottom edges, like a shadow.
    RoundRect(Canvas, 6, 6, w - 4, h - 4);
    Canvas.setPen(ToQColor(FrameColor));
    Canvas.setBrush(ToQColor(Color()));
    RoundRect(Canvas, 5, 5, w - 5, h - 5);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(6, 6, w - 11, h - 11), 5, 5);
    // Keeps the header band within the rounded corners. The clip stays set on the painter, so the
    // texts that paintEvent draws afterwards are cut to the frame too.
    Canvas.setClipPath(inside);
    const QRect band = MakeRect(0, 0, w, FHeightCollapsed - 3);
    // Screens with fewer than 24 bits per pixel get a flat band in place of the gradient.
    if (ScreenBitsPerPixel() > 23)
        FillGradient(Canvas, band, FHeaderColor, clWhite, true);
    else
        Canvas.fillRect(band, ToQColor(FHeaderColor));
    if (!LockOpen()) {
        const QPoint at = GetGlyphRect().adjusted(-1, -3, 1, 3).topLeft();
        DrawTransparentBitmap(Canvas, FExpanded ? CollapseWhite(FHotHeader) : ExpandWhite(FHotHeader), at.x(),
                              at.y(), clOlive);
    }
}

void TDropDownPanelWLabels::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (FFancierLook)
        PaintFancierFrame(canvas);
    else
        PaintPlain(canvas);
    canvas.setBrush(Qt::NoBrush);
    // With the glyph ending at 19 the header text starts at x 29, or at 33 in the fancier look,
    // where the frame takes room.
    const int textLeft = Right(GetGlyphRect()) + 10 + (FFancierLook ? 4 : 0);
    canvas.setFont(font());
    canvas.setPen(palette().color(QPalette::WindowText));
    DrawTextLine(canvas, MakeRect(textLeft, 0, InnerRight(), FHeightCollapsed), FHeaderCaption);
    // Labels are painted in a collapsed panel as well; their rows start at FHeightCollapsed, below
    // its bottom edge, and so stay out of sight.
    for (int i = 0; i < FLines.Count(); ++i) {
        const TFont* labelFont = &FLabelFont;
        if (!LabelEnabled(i))
            labelFont = &FLabelDisabledFont;
        else if (i == FClickedIndex && FShowClickedLabel)
            labelFont = &FLabelClickedFont;
        else if (i == FHotIndex)
            labelFont = &FLabelHighlightFont;
        // The caption is measured once for its rectangle and for its ellipsis: elidedText gives back a
        // caption that fits (or of fewer than four characters) as it is.
        const QString& caption = FLines.GetItem(i).Caption;
        const qreal drawnWidth = QFontMetricsF(labelFont->Font).horizontalAdvance(caption);
        // The rectangle follows FontOfLabel, as GetLabelRect does, so a caption is drawn where the
        // mouse finds it even if it is drawn in another font. The width measured above serves
        // again when both fonts are equal.
        const QFont& rectFont = FontOfLabel(i).Font;
        const QRect rect =
            LabelRect(i, rectFont == labelFont->Font ? qRound(drawnWidth)
                                                     : QFontMetrics(rectFont).horizontalAdvance(caption));
        canvas.setFont(labelFont->Font);
        canvas.setPen(ToQColor(labelFont->Color));
        if (drawnWidth <= rect.width() || caption.size() < 4)
            canvas.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        else
            DrawTextLine(canvas, rect, caption);
    }
}
