#pragma once

// How a user reaches a command (header only): a click in the middle of a control where it is drawn, and
// an item chosen from its menu opened in the menu bar. Each first checks that the control is there to be
// clicked: shown, with a size, and not covered by another widget at that point of its window.

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// True when Control is what its window shows at Control's own point At.
inline ::testing::AssertionResult DrawnAt(const QWidget* Control, QPoint At)
{
    if (!Control->isVisible())
        return ::testing::AssertionFailure() << Control->objectName().toStdString() << " is not shown";
    if (Control->rect().isEmpty() || !Control->rect().contains(At))
        return ::testing::AssertionFailure() << Control->objectName().toStdString() << " is "
                                             << Control->width() << " x " << Control->height() << " px";
    const QWidget* window = Control->window();
    const QWidget* drawn = window->childAt(Control->mapTo(window, At));
    if (drawn != Control && !Control->isAncestorOf(drawn))
        return ::testing::AssertionFailure() << Control->objectName().toStdString() << " is covered by "
                                             << (drawn ? drawn->objectName().toStdString() : "nothing");
    return ::testing::AssertionSuccess();
}

// A left click in the middle of Control, where it is drawn.
inline void ClickWhereDrawn(QWidget* Control, Qt::KeyboardModifiers Modifiers = {})
{
    ASSERT_NE(Control, nullptr);
    const QPoint middle = Control->rect().center();
    ASSERT_TRUE(DrawnAt(Control, middle));
    QTest::mouseClick(Control, Qt::LeftButton, Modifiers, middle);
}

// Opens Menu from its title in Bar, then clicks Item in it. A command that opens a modal dialog returns
// only once the dialog has closed.
inline void ChooseFromMenu(QMenuBar* Bar, QMenu* Menu, QAction* Item)
{
    const QRect title = Bar->actionGeometry(Menu->menuAction());
    ASSERT_FALSE(title.isEmpty()) << Menu->objectName().toStdString() << " has no title in the bar";
    QTest::mouseClick(Bar, Qt::LeftButton, {}, title.center());
    ASSERT_TRUE(QTest::qWaitFor([Menu] { return Menu->isVisible(); }))
        << Menu->objectName().toStdString() << " did not open";
    const QRect at = Menu->actionGeometry(Item);
    ASSERT_FALSE(at.isEmpty()) << Item->objectName().toStdString() << " is not in its menu";
    QTest::mouseClick(Menu, Qt::LeftButton, {}, at.center());
}
