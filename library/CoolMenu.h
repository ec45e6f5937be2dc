#pragma once

// Owner-drawn menus: the main menu (a menu bar) and the popup menu of every window, painted item by
// item with DrawCoolMenuItem. The look comes from a proxy style that the menu sets on itself when it is
// made and, in HookItems, on each of its drop-down menus; items that HookItems has not seen keep the
// ordinary look and size. A tray icon keeps the look only when the program pops the menu up itself (a
// menu handed to the desktop's tray is drawn by the desktop); for the same reason the menu bar stays
// in its window and is never handed to a desktop's global menu.

#include "Gui.h"

#include <QMenu>
#include <QMenuBar>

#include <functional>

class QObject;
class QPainter;
class QStyle;

// A painter that replaces the built-in one for every item of a menu.
using TMenuDrawItemEvent =
    std::function<void(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State)>;

// What both owner-drawn menus share: their two colours and the painter of their items.
class TCoolMenuLook
{
public:
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value) { FPenColor = Value; }
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor Value) { FBrushColor = Value; }

    // Nil after construction; when set, it paints every item of this menu.
    TMenuDrawItemEvent OnDrawMenuItem;

    // The painter of the hooked items: OnDrawMenuItem when set, else DrawCoolMenuItem in the menu's colours.
    void DrawItem(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State);

protected:
    TCoolMenuLook() = default;
    ~TCoolMenuLook() = default;

    QStyle* FStyle = nullptr;

private:
    TColor FPenColor = RGB(49, 105, 198);
    TColor FBrushColor = RGB(198, 211, 239);
};

class TCoolMenu final : public QMenuBar, public TCoolMenuLook
{
    Q_OBJECT

public:
    explicit TCoolMenu(QWidget* Parent = nullptr);
    ~TCoolMenu() override;

    // Every item of the menu, sub-items included, gets the menu's painter and measurer; run it again
    // after adding items.
    void HookItems();

    // The measurer of the hooked items.
    void MeasureItem(QAction* Item, int& Width, int& Height) const;
};

class TCoolPopupMenu final : public QMenu, public TCoolMenuLook
{
    Q_OBJECT

public:
    explicit TCoolPopupMenu(QWidget* Parent = nullptr);
    ~TCoolPopupMenu() override;

    void HookItems();

    void MeasureItem(QAction* Item, int& Width, int& Height) const;
};

// Sets both colours of every TCoolMenu and TCoolPopupMenu that Owner holds (its children at any
// depth); other objects are left alone.
void SetCoolMenuColors(QObject* Owner, TColor PenColor, TColor BrushColor);
// The same for the menus of a list, for menus that no widget holds (an object that is no widget
// cannot be their parent); null entries are skipped.
void SetCoolMenuColors(const QList<TCoolMenuLook*>& Menus, TColor PenColor, TColor BrushColor);
