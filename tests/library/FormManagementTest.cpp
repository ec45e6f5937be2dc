/*
 * Checks that ForceForegroundWindow returns false for a null or never shown window and true for an
 * exposed one, even when already active.
 */
#include "FormManagement.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(FormManagement, ForegroundNeedsAShownWindow)
{
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
    QWidget window;
    EXPECT_FALSE(ForceForegroundWindow(&window));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(ForceForegroundWindow(&window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(ForceForegroundWindow(&window));
}
