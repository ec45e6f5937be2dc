#pragma once

// Helpers of the grid tests: mouse, wheel and key input delivered as the window system would, and
// record sets of entries.

#include "ObedientStringGrid.h"
#include "dataset/ClientDataSet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <optional>

// A mouse event of Type at a point of Widget.
// Held: the buttons down during the event (by default the pressed one, none on a release or a move).
inline void SendMouse(QWidget* Widget, QEvent::Type Type, Qt::MouseButton Button, QPoint At,
                      Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                      std::optional<Qt::MouseButtons> Held = std::nullopt)
{
    const Qt::MouseButtons held = Held ? *Held
                                  : Type == QEvent::MouseButtonRelease || Type == QEvent::MouseMove
                                      ? Qt::MouseButtons()
                                      : Qt::MouseButtons(Button);
    QMouseEvent event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Button, held, Modifiers);
    QApplication::sendEvent(Widget, &event);
}

// A press and a release of Button on a row of the grid.
inline void ClickRow(TObedientScrollingGrid& Grid, int Row, Qt::MouseButton Button = Qt::LeftButton,
                     Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    const QPoint at = Grid.CellRect(Grid.LeftCol(), Row).center();
    SendMouse(Grid.viewport(), QEvent::MouseButtonPress, Button, at, Modifiers);
    SendMouse(Grid.viewport(), QEvent::MouseButtonRelease, Button, at, Modifiers);
}

// Turns of the wheel over the grid: 120 is one notch away from the user (up), -120 one towards.
inline void Wheel(TObedientScrollingGrid& Grid, int AngleDelta)
{
    const QPoint at(5, 5);
    QWheelEvent event(QPointF(at), QPointF(Grid.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, AngleDelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid.viewport(), &event);
}

// A grid shown on the offscreen screen whose client area is exactly Width x Height.
inline void ShowWithClientSize(TObedientScrollingGrid& Grid, int Width, int Height)
{
    Grid.setFrameShape(QFrame::NoFrame);
    Grid.SetScrollBars(TScrollStyle::ssNone);
    Grid.resize(Width, Height);
    Grid.show();
}

// Entries with Code 1..Count and Title "Entry <code>", in this order.
inline TDataPacket EntriesPacket(int Count)
{
    TDataPacket p({{QStringLiteral("Code"), TFieldType::Integer, 0},
                   {QStringLiteral("Title"), TFieldType::String, 140}});
    p.Rows.reserve(Count);
    for (int i = 1; i <= Count; ++i)
        p.Rows.append(TPacketRow{{QVariant(qlonglong(i)), QVariant(QStringLiteral("Entry %1").arg(i))},
                                 TUpdateStatus::Unmodified,
                                 {},
                                 0});
    return p;
}
