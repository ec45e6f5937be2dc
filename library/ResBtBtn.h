#pragma once

// The push buttons and images of the dialogs, drawn from pictures of the program's resources named by
// a text, so forms carry no pictures of their own:
// - TResBitBtn: a push button with a gradient face, a 3D frame, a hover look and a glyph;
// - TResImage: one picture;
// - TBTransparentButton: a borderless image button with red corner marks while the mouse is over it
//   or it is pressed.
// A name whose first three characters are "ICO" (any case) is an icon, drawn with its own
// transparency; any other is a bitmap, drawn transparent on the olive key. Pictures are loaded at
// every paint; a name that names no picture draws nothing.

#include "Gui.h"

#include <QImage>
#include <QPushButton>
#include <QString>
#include <QWidget>

// True when Name names an icon.
bool IsIconResourceName(const QString& Name);

// The hot and down looks of a button under the mouse, as the resource buttons follow them. Hot while
// the mouse is over the button, down while the left button presses it; a button held down keeps the
// mouse, so leaving and coming back still count. Each button keeps its own rule for the disabled state.
class TButtonMouseLook final
{
public:
    enum class TDisabledRule
    {
        Ignore,       // disabled, the mouse is not followed at all
        FollowHot,    // disabled, the mouse is followed and the button turns hot
        FollowNotHot, // disabled, the mouse is followed but the button does not turn hot
    };

    // LeaveReleases: leaving the button also ends its down look.
    TButtonMouseLook(TDisabledRule Rule, bool LeaveReleases) : FRule(Rule), FLeaveReleases(LeaveReleases) {}

    bool Hot() const noexcept { return FHot; }
    bool Down() const noexcept { return FDown; }

    // The mouse came over the button or left it; true when the look changed.
    bool Enter(bool Enabled);
    bool Leave(bool Enabled);
    // A mouse move, Over telling whether it is over the button; true when the look changed.
    bool Move(bool Over, bool Enabled) { return Over ? Enter(Enabled) : Leave(Enabled); }
    void SetDown(bool Value) noexcept { FDown = Value; }

private:
    TDisabledRule FRule;
    bool FLeaveReleases;
    bool FInside = false; // the mouse is over the button, also while a button holds it
    bool FHot = false;
    bool FDown = false;
};

// In a dialog, Enter presses the button the form made the default (setDefault) or, while a button
// has the focus, that button; a dialog never picks a default of its own among these buttons.
class TResBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TResBitBtn(QWidget* Parent = nullptr);
    TResBitBtn(const QString& Caption, QWidget* Parent);

    QString ResourceId() const { return FResourceId; }
    void SetResourceId(const QString& Value);
    // Left: glyph at Margin and the caption after it; centred or right: glyph and caption centred.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The flat frame; the caption sits one pixel lower.
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // No face and no frame while the mouse is outside.
    bool HideBorderOnExit() const { return FHideBorderOnExit; }
    void SetHideBorderOnExit(bool Value) { FHideBorderOnExit = Value; }
    // Pixels from the left edge to a left-aligned glyph; -1 becomes 6 at the first paint.
    int Margin() const { return FMargin; }
    void SetMargin(int Value);

    bool Hot() const { return FLook.Hot(); }
    bool Down() const { return FLook.Down(); }

    // Wide enough for the glyph and the whole caption as they are painted, in a layout too.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QString FResourceId;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FFlat = false;
    bool FHideBorderOnExit = false;
    int FMargin = -1;
    // Disabled, the button does not follow the mouse.
    TButtonMouseLook FLook{TButtonMouseLook::TDisabledRule::Ignore, true};
};

class TResImage : public QWidget
{
    Q_OBJECT

public:
    explicit TResImage(QWidget* Parent = nullptr);

    QString ResourceId() const { return FResourceId; }
    void SetResourceId(const QString& Value);

signals:
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

    // A left-button press that a release inside turns into a click.
    bool FClickPending = false;

private:
    QString FResourceId;
};

class TBTransparentButton : public TResImage
{
    Q_OBJECT

public:
    explicit TBTransparentButton(QWidget* Parent = nullptr);

    bool Hot() const { return FLook.Hot(); }
    bool Down() const { return FLook.Down(); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // Disabled, the button still turns hot (drawn when it is enabled again); leaving keeps it down.
    TButtonMouseLook FLook{TButtonMouseLook::TDisabledRule::FollowHot, false};
};
