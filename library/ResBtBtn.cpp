/*
 * Draws push buttons and clickable pictures from images looked up by resource name, and turns
 * mouse events into their hot and down looks. Enter, leave and move events go through a
 * TButtonMouseLook, which answers whether the look changed, so a repaint is asked for only then;
 * presses and releases set the down look directly. Painting reads that look together with the
 * enabled state. Each handler then passes the event to its base class, and the click comes from
 * there: from QPushButton for TResBitBtn, from TResImage for TBTransparentButton.
 */
#include "ResBtBtn.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace {
const QLatin1String IconPrefix("ICO");
constexpr int DefaultMargin = 6;
const QColor DisabledCaption(164, 164, 164);
const QColor HotCaption(0, 0, 128);
const QColor CornerMarks(222, 3, 3);

// The caption as shown: "&&" is one "&", a single "&" marks the next letter.
QString ShownCaption(const QString& Caption)
{
    QString out;
    out.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&')) {
            // The bound test covers an "&" at the very end, which is dropped like any single one.
            // "A&&B&C" comes out as "A&BC".
            if (i + 1 < Caption.size() && Caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += Caption[i];
    }
    return out;
}

// A one-pixel line from the pen's point to To, the end point left out; the pen moves to To.
void LineTo(QPainter& Canvas, QPoint& Pen, QPoint To, const QColor& Color)
{
    // The pen steps by -1, 0 or 1 on each axis and stops only on exactly To, so a line must be
    // horizontal, vertical or at 45 degrees. From (0, 5) to (0, 0) it fills y 5 down to 1.
    const int dx = To.x() > Pen.x() ? 1 : (To.x() < Pen.x() ? -1 : 0);
    const int dy = To.y() > Pen.y() ? 1 : (To.y() < Pen.y() ? -1 : 0);
    for (QPoint p = Pen; p != To; p += QPoint(dx, dy))
        Canvas.fillRect(QRect(p, QSize(1, 1)), Color);
    Pen = To;
}

// Needs at least one point, since the first is read at once. That point is also the first target,
// which draws nothing; every later line begins on the pixel the one before left out, so corners
// are painted once.
void Polyline(QPainter& Canvas, std::initializer_list<QPoint> Points, const QColor& Color)
{
    QPoint pen = *Points.begin();
    for (const QPoint& to : Points)
        LineTo(Canvas, pen, to, Color);
}

// Draws a picture at (X, Y): an icon with its own transparency, a bitmap keyed on olive.
void DrawPicture(QPainter& Canvas, const QImage& Picture, bool Icon, int X, int Y)
{
    if (Icon)
        Canvas.drawImage(X, Y, Picture);
    else
        DrawTransparentBitmap(Canvas, Picture, X, Y, clOlive);
}
} // namespace

bool IsIconResourceName(const QString& Name)
{
    return Name.startsWith(IconPrefix, Qt::CaseInsensitive);
}

// Only the first report of the mouse being inside counts: a move after the enter event finds
// FInside set and returns false. Under FollowNotHot a disabled button records the mouse but FHot
// keeps its value, so no change is reported.
bool TButtonMouseLook::Enter(bool Enabled)
{
    if (FInside || (!Enabled && FRule == TDisabledRule::Ignore))
        return false;
    FInside = true;
    const bool wasHot = FHot;
    if (Enabled || FRule == TDisabledRule::FollowHot)
        FHot = true;
    return FHot != wasHot;
}

bool TButtonMouseLook::Leave(bool Enabled)
{
    if (!FInside || (!Enabled && FRule == TDisabledRule::Ignore))
        return false;
    FInside = false;
    // Worked out before the flags are cleared. With FLeaveReleases, leaving ends the press for
    // good, and coming back turns the button hot but not down; without it FDown stays until the
    // release.
    const bool changed = FHot || (FLeaveReleases && FDown);
    FHot = false;
    if (FLeaveReleases)
        FDown = false;
    return changed;
}

// ---------------------------------------------------------------------------------------------------------
// TResBitBtn

TResBitBtn::TResBitBtn(QWidget* Parent) : TResBitBtn(QString(), Parent) {}

TResBitBtn::TResBitBtn(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent)
{
    resize(110, 25);
    // Moves then arrive with no mouse button held too. A button enabled while the mouse is already
    // over it ignored the enter event, and turns hot at the next move.
    setMouseTracking(true);
    // Otherwise a dialog without a default makes the first of its buttons one, and a button that
    // takes the focus takes the default from the form's own.
    setAutoDefault(false);
}

void TResBitBtn::SetResourceId(const QString& Value)
{
    FResourceId = Value;
    update();
}

void TResBitBtn::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    update();
}

void TResBitBtn::SetFlat(bool Value)
{
    FFlat = Value;
    update();
}

void TResBitBtn::SetMargin(int Value)
{
    FMargin = Value;
    update();
}

QSize TResBitBtn::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    const QImage glyph = FResourceId.isEmpty() ? QImage() : LoadBitmapResource(FResourceId);
    if (glyph.isNull())
        return hint;
    // The margin, the glyph, 6 pixels, the caption, and the margin again on the right.
    const int margin = FMargin == -1 ? DefaultMargin : FMargin;
    // With the margin at -1, a glyph 16 wide and a caption 40 wide this is 6 + 16 + 6 + 40 + 6 =
    // 74. FMargin itself stays -1 here. Qt's own hint remains the lower limit for both width and
    // height.
    const int painted =
        margin + glyph.width() + 6 + fontMetrics().horizontalAdvance(ShownCaption(text())) + margin;
    hint.setWidth(std::max(hint.width(), painted));
    hint.setHeight(std::max(hint.height(), glyph.height() + 6));
    return hint;
}

void TResBitBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool enabled = isEnabled();
    // A pressed button shifts its glyph and caption one pixel right and down, while the face stays
    // in place. A disabled one does not shift, even if its down look is still set.
    const int dx = Down() && enabled ? 1 : 0;
    int dy = dx;
    // Has to come before the glyph and caption are placed, as both use FMargin as it stands.
    if (FMargin == -1)
        FMargin = DefaultMargin;

    // Face and frame; none while the mouse is outside a button that hides them.
    QRect face = rect();
    // A button that can take the focus only by a click shows no focus mark.
    const bool focused = hasFocus() && (focusPolicy() & Qt::TabFocus);
    if (Hot())
        DrawButtonFace(p, face, ButtonHotTopColor, ButtonHotBottomColor, Down(), focused, FFlat);
    else if (!FHideBorderOnExit)
        DrawButtonFace(p, face, ButtonFaceTopColor, ButtonFaceBottomColor, Down(), focused, FFlat);

    // Glyph; one that does not load counts as none.
    const QString caption = text();
    // Measured without the "&" marks, which take no room when the text is drawn.
    const int captionWidth = fontMetrics().horizontalAdvance(ShownCaption(caption));
    QImage glyph = FResourceId.isEmpty() ? QImage() : LoadBitmapResource(FResourceId);
    int start = 0;
    if (!glyph.isNull()) {
        const bool icon = IsIconResourceName(FResourceId);
        const int g = glyph.width();
        // Centred in a width of 110, with a caption of 40 and a glyph of 16, x is (110 - 40 - 16 -
        // 12) / 2 = 21, and the caption then starts at 21 + 16 + 6 = 43.
        const int x =
            FAlignment == TAlignment::taLeftJustify ? FMargin : (width() - captionWidth - g - 12) / 2;
        const int y = (height() - glyph.height()) / 2;
        // A disabled icon is not drawn at all, but its width still counts in start, so the caption
        // keeps its place.
        if (enabled)
            DrawPicture(p, glyph, icon, x + dx, y + dy);
        else if (!icon)
            DrawGreyedBitmap(p, QRect(x + dx, y + dy, g, glyph.height()), glyph);
        start = x + g + 6;
    } else if (FAlignment == TAlignment::taLeftJustify) {
        start = FMargin;
    }

    // Caption: one line, vertically centred.
    if (FFlat)
        dy += 1;
    start += dx;
    // With a glyph, centring was already done through x, so the caption just follows it from the
    // left. Without one start is 0 before the shift, and the caption is centred over the button's
    // width.
    const bool leftAligned =
        FAlignment == TAlignment::taLeftJustify || (FAlignment == TAlignment::taCenter && !glyph.isNull());
    p.setPen(!enabled ? DisabledCaption : (Hot() ? HotCaption : QColor(Qt::black)));
    p.setFont(font());
    // The rectangle moves down by dy but keeps the full height, so the centred text moves by all
    // of dy: 2 pixels for a flat button held down. The width is held at 0 or more when the glyph
    // fills the button. Qt gets the caption with its "&" marks and underlines the letter itself.
    p.drawText(QRect(start, dy, std::max(0, width() - start), height()),
               (leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine |
                   Qt::TextShowMnemonic,
               caption);
}

void TResBitBtn::enterEvent(QEnterEvent* Event)
{
    if (FLook.Enter(isEnabled()))
        update();
    QPushButton::enterEvent(Event);
}

void TResBitBtn::leaveEvent(QEvent* Event)
{
    if (FLook.Leave(isEnabled()))
        update();
    QPushButton::leaveEvent(Event);
}

void TResBitBtn::mousePressEvent(QMouseEvent* Event)
{
    if (isEnabled() && Event->button() == Qt::LeftButton) {
        FLook.SetDown(true);
        update();
    }
    QPushButton::mousePressEvent(Event);
}

void TResBitBtn::mouseMoveEvent(QMouseEvent* Event)
{
    // While a mouse button is held, moves come in from outside the rectangle as well, so this test
    // notices leaving and returning during a press.
    if (FLook.Move(rect().contains(Event->position().toPoint()), isEnabled()))
        update();
    QPushButton::mouseMoveEvent(Event);
}

void TResBitBtn::mouseReleaseEvent(QMouseEvent* Event)
{
    if (isEnabled() && Event->button() == Qt::LeftButton) {
        // The look is released before the base class call, which emits the click: a slot that
        // opens a dialog then leaves no pressed button behind.
        FLook.SetDown(false);
        update();
    }
    QPushButton::mouseReleaseEvent(Event);
}

void TResBitBtn::keyPressEvent(QKeyEvent* Event)
{
    // Enter presses the button that has the focus, as Space does.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // The key ends here. Passed on, it could reach the dialog, which would press its default
        // button as well.
        click();
        Event->accept();
        return;
    }
    QPushButton::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------------------------
// TResImage

TResImage::TResImage(QWidget* Parent) : QWidget(Parent) {}

void TResImage::SetResourceId(const QString& Value)
{
    FResourceId = Value;
    update();
}

void TResImage::paintEvent(QPaintEvent*)
{
    if (FResourceId.isEmpty())
        return;
    const QImage picture = LoadBitmapResource(FResourceId);
    if (picture.isNull())
        return;
    QPainter p(this);
    // Drawn at its own size, one pixel in from the top left corner; whatever does not fit the
    // widget is cut off.
    DrawPicture(p, picture, IsIconResourceName(FResourceId), 1, 1);
}

void TResImage::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        FClickPending = true;
    QWidget::mousePressEvent(Event);
}

void TResImage::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        // The flag is read and cleared before the signal, so a slot finds no click pending. The
        // slot must not delete the image directly, because the base class is still called
        // afterwards.
        const bool click = FClickPending && rect().contains(Event->position().toPoint());
        FClickPending = false;
        if (click)
            emit OnClick();
    }
    QWidget::mouseReleaseEvent(Event);
}

// A full double click gives OnClick at the first release, OnDblClick at the second press and
// nothing at the second release.
void TResImage::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click makes no click of its own (the base class would treat it
    // as a press).
    FClickPending = false;
    if (Event->button() == Qt::LeftButton)
        emit OnDblClick();
    Event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// TBTransparentButton

TBTransparentButton::TBTransparentButton(QWidget* Parent) : TResImage(Parent)
{
    setMouseTracking(true);
}

void TBTransparentButton::paintEvent(QPaintEvent*)
{
    QImage bitmap = LoadBitmapResource(ResourceId());
    if (bitmap.isNull())
        return;
    QPainter p(this);
    int x = (width() - bitmap.width()) / 2;
    int y = (height() - bitmap.height()) / 2;
    if (Down()) {
        ++x;
        ++y;
    }
    // Returns before the corner marks, since a disabled button can be hot under its FollowHot
    // rule.
    if (!isEnabled()) {
        DrawGreyedBitmap(p, QRect(x, y, bitmap.width(), bitmap.height()), bitmap);
        return;
    }
    DrawTransparentBitmap(p, bitmap, x, y, clOlive);
    if (!Down() && !Hot())
        return;
    // Red marks along the edges at each corner, two pixels further in while pressed.
    const int d = Down() ? 2 : 0;
    // The last column and row, moved in by d: in a button 24 wide r is 23, or 21 while pressed.
    const int r = width() - 1 - d;
    const int b = height() - 1 - d;
    // With d at 0 this fills column 0 from y 5 to 1, then row 0 from x 0 to 5, so both arms are
    // six pixels long counting the corner. The other three mirror it.
    Polyline(p, {QPoint(d, d + 5), QPoint(d, d), QPoint(d + 6, d)}, CornerMarks);
    Polyline(p, {QPoint(r, d + 5), QPoint(r, d), QPoint(r - 6, d)}, CornerMarks);
    Polyline(p, {QPoint(d, b - 5), QPoint(d, b), QPoint(d + 6, b)}, CornerMarks);
    Polyline(p, {QPoint(r, b - 5), QPoint(r, b), QPoint(r - 6, b)}, CornerMarks);
}

void TBTransparentButton::enterEvent(QEnterEvent* Event)
{
    if (FLook.Enter(isEnabled()))
        update();
    TResImage::enterEvent(Event);
}

void TBTransparentButton::leaveEvent(QEvent* Event)
{
    if (FLook.Leave(isEnabled()))
        update();
    TResImage::leaveEvent(Event);
}

void TBTransparentButton::mousePressEvent(QMouseEvent* Event)
{
    if (isEnabled() && Event->button() == Qt::LeftButton) {
        FLook.SetDown(true);
        update();
    }
    TResImage::mousePressEvent(Event);
}

void TBTransparentButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends this event in place of the second press, so the down look has to be set here as
    // well.
    if (isEnabled() && Event->button() == Qt::LeftButton) {
        FLook.SetDown(true);
        update();
    }
    TResImage::mouseDoubleClickEvent(Event);
}

void TBTransparentButton::mouseMoveEvent(QMouseEvent* Event)
{
    if (FLook.Move(rect().contains(Event->position().toPoint()), isEnabled()))
        update();
    TResImage::mouseMoveEvent(Event);
}

void TBTransparentButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        // Done before the base class call, which may emit OnClick, so a slot already sees the
        // button up.
        FLook.SetDown(false);
        update();
    }
    TResImage::mouseReleaseEvent(Event);
}
