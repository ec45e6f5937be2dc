#include "MarqueeBox.h"

#include "MathLib.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <array>
#include <tuple>
#include <utility>

namespace {
// The point sizes of the font tag's sizes 1 to 7.
constexpr std::array<int, 7> FontTagSizes = {8, 10, 12, 14, 18, 24, 36};

// The state of one line while it is read: the current font and colour, the fonts and colours saved by
// the open font tags, and the text not yet drawn.
class TLineReader
{
public:
    TLineReader(const QString& Line, const TFont& Start) : FLine(Line), FFont(Start.Font), FColor(Start.Color)
    {
    }

    QList<TMarqueeSegment> Read()
    {
        const qsizetype n = FLine.size();
        while (FPos < n) {
            qsizetype next = FPos;
            while (next < n && FLine[next] != u'<' && FLine[next] != u'&')
                ++next;
            FPending += QStringView(FLine).sliced(FPos, next - FPos);
            FPos = next;
            if (FPos < n && !ReadTagOrEntity()) {
                // Not one of ours: the character is text, and reading goes on after it.
                FPending += FLine[FPos];
                ++FPos;
            }
        }
        Flush();
        return std::move(FSegments);
    }

private:
    bool At(QLatin1String Text) const { return QStringView(FLine).sliced(FPos).startsWith(Text); }

    void Flush()
    {
        if (!FPending.isEmpty())
            FSegments.append({FPending, FFont, FColor});
        FPending.clear();
    }

    // Reads the tag or entity at FPos; false when there is none of ours.
    bool ReadTagOrEntity()
    {
        static const std::pair<QLatin1String, QChar> entities[] = {
            {QLatin1String("&amp;"), u'&'},
            {QLatin1String("&quot;"), u'"'},
            {QLatin1String("&nbsp;"), u' '},
        };
        for (const auto& [name, ch] : entities)
            if (At(name)) {
                FPos += name.size();
                FPending += ch;
                Flush();
                return true;
            }

        enum class TStyle
        {
            None,
            Bold,
            Italic,
            Underline
        };
        static const std::tuple<QLatin1String, TStyle, bool> tags[] = {
            {QLatin1String("<p>"), TStyle::None, false},
            {QLatin1String("</p>"), TStyle::None, false},
            {QLatin1String("<b>"), TStyle::Bold, true},
            {QLatin1String("</b>"), TStyle::Bold, false},
            {QLatin1String("<i>"), TStyle::Italic, true},
            {QLatin1String("</i>"), TStyle::Italic, false},
            {QLatin1String("<u>"), TStyle::Underline, true},
            {QLatin1String("</u>"), TStyle::Underline, false},
        };
        for (const auto& [name, style, on] : tags)
            if (At(name)) {
                FPos += name.size();
                Flush();
                if (style == TStyle::Bold)
                    FFont.setBold(on);
                else if (style == TStyle::Italic)
                    FFont.setItalic(on);
                else if (style == TStyle::Underline)
                    FFont.setUnderline(on);
                return true;
            }

        if (At(QLatin1String("<font "))) {
            FPos += 6;
            Flush();
            FSaved.append({FFont, FColor});
            ReadFontAttributes();
            return true;
        }
        if (At(QLatin1String("</font>"))) {
            FPos += 7;
            Flush();
            if (!FSaved.isEmpty()) {
                // The name, size and colour of before the tag; the styles stay as they are.
                auto [font, color] = FSaved.takeLast();
                font.setBold(FFont.bold());
                font.setItalic(FFont.italic());
                font.setUnderline(FFont.underline());
                FFont = font;
                FColor = color;
            }
            return true;
        }
        return false;
    }

    // Reads name="value" pairs up to the ">" that ends the tag (or the end of the line) and applies
    // those it knows. A value without its closing quote ends the tag unapplied.
    void ReadFontAttributes()
    {
        const qsizetype n = FLine.size();
        while (FPos < n) {
            const QChar ch = FLine[FPos];
            if (ch == u'>') {
                ++FPos;
                return;
            }
            if (ch.isSpace()) {
                ++FPos;
                continue;
            }
            const qsizetype nameStart = FPos;
            while (FPos < n && FLine[FPos] != u'=' && FLine[FPos] != u'>' && !FLine[FPos].isSpace())
                ++FPos;
            const QString name = FLine.mid(nameStart, FPos - nameStart);
            if (FPos >= n || FLine[FPos] != u'=')
                continue;
            ++FPos;
            if (FPos >= n || FLine[FPos] != u'"')
                continue; // an unquoted value is read as a further name and ignored
            const qsizetype close = FLine.indexOf(u'"', FPos + 1);
            if (close < 0) {
                FPos = n;
                return;
            }
            ApplyAttribute(name, FLine.mid(FPos + 1, close - FPos - 1));
            FPos = close + 1;
        }
    }

    void ApplyAttribute(const QString& Name, const QString& Value)
    {
        if (Name == QLatin1String("face")) {
            if (!Value.isEmpty() && Value != FFont.family())
                FFont.setFamily(Value);
        } else if (Name == QLatin1String("size")) {
            bool number = false;
            const int size = Value.trimmed().toInt(&number);
            if (number && size >= 1 && size <= int(FontTagSizes.size()))
                FFont.setPointSize(FontTagSizes[size_t(size - 1)]);
        } else if (Name == QLatin1String("color")) {
            // The first character (the "#") goes; the six digits are the colour value as it stands,
            // so the last two are red.
            FColor = HexToInt(Value.trimmed().mid(1, 6));
        }
    }

    const QString& FLine;
    qsizetype FPos = 0;
    QFont FFont;
    TColor FColor;
    QList<std::pair<QFont, TColor>> FSaved;
    QString FPending;
    QList<TMarqueeSegment> FSegments;
};
} // namespace

QList<TMarqueeSegment> ParseMarqueeLine(const QString& Line, const TFont& Start)
{
    return TLineReader(Line, Start).Read();
}

TMarqueeBox::TMarqueeBox(QWidget* Parent) : QWidget(Parent), FTimer(new QTimer(this))
{
    FTimer->setObjectName(QStringLiteral("Timer"));
    FTimer->setInterval(FInterval);
    connect(FTimer, &QTimer::timeout, this, &TMarqueeBox::ScrollStep);
    FFont.Font = font();
    setAttribute(Qt::WA_OpaquePaintEvent);
    ResetLayout();
}

TMarqueeBox::~TMarqueeBox() = default;

void TMarqueeBox::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    if (Value) {
        ResetLayout();
        FTimer->start(FInterval);
    } else {
        FTimer->stop();
        ResetLayout();
    }
}

void TMarqueeBox::SetText(const QStringList& Value)
{
    FText = Value;
    ResetLayout();
}

void TMarqueeBox::SetInterval(int Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    FTimer->setInterval(Value);
}

void TMarqueeBox::SetTextAlign(TAlignment Value)
{
    if (Value == FTextAlign)
        return;
    FTextAlign = Value;
    ResetLayout();
}

void TMarqueeBox::SetColor(TColor Value)
{
    FColor = Value;
    ResetLayout();
}

void TMarqueeBox::SetFont(const TFont& Value)
{
    FFont = Value;
    ResetLayout();
}

bool TMarqueeBox::IsScrolling() const
{
    return FTimer->isActive();
}

void TMarqueeBox::ResetLayout()
{
    FNeedsRender = true;
    const int lines = int(FText.size()) * FLineSpacing;
    FContentHeight = qMax(lines + height(), 1);
    FYOffSet = FDy > 0 ? 0 : lines - height();
    update();
}

const QImage& TMarqueeBox::Rendered()
{
    if (FNeedsRender)
        Render();
    return FBitmap;
}

void TMarqueeBox::Render()
{
    const QSize size(qMax(width(), 1), FContentHeight);
    if (FBitmap.size() != size)
        FBitmap = QImage(size, QImage::Format_RGB32);
    FBitmap.fill(ToQColor(FColor));
    QPainter painter(&FBitmap);
    for (int i = 0; i < FText.size(); ++i)
        RenderLine(painter, i);
    FNeedsRender = false;
}

void TMarqueeBox::RenderLine(QPainter& Painter, int Index)
{
    const QList<TMarqueeSegment> segments = ParseMarqueeLine(FText[Index], FFont);
    // Each run follows the one before with two pixels between; the line starts 4 pixels in.
    QList<int> starts;
    int x = 4;
    for (const TMarqueeSegment& segment : segments) {
        starts.append(x);
        x += QFontMetrics(segment.Font, &FBitmap).horizontalAdvance(segment.Text) + 2;
    }
    int shift = 0;
    if (FTextAlign == TAlignment::taRightJustify)
        shift = width() - x - 4;
    else if (FTextAlign == TAlignment::taCenter)
        shift = (width() - x) / 2 - 1;

    const int y = Index * FLineSpacing;
    Painter.save();
    Painter.setClipRect(QRect(0, y, width(), FLineSpacing));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TMarqueeSegment& segment = segments[i];
        Painter.setFont(segment.Font);
        Painter.setPen(ToQColor(segment.Color));
        Painter.drawText(QRect(starts[i] + shift, y, width(), FLineSpacing),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, segment.Text);
    }
    Painter.restore();
}

void TMarqueeBox::paintEvent(QPaintEvent*)
{
    const QImage& content = Rendered();
    QPainter painter(this);
    const int h = FContentHeight;
    // The view shows the rows from YOffSet on and, below the end of the text, its start again.
    const int top = ((FYOffSet % h) + h) % h;
    painter.drawImage(QPoint(0, 0), content, QRect(0, top, content.width(), h - top));
    if (h - top < height())
        painter.drawImage(QPoint(0, h - top), content, QRect(0, 0, content.width(), height() - (h - top)));
    emit OnPaint();
}

void TMarqueeBox::mousePressEvent(QMouseEvent* Event)
{
    QWidget::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    Event->accept();
    if (FTimer->isActive())
        FTimer->stop();
    else
        FTimer->start(FInterval);
}

void TMarqueeBox::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ResetLayout();
}

void TMarqueeBox::ScrollStep()
{
    FYOffSet += FDy;
    const bool wrapped = FYOffSet >= FContentHeight || FYOffSet < 0;
    // The view wraps by whole content heights, so it runs on without a jump.
    if (wrapped)
        FYOffSet = ((FYOffSet % FContentHeight) + FContentHeight) % FContentHeight;
    if (wrapped && FLoop == TBLoopMode::blmOnce) {
        FTimer->stop();
        ResetLayout();
        return;
    }
    update();
}
