// The start's preparations for the main window's first paint, run as the start runs them: on the main
// thread before any window exists.
#include "uFirstPaintPreparation.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

TEST(FirstPaintPreparation, EveryStepRunsBeforeAnyWindowAndLeavesTheApplicationAsItWas)
{
    const QFont font = QApplication::font();
    const qsizetype windows = QApplication::topLevelWidgets().size();
    const auto steps = FirstPaintPreparations();
    ASSERT_FALSE(steps.empty());
    for (const auto& step : steps)
        step();
    // Run again (a later start in the same process, as in these tests), they find it all set up.
    for (const auto& step : FirstPaintPreparations())
        step();
    EXPECT_EQ(QApplication::font(), font);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}
