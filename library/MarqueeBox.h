#pragma once

// A box that scrolls a block of text lines vertically and endlessly, as credits scroll. Each line is
// written in a small subset of HTML:
// - "<b>", "</b>", "<i>", "</i>", "<u>", "</u>": bold, italic, underline on and off;
// - "<font face="..." size="..." color="...">" ... "</font>": a font name, a size of 1 to 7 (8, 10, 12,
//   14, 18, 24 or 36 points) and a colour "#BBGGRR" whose last two digits are red; "</font>" puts the
//   name, size and colour of before the tag back (bold, italic and underline stay as they are);
// - "<p>", "</p>": nothing;
// - "&amp;", "&quot;", "&nbsp;": an ampersand, a double quote, a space.
// Tags and entities are matched in this letter case only. Any other "<" or "&" is text, shown as it
// stands, so a line is always read to its end. Every line starts in the box's Font.
//
// The whole text is drawn once into an off-screen picture (again after every change of the text, the
// placement or the size); a timer then moves the view over that picture, wrapping around at its end,
// where one box height of background is left empty.

#include "Gui.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;

enum class TBLoopMode
{
    blmOnce,    // the scrolling stops after one pass and the start shows again
    blmForever, // the scrolling repeats
};

// One run of a line's text in one font and colour, drawn as one piece.
struct TMarqueeSegment
{
    QString Text;
    QFont Font;
    TColor Color = clWindowText;
};

// The runs of one line of the markup, in order, starting in Start. The pending text is drawn as its own
// run at every recognised tag and after every entity; empty runs are left out.
QList<TMarqueeSegment> ParseMarqueeLine(const QString& Line, const TFont& Start);

class TMarqueeBox final : public QWidget
{
    Q_OBJECT

public:
    explicit TMarqueeBox(QWidget* Parent = nullptr);
    ~TMarqueeBox() override;

    // Scrolling on or off. On: the view goes back to the start and the timer starts. Off: the timer
    // stops and the view goes back to the start.
    bool Active() const noexcept { return FActive; }
    void SetActive(bool Value);
    // The lines, each a line of the markup; the view goes back to the start.
    const QStringList& Text() const noexcept { return FText; }
    void SetText(const QStringList& Value);
    // Milliseconds between two steps.
    int Interval() const noexcept { return FInterval; }
    void SetInterval(int Value);
    // Pixels per step; a negative value scrolls the other way. Takes effect at the next step.
    int dy() const noexcept { return FDy; }
    void SetDy(int Value) { FDy = Value; }
    // Height of one line in pixels; takes effect when the view next goes back to the start.
    int LineSpacing() const noexcept { return FLineSpacing; }
    void SetLineSpacing(int Value) { FLineSpacing = Value; }
    TAlignment TextAlign() const noexcept { return FTextAlign; }
    void SetTextAlign(TAlignment Value);
    TBLoopMode Loop() const noexcept { return FLoop; }
    void SetLoop(TBLoopMode Value) { FLoop = Value; }
    // Where the view's top is in the drawn text, in pixels.
    int YOffSet() const noexcept { return FYOffSet; }
    // Kept for forms that set it; it does not change the drawing.
    bool DefaultDrawing() const noexcept { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
    // The background.
    TColor Color() const noexcept { return FColor; }
    void SetColor(TColor Value);
    // The font and text colour every line starts in.
    const TFont& Font() const noexcept { return FFont; }
    void SetFont(const TFont& Value);

    // The height of the drawn text: the lines times LineSpacing, and one box height of background.
    int ContentHeight() const noexcept { return FContentHeight; }
    // True while the timer runs (a click pauses and resumes it without changing Active).
    bool IsScrolling() const;

    // The whole text as drawn, Width x ContentHeight; drawn first when it is out of date.
    const QImage& Rendered();

signals:
    // After every paint.
    void OnPaint();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // The view goes back to the start: the text is drawn again at the next paint.
    void ResetLayout();
    // One step of the timer.
    void ScrollStep();
    void Render();
    void RenderLine(QPainter& Painter, int Index);

    bool FActive = false;
    QStringList FText;
    int FInterval = 20;
    int FDy = 1;
    int FLineSpacing = 20;
    TAlignment FTextAlign = TAlignment::taCenter;
    TBLoopMode FLoop = TBLoopMode::blmForever;
    int FYOffSet = 0;
    bool FDefaultDrawing = true;
    TColor FColor = clBtnFace;
    TFont FFont;

    bool FNeedsRender = true;
    int FContentHeight = 0;
    QImage FBitmap;
    QTimer* FTimer = nullptr;
};
