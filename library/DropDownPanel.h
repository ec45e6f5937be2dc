#pragma once

// The collapsible panels of the task pane and of the settings dialog.
//
// TDropDownPanel is a panel that toggles between a collapsed height (its header row) and an expanded
// height when its toggle glyph (or, with AllowClickOnWholeRow, its header row) is clicked. Its height is
// a fixed height, so a layout that stacks panels follows each toggle.
//
// TDropDownPanelWLabels adds a header caption and a column of clickable text labels (task links) below
// the header, one row of LabelSpacing pixels each. A label has a name, a caption, a hint and an enabled
// flag; a click on an enabled label (or ClickLabel) reports the label's name and caption through
// OnLabelClick. With ShowClickedLabel the last clicked label stays in the clicked font, and a click
// clears the clicked label of the other labelled panels on the same parent.
//
// Forms set the properties and then call Loaded, as loading a form does: the panel's height becomes the
// height of its state, and a labelled panel lays its labels out (all enabled) and, with AutoHeight,
// takes the height of its labels.

#include "Gui.h"

#include <QFrame>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

// The outer bevel of a panel.
enum class TBevelCut
{
    bvNone,
    bvLowered,
    bvRaised,
};

class TDropDownPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TDropDownPanel(QWidget* Parent = nullptr);

    bool Expanded() const { return FExpanded; }
    // The panel takes HeightExpanded or HeightCollapsed.
    void SetExpanded(bool Value);
    int HeightCollapsed() const { return FHeightCollapsed; }
    void SetHeightCollapsed(int Value);
    int HeightExpanded() const { return FHeightExpanded; }
    void SetHeightExpanded(int Value);
    int CollapsedHeight() const { return FHeightCollapsed; }
    int ExpandedHeight() const { return FHeightExpanded; }
    // Forces the panel open, hides the glyph and ignores clicks.
    bool LockOpen() const { return FLockOpen; }
    void SetLockOpen(bool Value);
    // The whole header row toggles, not only the glyph.
    bool AllowClickOnWholeRow() const { return FAllowClickOnWholeRow; }
    void SetAllowClickOnWholeRow(bool Value);

    // The ordinary panel: its colour, its outer bevel and its caption (centred).
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    // The panel's (fixed) height.
    void SetHeight(int Value);

    // After the form has set the properties: the present height becomes the height of the present state.
    virtual void Loaded();

    // The toggle glyph: 9 pixels high, centred in the header row, from x 10 to 19 (0 to 5 when locked
    // open).
    QRect GetGlyphRect() const;
    // The area whose click toggles the panel.
    virtual QRect GetClickRect() const;

signals:
    // After a click toggled the panel.
    void OnExpand();
    void OnCollapse();
    // After every click that the panel takes (not while locked open).
    void OnClick();

protected:
    // A click (the left button pressed and released inside the panel) at a client point.
    virtual void Click(QPoint Pos);
    // The mouse moved to a client point; the mouse left the panel.
    virtual void MouseMove(QPoint Pos);
    virtual void MouseLeave();
    // The ordinary panel with the plain glyph.
    void PaintPlain(QPainter& Canvas);

    const QImage& ExpandWhite(bool Highlighted) const
    {
        return Highlighted ? FExpandWhiteHighlighted : FExpandWhiteNormal;
    }
    const QImage& CollapseWhite(bool Highlighted) const
    {
        return Highlighted ? FCollapseWhiteHighlighted : FCollapseWhiteNormal;
    }

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

    bool FExpanded = false;
    int FHeightCollapsed = 0;
    int FHeightExpanded = 0;

private:
    bool FLockOpen = false;
    bool FAllowClickOnWholeRow = false;
    TColor FColor = clBtnFace;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    QString FCaption;
    bool FPressed = false;

    QImage FPlusGlyph;
    QImage FMinusGlyph;
    QImage FExpandWhiteNormal;
    QImage FExpandWhiteHighlighted;
    QImage FCollapseWhiteNormal;
    QImage FCollapseWhiteHighlighted;
};

// One label of a labelled panel.
struct TPanelLabel
{
    QString Caption;
    QString Hint;
    QString Name;
};

// The labels of a labelled panel, in display order.
class TPanelLabels final
{
public:
    int Count() const { return int(FItems.size()); }
    TPanelLabel& Add(const QString& Name, const QString& Caption, const QString& Hint = QString());
    // The label at Index (0 .. Count() - 1).
    const TPanelLabel& GetItem(int Index) const { return FItems.at(size_t(Index)); }
    TPanelLabel& GetItem(int Index) { return FItems.at(size_t(Index)); }
    // Position of the label named Name (exact, case-sensitive); -1 when absent.
    int IndexOfName(const QString& Name) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<TPanelLabel> FItems;
};

using TLabelClickEvent =
    std::function<void(QObject* Sender, const QString& LabelName, const QString& LabelCaption)>;

class TDropDownPanelWLabels final : public TDropDownPanel
{
    Q_OBJECT

public:
    explicit TDropDownPanelWLabels(QWidget* Parent = nullptr);

    // The labels. Setting them lays them out again, all enabled.
    const TPanelLabels& Lines() const { return FLines; }
    TPanelLabels& Lines() { return FLines; }
    void SetLines(const TPanelLabels& Value);
    const QString& HeaderCaption() const { return FHeaderCaption; }
    void SetHeaderCaption(const QString& Value);
    // The start colour of the header's gradient (fancier look).
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    // A rounded, shadowed frame with a gradient header and white glyphs.
    bool FancierLook() const { return FFancierLook; }
    void SetFancierLook(bool Value);
    // The expanded height follows the number of labels.
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int Value);
    const TFont& LabelFont() const { return FLabelFont; }
    void SetLabelFont(const TFont& Value);
    const TFont& LabelHighlightFont() const { return FLabelHighlightFont; }
    void SetLabelHighlightFont(const TFont& Value);
    const TFont& LabelClickedFont() const { return FLabelClickedFont; }
    void SetLabelClickedFont(const TFont& Value);
    const TFont& LabelDisabledFont() const { return FLabelDisabledFont; }
    void SetLabelDisabledFont(const TFont& Value);
    bool ShowClickedLabel() const { return FShowClickedLabel; }
    void SetShowClickedLabel(bool Value);

    // Enables or disables the label named LabelName (exact, case-sensitive); unknown names are ignored.
    void SetLabelEnabled(const QString& LabelName, bool Enabled);
    bool LabelEnabled(int Index) const;
    // Selects the label named LabelName as a click would, enabled or not; unknown names are ignored.
    void ClickLabel(const QString& LabelName);
    // HeightExpanded := the header row and one row per label.
    void RecalcHeight();

    // The label under the mouse, the last clicked label (-1 when none), and whether the mouse is over
    // the header's click area.
    int HotIndex() const { return FHotIndex; }
    int ClickedIndex() const { return FClickedIndex; }
    bool HotHeader() const { return FHotHeader; }
    // The rectangle of a label: a row of LabelSpacing pixels below the header, as wide as its caption
    // in the font of its state and 45 pixels, but ending at the panel's inner edge (InnerRight), where a
    // longer caption ends in an ellipsis; empty for a label that does not exist.
    QRect GetLabelRect(int Index) const;
    // Where texts end: the inside of the rounded frame with the fancier look, else the panel's width.
    int InnerRight() const;
    // The glyph and the header caption.
    QRect GetClickRect() const override;

    void Loaded() override;

    TLabelClickEvent OnLabelClick;

protected:
    void Click(QPoint Pos) override;
    void MouseMove(QPoint Pos) override;
    void MouseLeave() override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void RebuildLabelLayout();
    int LabelAt(QPoint Pos) const;
    void InvalidateLabel(int Index);
    void InvalidateHeaderGlyph();
    void SelectLabel(int Index);
    void PaintFancierFrame(QPainter& Canvas);
    const TFont& FontOfLabel(int Index) const;
    // GetLabelRect for a caption CaptionWidth pixels wide.
    QRect LabelRect(int Index, int CaptionWidth) const;

    TPanelLabels FLines;
    QString FHeaderCaption = QStringLiteral("<Header caption>");
    TColor FHeaderColor = RGB(234, 234, 234);
    bool FFancierLook = true;
    bool FAutoHeight = false;
    int FLabelSpacing = 20;
    TFont FLabelFont;
    TFont FLabelHighlightFont;
    TFont FLabelClickedFont;
    TFont FLabelDisabledFont;
    bool FShowClickedLabel = true;

    bool FHotHeader = false;
    int FHotIndex = -1;
    int FClickedIndex = -1;
    // One flag per label of the last layout; labels added since count as enabled.
    std::vector<bool> FEnabled;
};
