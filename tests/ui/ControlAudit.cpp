/*
 * Renders each shown control of a window into a paint engine that records where texts, pictures
 * and small fills land, then measures those rectangles against the room the control really has.
 * The audit first collects the shown controls, then checks each one alone, and on the way gathers
 * its visible texts in the root's coordinates. Only after that can it tell which texts lie under
 * another control. Some checks use no recording: signal connections, header and column widths, and
 * the pixels below a grid's last row. Faults come back as readable lines, each different one once,
 * and exceptions given by the caller silence a rule or widen what counts as reachable.
 */
#include "ControlAudit.h"

#include "CustomDrawnSplitter.h"
#include "Gui.h"
#include "ObedientStringGrid.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Antialiased outlines and rounded metrics may reach this far past an edge without hiding anything.
constexpr qreal Slack = 1.0;
// Fills of at most this size in both directions count as marks (arrows, dots, boxes), larger ones as
// backgrounds.
constexpr qreal MarkSize = 24;
// Pictures of at most this size in both directions are glyphs.
constexpr qreal PictureSize = 64;
constexpr QChar Ellipsis(0x2026);

struct TDrawn
{
    QRectF Box;  // in the control's coordinates: a text's ink, a picture's or a mark's rectangle
    QRectF Clip; // the clip it was drawn under, in the same coordinates; null when there was none
    QString Text;
    QFont Font;
    // Only Fill sets this. Texts and pictures leave it invalid, which keeps them apart when marks
    // are sought by colour.
    QColor Colour; // a mark's fill
};

// Keeps what a control paints instead of painting it.
class TRecordingEngine final : public QPaintEngine
{
public:
    // Claiming all features makes the painter pass its calls on with untransformed coordinates
    // instead of emulating what an engine lacks. The transform therefore has to be applied here,
    // in ToDevice.
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& At, const QTextItem& Item) override
    {
        const QString text = Item.text();
        if (text.trimmed().isEmpty())
            return;
        // At is the start of the baseline, and the tight rectangle is relative to that point. Ink
        // of 20x9 lying from 9 above the baseline, drawn at 5,12, is recorded as 5,3 20x9. The
        // tight rectangle is used because the font's full line height would report cuts where no
        // ink is lost.
        const QRectF ink = QFontMetricsF(Item.font()).tightBoundingRect(text).translated(At);
        Texts.append({ToDevice(ink), Clip(), text, Item.font(), {}});
    }
    void drawPixmap(const QRectF& Rect, const QPixmap&, const QRectF&) override { Picture(Rect); }
    void drawImage(const QRectF& Rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        Picture(Rect);
    }
    void drawRects(const QRect* Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            Fill(QRectF(Rects[i]));
    }
    void drawRects(const QRectF* Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            Fill(Rects[i]);
    }
    // Tiled pictures, lines, curves and polygons are dropped, so the audit says nothing about
    // them. A mark drawn as a polygon or path is not seen either: only small pictures and filled
    // rectangles are.
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

    QList<TDrawn> Texts;
    QList<TDrawn> Marks;

private:
    QRectF ToDevice(const QRectF& Rect) const { return painter()->deviceTransform().mapRect(Rect); }
    QRectF Clip() const
    {
        // The painter gives its clip in logical coordinates, so it needs the same mapping as the
        // items before the two can be intersected. A null rectangle stands for "not clipped", and
        // Room relies on that.
        return painter()->hasClipping() ? ToDevice(painter()->clipBoundingRect()) : QRectF();
    }
    // Pictures of a glyph's size; larger ones are backgrounds, which the control may show in part.
    void Picture(const QRectF& Rect)
    {
        const QRectF box = ToDevice(Rect);
        if (box.width() <= PictureSize && box.height() <= PictureSize)
            Marks.append({box, Clip(), {}, {}, {}});
    }
    void Fill(const QRectF& Rect)
    {
        const QRectF box = ToDevice(Rect);
        // The size is taken after the transform, and both directions must be small: 24x24 is a
        // mark, while 25x10 counts as background and is not recorded.
        if (box.width() <= MarkSize && box.height() <= MarkSize)
            Marks.append({box, Clip(), {}, {}, painter()->brush().color()});
    }
};

// A device of a control's size and resolution that records what is painted on it.
class TRecordingDevice final : public QPaintDevice
{
public:
    // Size and resolution are copied from the control so that fonts given in points get the same
    // pixel size here as on the control. With another resolution the measured texts would not
    // match the layout.
    explicit TRecordingDevice(const QWidget& Control)
        : FSize(Control.size()), FDpiX(Control.logicalDpiX()), FDpiY(Control.logicalDpiY())
    {
    }
    ~TRecordingDevice() override = default;
    TRecordingDevice(const TRecordingDevice&) = delete;
    TRecordingDevice& operator=(const TRecordingDevice&) = delete;

    QPaintEngine* paintEngine() const override { return &FEngine; }
    const TRecordingEngine& Engine() const { return FEngine; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmWidthMM:
            // Millimetres follow from pixels and resolution: 96 pixels at 96 dpi are 25.4 mm,
            // rounded to 25.
            return qRound(FSize.width() * 25.4 / FDpiX);
        case PdmHeightMM:
            return qRound(FSize.height() * 25.4 / FDpiY);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return FDpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return FDpiY;
        // The ratio is fixed at 1, here and in its scaled form below, so one recorded unit is one
        // unit of the control's own coordinates, even on a screen with a higher ratio.
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize FSize;
    int FDpiX;
    int FDpiY;
    // paintEngine() is const but must hand the painter an engine it can change, hence mutable. The
    // recorded lists live in the device and are gone with it.
    mutable TRecordingEngine FEngine;
};

// isSignalConnected is protected; a pointer to it taken through a class that makes it public is a
// pointer to QObject's member and can be called on any object.
struct TSignalProbe : QObject
{
    using QObject::isSignalConnected;
};

bool IsConnected(const QObject& Object, const char* Signature)
{
    const QMetaObject* meta = Object.metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(Signature).constData());
    // A class without the signal counts as not connected. Callers can therefore list signatures of
    // which an object has only some.
    if (index < 0)
        return false;
    constexpr bool (QObject::*probe)(const QMetaMethod&) const = &TSignalProbe::isSignalConnected;
    return (Object.*probe)(meta->method(index));
}

bool IsAnyConnected(const QObject& Object, std::initializer_list<const char*> Signatures)
{
    return std::any_of(Signatures.begin(), Signatures.end(),
                       [&](const char* Signature) { return IsConnected(Object, Signature); });
}

QString Name(const QWidget* Control)
{
    const QString className = QString::fromLatin1(Control->metaObject()->className());
    return Control->objectName().isEmpty() ? className : u"%1 (%2)"_s.arg(Control->objectName(), className);
}

// The control with the names of the named parents that hold it, up to Root.
QString Describe(const QWidget* Control, const QWidget* Root)
{
    QStringList path{Name(Control)};
    for (const QWidget* parent = Control->parentWidget(); parent; parent = parent->parentWidget()) {
        // Names starting with qt_ belong to widgets Qt creates inside its own controls and would
        // only clutter the path. A result reads like "Form/Panel/btnOk (QPushButton)".
        if (!parent->objectName().isEmpty() && !parent->objectName().startsWith(u"qt_"_s))
            path.prepend(parent->objectName());
        if (parent == Root || parent->isWindow())
            break;
    }
    return path.join(u'/');
}

QString Rect(const QRectF& Box)
{
    // The rectangle is widened to whole pixels: 3x4 at 1.2,2.5 reaches to 4.2,6.5 and is printed
    // as 1,2 4x5. Messages can thus differ by a pixel from the values that were compared.
    const QRect r = Box.toAlignedRect();
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The scroll area whose viewport Control is, or none.
const QAbstractScrollArea* AreaOfViewport(const QWidget* Control)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(Control->parentWidget());
    // Scroll bars and other children can have the same parent, so being a child of the area is not
    // enough; it must be the viewport itself.
    return area && area->viewport() == Control ? area : nullptr;
}

bool Scrolls(const QScrollBar* Bar)
{
    return Bar && Bar->maximum() > Bar->minimum();
}

// The directions in which the user scrolls what Control shows: a scroll area's viewport along the
// bars of its area that scroll; a header's along the bars of the view it heads.
Qt::Orientations ScrollingAxes(const QWidget* Control)
{
    const QAbstractScrollArea* area = AreaOfViewport(Control);
    if (!area)
        return {};
    // A header is a scroll area too, but it moves with the bars of its view, so the view is asked
    // instead. Without this step, a title scrolled partly out of a wide table would be reported as
    // cut. A header whose parent is no scroll area gives no axes.
    if (qobject_cast<const QHeaderView*>(area))
        area = qobject_cast<const QAbstractScrollArea*>(area->parentWidget());
    if (!area)
        return {};
    Qt::Orientations axes;
    if (Scrolls(area->horizontalScrollBar()))
        axes |= Qt::Horizontal;
    if (Scrolls(area->verticalScrollBar()))
        axes |= Qt::Vertical;
    return axes;
}

// Text the user types and scrolls, and credits that scroll through their box by design.
bool ScrollsItsText(const QWidget* Control)
{
    // The walk begins at the control itself, so the viewport inside a text edit and the line edit
    // inside a combo box are covered by their owner. It ends before the window.
    for (const QWidget* w = Control; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            w->inherits("TMarqueeBox"))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable())
            return true;
    }
    return false;
}

// Qt's own parts of its compound controls (scroll buttons of a tab bar, the menu bar's extension).
bool IsQtPart(const QWidget* Control)
{
    if (Control->objectName().startsWith(u"qt_"_s))
        return true;
    // The walk begins at the parent: a combo box is not a part of Qt, but the widgets inside it
    // are.
    for (const QWidget* w = Control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QComboBox*>(w) || w->inherits("QMenuBar") || w->inherits("QCalendarWidget"))
            return true;
    return false;
}

bool IsButton(const QWidget* Control)
{
    if (IsQtPart(Control))
        return false;
    return qobject_cast<const QAbstractButton*>(Control) || Control->inherits("TBTransparentButton") ||
           Control->inherits("TResSpeedBtn3State");
}

// Why a click on Button does something, or an empty text when nothing does.
bool ClickDoesSomething(const QWidget& Button)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(&Button)) {
        // A checkable button changes its own state when clicked, so it needs no listener.
        if (button->isCheckable())
            return true;
        if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->menu())
            return true;
        if (const auto* tool = qobject_cast<const QToolButton*>(button);
            tool && (tool->defaultAction() || tool->menu()))
            return true;
        // A box connects its buttons to itself: what counts is whether anyone listens to the box.
        if (const auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget()))
            return IsAnyConnected(
                *box, {"clicked(QAbstractButton*)", "accepted()", "rejected()", "helpRequested()"});
        if (const QButtonGroup* group = button->group();
            group && IsAnyConnected(*group, {"buttonClicked(QAbstractButton*)", "idClicked(int)",
                                             "buttonPressed(QAbstractButton*)", "idPressed(int)"}))
            return true;
        return IsAnyConnected(*button, {"clicked(bool)", "clicked()", "pressed()", "released()"});
    }
    // Controls that IsButton accepts by class name without being a QAbstractButton announce clicks
    // through these signals of their own.
    return IsAnyConnected(Button, {"OnClick()", "OnDblClick()"});
}

// Both controls are followed up to their nearest common parent, and the two branches are compared
// there. With Root holding P and then Q, a button in Q is above a label in P: Q has index 1, P has
// 0. How deep either lies in its branch does not matter.
bool IsAbove(const QWidget* Upper, const QWidget* Lower)
{
    // The children of the nearest common parent that hold each: the later one is stacked higher.
    QList<const QWidget*> lowerLine;
    for (const QWidget* w = Lower; w; w = w->parentWidget())
        lowerLine.prepend(w);
    const QWidget* upperChild = Upper;
    for (const QWidget* w = Upper->parentWidget(); w; upperChild = w, w = w->parentWidget()) {
        const qsizetype at = lowerLine.indexOf(w);
        if (at < 0)
            continue;
        // The common parent is Lower itself, so Upper lies inside it and is not counted as
        // covering it.
        if (at + 1 >= lowerLine.size())
            return false;
        const QObjectList& order = w->children();
        return order.indexOf(upperChild) > order.indexOf(lowerLine[at + 1]);
    }
    return false;
}

bool IsAncestor(const QWidget* Parent, const QWidget* Child)
{
    for (const QWidget* w = Child->parentWidget(); w; w = w->parentWidget())
        if (w == Parent)
            return true;
    return false;
}

// The text, less the leader dots it runs out in, fits into Room.
bool OnlyLeaderDotsCut(const TDrawn& Text, const QRectF& Room)
{
    // The middle group is lazy so that trailing dots go to the third group: "Name....." splits
    // into "Name" and ".....". Fewer than three dots count as part of the text, and the option
    // lets the middle span line breaks.
    static const QRegularExpression dots(u"^(\\.{3,})?(.*?)(\\.{3,})?$"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = dots.match(Text.Text);
    if (!match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(3) == 0))
        return false;
    const QFontMetricsF metrics(Text.Font);
    const qreal width = metrics.horizontalAdvance(match.captured(2).trimmed());
    // Only the caption's width is measured, from the end where it sits. With a text box from 0 to
    // 100, a caption 40 wide and room from 30 to 100, the caption starts at 60 and is whole.
    // Height is not looked at here; the caller has to rule out a vertical cut itself.
    if (match.capturedLength(1) > 0) // leader first: the caption ends at the right
        return Text.Box.right() - width >= Room.left() - Slack && Text.Box.right() <= Room.right() + Slack;
    return Text.Box.left() >= Room.left() - Slack && Text.Box.left() + width <= Room.right() + Slack;
}

// Made for a single Run: its lists are filled along the way and never cleared. It keeps references
// to the root and the exceptions, so both must outlive it.
class TAudit
{
public:
    TAudit(QWidget& Root, const QList<TAuditException>& Exceptions) : FRoot(Root), FExceptions(Exceptions) {}

    QStringList Run()
    {
        QList<QWidget*> controls{&FRoot};
        controls.append(FRoot.findChildren<QWidget*>());
        // findChildren also returns dialogs and popups owned by the root, which are windows of
        // their own and are skipped here. The root is audited even though it usually is a window.
        for (QWidget* control : controls)
            if (control->isVisible() && (control == &FRoot || !control->isWindow()))
                FShown.append(control);
        for (QWidget* control : FShown)
            AuditControl(*control);
        // This has to come last, because a text can be covered by any shown control and FTexts is
        // complete only when all of them have been audited.
        AuditCovers();
        return FFaults;
    }

private:
    struct TPlacedText
    {
        QWidget* Control;
        QRectF Box; // in Root's coordinates
        QString Text;
    };

    void Fault(const QWidget* Control, const QString& What)
    {
        const QString fault = u"%1: %2"_s.arg(Describe(Control, &FRoot), What);
        // Equal lines are kept once. Unnamed controls of one class under the same named parents
        // share a description, so the same fault in several of them shows as one line.
        if (!FFaults.contains(fault))
            FFaults.append(fault);
    }

    // Control's rectangle as far as its parents show it, in its own coordinates. The viewport of a grid
    // or list, and of an excepted scroll box, does not count (ThroughViewports: does count): the user
    // scrolls what they hold into view.
    QRectF ShownRect(const QWidget* Control, bool ThroughViewports) const
    {
        QRect shown = Control->rect();
        for (const QWidget* child = Control; !child->isWindow(); child = child->parentWidget()) {
            const QWidget* parent = child->parentWidget();
            if (!parent)
                break;
            // Stopping here also spares the control from being clipped by anything further out. A
            // plain QScrollArea stops the walk only with an exception; otherwise it clips, and
            // what must be scrolled to counts as hidden.
            if (const QAbstractScrollArea* area = AreaOfViewport(parent); area && !ThroughViewports) {
                const auto* box = qobject_cast<const QScrollArea*>(area);
                if (!box || IsException(*box, TAuditException::TRule::ScrollBox))
                    break;
            }
            // The parent's rectangle is brought into the control's coordinates. A control 50 wide
            // at x 80 in a parent 100 wide sees that parent from -80 to 20, which leaves 0 to 20
            // of it shown.
            shown &= QRect(Control->mapFrom(parent, QPoint(0, 0)), parent->size());
        }
        return QRectF(shown);
    }

    void AuditControl(QWidget& Control)
    {
        const QRectF visible = ShownRect(&Control, false);
        // Buttons are checked before the early return for controls without a size, so a button
        // squeezed to nothing is still reported.
        if (IsButton(&Control)) {
            if (visible.width() < 4 || visible.height() < 4)
                Fault(&Control, u"has no room on the window: %1 px shown"_s.arg(Rect(visible)));
            // The exception is asked for last, so its hit is counted only when it really silences
            // a fault.
            if (!ClickDoesSomething(Control) && !IsException(Control, TAuditException::TRule::Click))
                Fault(&Control, u"a click on it does nothing: nothing is connected to it"_s);
        }
        if (Control.width() <= 0 || Control.height() <= 0) {
            if (!ShownText(Control).isEmpty())
                Fault(&Control, u"has no room for its text \"%1\""_s.arg(ShownText(Control)));
            return;
        }
        TRecordingDevice device(Control);
        // Children are not drawn along, as DrawChildren is not among the flags. Each shown child
        // gets its own recording, so everything recorded here belongs to this control and is in
        // its coordinates.
        Control.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const TRecordingEngine& drawn = device.Engine();
        const Qt::Orientations scrolls = ScrollingAxes(&Control);
        const QRectF shown = visible & QRectF(Control.rect());
        // Texts of controls that scroll them are left out entirely. They do not reach FTexts
        // either, so nothing is said about other controls lying over them.
        if (!ScrollsItsText(&Control)) {
            for (const TDrawn& text : drawn.Texts)
                AuditText(Control, text, shown, scrolls);
            AuditOverlaps(Control, drawn.Texts);
            const QString caption = ShownText(Control);
            if (!caption.isEmpty() && drawn.Texts.isEmpty())
                Fault(&Control, u"shows none of its text \"%1\""_s.arg(caption));
        }
        for (const TDrawn& mark : ScrollsItsText(&Control) ? QList<TDrawn>() : drawn.Marks) {
            const QRectF room = Room(mark, shown);
            if (Outside(mark.Box, room, scrolls))
                Fault(&Control, u"a picture or mark at %1 is cut to %2"_s.arg(Rect(mark.Box), Rect(room)));
        }
        if (const auto* header = qobject_cast<const QHeaderView*>(AreaOfViewport(&Control)))
            AuditHeader(*header);
        if (const auto* bar = qobject_cast<const TCustomDrawnSplitterHandle*>(&Control))
            AuditSplitterButton(*bar, drawn.Marks);
        if (auto* grid = qobject_cast<TObedientScrollingGrid*>(&Control)) {
            AuditGridColumns(*grid);
            AuditGridBackground(*grid);
        }
    }

    static QString ShownText(const QWidget& Control)
    {
        // Text that looks like markup gives an empty result, because its source is not what
        // appears on the screen. The result serves only to tell whether there is a caption and to
        // quote it, so dropping every ampersand ("&Save" becomes "Save") is exact enough.
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(&Control))
            text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()) ? label->text()
                                                                                               : QString();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(&Control))
            text = button->text();
        else if (const auto* box = qobject_cast<const QGroupBox*>(&Control))
            text = box->title();
        text.remove(u'&');
        return text.trimmed();
    }

    static QRectF Room(const TDrawn& Item, const QRectF& Shown)
    {
        return Item.Clip.isNull() ? Shown : Shown & Item.Clip;
    }

    static bool Outside(const QRectF& Box, const QRectF& Room, Qt::Orientations Scrolls)
    {
        // With room up to 100, a right edge at 100.8 passes and one at 101.5 does not. Going past
        // an edge is forgiven only along an axis that scrolls; the other axis is still checked.
        const bool across = Box.left() < Room.left() - Slack || Box.right() > Room.right() + Slack;
        const bool down = Box.top() < Room.top() - Slack || Box.bottom() > Room.bottom() + Slack;
        return (across && !(Scrolls & Qt::Horizontal)) || (down && !(Scrolls & Qt::Vertical));
    }

    void AuditText(QWidget& Control, const TDrawn& Text, const QRectF& Shown, Qt::Orientations Scrolls)
    {
        const QRectF room = Room(Text, Shown);
        if (Outside(Text.Box, room, Scrolls)) {
            // Leader dots excuse only a sideways cut, so a text that also sticks out above or
            // below is reported whatever it ends in.
            const bool down =
                Text.Box.top() < room.top() - Slack || Text.Box.bottom() > room.bottom() + Slack;
            if (down || !OnlyLeaderDotsCut(Text, room))
                Fault(&Control,
                      u"\"%1\" is cut: drawn at %2, shown %3"_s.arg(Text.Text, Rect(Text.Box), Rect(room)));
        }
        const QString trimmed = Text.Text.trimmed();
        if (trimmed.endsWith(Ellipsis)) {
            const QString kept = trimmed.chopped(1).trimmed();
            // A space in the kept part is taken as the sign of a whole word: "Save the…" passes,
            // "Save…" and "Sa…" do not.
            if (!kept.contains(u' '))
                Fault(&Control, u"\"%1\" keeps no whole word before its ellipsis"_s.arg(Text.Text));
        }
        // What other controls may cover: the part that shows, through every viewport.
        const QRectF seen = Text.Box & ShownRect(&Control, true);
        // Texts scrolled or clipped out of sight are not stored, as nothing can cover them. The
        // others move to the root's coordinates, the one system in which controls with different
        // parents can be compared.
        if (!seen.isEmpty())
            FTexts.append({&Control, seen.translated(Control.mapTo(&FRoot, QPoint(0, 0))), Text.Text});
    }

    void AuditOverlaps(QWidget& Control, const QList<TDrawn>& Texts)
    {
        for (qsizetype i = 0; i < Texts.size(); ++i)
            for (qsizetype j = i + 1; j < Texts.size(); ++j) {
                const TDrawn& a = Texts[i];
                const TDrawn& b = Texts[j];
                const QRectF common = a.Box & b.Box;
                // The shared area must exceed the slack both ways, so lines of text that merely
                // touch do not count.
                if (common.width() <= Slack || common.height() <= Slack)
                    continue;
                // The same text drawn twice at one place (an etched look) is one text.
                if (a.Text == b.Text && (a.Box.topLeft() - b.Box.topLeft()).manhattanLength() <= 2)
                    continue;
                Fault(&Control, u"\"%1\" and \"%2\" overlap"_s.arg(a.Text, b.Text));
            }
    }

    // No other control lies over a text: it would hide the part it covers.
    void AuditCovers()
    {
        for (const TPlacedText& text : FTexts)
            for (QWidget* other : FShown) {
                if (other == text.Control || other == &FRoot || IsAncestor(other, text.Control) ||
                    IsAncestor(text.Control, other) || !IsAbove(other, text.Control))
                    continue;
                // Only the part of the other control that its parents let through can hide
                // anything, so viewports clip it here as well.
                const QRectF over = ShownRect(other, true).translated(other->mapTo(&FRoot, QPoint(0, 0)));
                const QRectF common = over & text.Box;
                if (common.width() > Slack && common.height() > Slack)
                    Fault(text.Control, u"\"%1\" lies under %2"_s.arg(text.Text, Describe(other, &FRoot)));
            }
    }

    void AuditHeader(const QHeaderView& Header)
    {
        const QAbstractItemModel* model = Header.model();
        if (!model)
            return;
        const int margin = 2 * Header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &Header);
        const int count = Header.orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
        for (int section = 0; section < count; ++section) {
            if (Header.isSectionHidden(section))
                continue;
            const QString title = model->headerData(section, Header.orientation()).toString();
            if (title.isEmpty())
                continue;
            // A title of 60 with a margin of 4 on each side needs 68. If the column also shows a
            // sort mark of 16, it needs 84, so a width of 80 fails only while the table is sorted
            // by it.
            int needed = Header.fontMetrics().horizontalAdvance(title) + margin;
            if (Header.isSortIndicatorShown() && Header.sortIndicatorSection() == section)
                needed += Header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &Header);
            const int size = Header.sectionSize(section);
            // A vertical header's section size is the height of a row and says nothing about
            // whether the title fits, so only columns are judged.
            if (Header.orientation() == Qt::Horizontal && size < needed)
                Fault(&Header,
                      u"column \"%1\" is %2 px wide, its title needs %3"_s.arg(title).arg(size).arg(needed));
        }
    }

    // The button of a splitter's bar is a button too: its arrow shows, inside the button's frame.
    void AuditSplitterButton(const TCustomDrawnSplitterHandle& Bar, const QList<TDrawn>& Marks)
    {
        // Handle 0 of a QSplitter is always hidden, so handle 1 is the first bar on the screen and
        // the only one checked for a button.
        const auto* splitter = qobject_cast<const TCustomDrawnSplitter*>(Bar.splitter());
        if (!splitter || !splitter->ShowButton() || splitter->handle(1) != &Bar)
            return;
        const QRectF inside = QRectF(Bar.ButtonRect()).adjusted(1, 1, -1, -1);
        const QColor arrowColour = ToQColor(splitter->ArrowColor());
        int arrow = 0;
        for (const TDrawn& mark : Marks) {
            // The recording knows no shapes, so the arrow is recognised by its fill colour alone.
            // It may consist of several fills, and each must lie inside the frame.
            if (mark.Colour != arrowColour)
                continue;
            ++arrow;
            if (!inside.contains(mark.Box))
                Fault(&Bar, u"the arrow of its button is cut by the button's frame %1"_s.arg(Rect(inside)));
        }
        if (arrow == 0)
            Fault(&Bar, u"its button has no room for its arrow: the bar is %1 px"_s.arg(
                            Bar.orientation() == Qt::Horizontal ? Bar.width() : Bar.height()));
    }

    // Below its last row a grid shows the background of its rows, not another colour.
    void AuditGridBackground(TObedientScrollingGrid& Grid)
    {
        const int last = Grid.RowCount() - 1;
        // The comparison needs a last row in view that is not the current one, whose colour may
        // differ. With TopRow 5 and 10 visible rows, rows 5 to 14 qualify, and a last row of 15
        // ends the check.
        if (last < 1 || last == Grid.Row() || last >= Grid.TopRow() + Grid.VisibleRowCount())
            return;
        const QRect row = Grid.CellRect(0, last);
        QWidget* view = Grid.viewport();
        // The sample below is taken 4 pixels under the row, so there must be space for it. With
        // the row ending at 90 in a view 100 high, pixel 94 is read.
        if (row.isEmpty() || row.bottom() + 6 >= view->height())
            return;
        const QImage picture = view->grab().toImage();
        // The left end of a row holds nothing but its background.
        const QColor rows = picture.pixelColor(2, row.center().y());
        const QColor below = picture.pixelColor(2, row.bottom() + 4);
        if (rows != below)
            Fault(&Grid, u"it is %1 below its rows, whose background is %2"_s.arg(below.name(), rows.name()));
    }

    void AuditGridColumns(const TObedientScrollingGrid& Grid)
    {
        if (Grid.ColCount() != 1 || Scrolls(Grid.horizontalScrollBar()))
            return;
        const int width = Grid.ColWidths(0);
        const int room = Grid.viewport()->width();
        // One pixel is tolerated: in a grid of 200, a column of 199 passes and one of 198 is
        // reported.
        if (width < room - 1)
            Fault(&Grid, u"its one column is %1 px wide in a grid of %2"_s.arg(width).arg(room));
    }

    bool IsException(const QWidget& Control, TAuditException::TRule Rule) const
    {
        for (const TAuditException& exception : FExceptions) {
            // Subclasses of the named class match too, and an empty Name or Within places no
            // condition. The first exception that fits ends the search, so a later one that
            // overlaps it gets no hit.
            if (exception.Rule != Rule || !Control.inherits(exception.Class.toLatin1().constData()) ||
                (!exception.Name.isEmpty() && exception.Name != Control.objectName()))
                continue;
            if (!exception.Within.isEmpty() && !HasParentOf(Control, exception.Within))
                continue;
            // The hit is written into the caller's own list, which is only referenced. For a
            // scroll box it grows each time ShownRect meets the box, so it is not a number of
            // boxes.
            ++exception.Hits;
            return true;
        }
        return false;
    }

    static bool HasParentOf(const QWidget& Control, const QString& Class)
    {
        // The walk does not stop at the root, so Within may also name a class that holds the root.
        for (const QWidget* parent = Control.parentWidget(); parent; parent = parent->parentWidget())
            if (parent->inherits(Class.toLatin1().constData()))
                return true;
        return false;
    }

    QWidget& FRoot;
    const QList<TAuditException>& FExceptions;
    QList<QWidget*> FShown;
    QList<TPlacedText> FTexts;
    QStringList FFaults;
};
} // namespace

// An empty list means no fault was found. Afterwards the Hits in Exceptions tell the caller which
// of them were used.
QStringList AuditControls(QWidget& Root, const QList<TAuditException>& Exceptions)
{
    return TAudit(Root, Exceptions).Run();
}

// Returns the texts in the order they are painted and as they are painted, so a shortened one
// comes with its ellipsis. Blank texts and those of child controls are not among them.
QStringList TextsDrawnBy(QWidget& Control)
{
    TRecordingDevice device(Control);
    Control.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QStringList texts;
    for (const TDrawn& text : device.Engine().Texts)
        texts.append(text.Text);
    return texts;
}
