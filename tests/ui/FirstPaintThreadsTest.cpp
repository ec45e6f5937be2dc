// The pooled threads of a window's first paint: a real window with a tall scroll bar, whose gradients Qt
// fills on its global thread pool, painted offscreen.
#include "uFirstPaintThreads.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Checks that a TFirstPaintThreads made for a window holds the global thread pool at one thread
// until that window has painted or is destroyed, and then gives the pool its former limit back.
// The fixture sets that limit to 3 before each test, so the restored size differs from the held
// one whatever the machine has, and puts the process's own limit back afterwards.
class FirstPaintThreads : public ::testing::Test
{
protected:
    void SetUp() override { Pool.setMaxThreadCount(3); }
    void TearDown() override { Pool.setMaxThreadCount(Size); }

    static std::unique_ptr<QWidget> Window()
    {
        auto window = std::make_unique<QWidget>();
        window->resize(200, 700);
        auto* bar = new QScrollBar(Qt::Vertical, window.get());
        bar->setGeometry(184, 0, 16, 700);
        return window;
    }

    QThreadPool& Pool = *QThreadPool::globalInstance();
    // Read after Pool is bound and before SetUp changes the limit, so TearDown gets the process's
    // own size back.
    const int Size = Pool.maxThreadCount();
};
} // namespace

TEST_F(FirstPaintThreads, ThePoolKeepsOneThreadUntilTheWindowHasPaintedAndThenHasItsSizeBack)
{
    const std::unique_ptr<QWidget> window = Window();
    const QPointer<QObject> threads = new TFirstPaintThreads(window.get());
    EXPECT_EQ(Pool.maxThreadCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pool.maxThreadCount(), 1) << "the window has not painted yet";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The QPointer turns null once the object is deleted, so the pool is read only after that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return threads.isNull(); }));
    EXPECT_EQ(Pool.maxThreadCount(), 3);
}

TEST_F(FirstPaintThreads, AWindowThatGoesBeforeItPaintsGivesThePoolItsSizeBack)
{
    std::unique_ptr<QWidget> window = Window();
    new TFirstPaintThreads(window.get());
    EXPECT_EQ(Pool.maxThreadCount(), 1);
    window.reset();
    EXPECT_EQ(Pool.maxThreadCount(), 3);
}
