// Threads kept off a processor, on the real scheduler: each case runs on a thread of its own, whose
// processors it chooses.
#include "system/Threads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
std::vector<int> AllowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed))
                processors.push_back(i);
    return processors;
}

void AllowOnly(const std::vector<int>& Processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int processor : Processors)
        CPU_SET(processor, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// Body on a new thread, which ends before this returns.
template <typename TBody> void OnAThread(TBody Body)
{
    std::thread(Body).join();
}
} // namespace

TEST(Threads, AThreadIsKeptOffAProcessorOnlyWhileItHasAnother)
{
    const std::vector<int> processors = AllowedProcessors();
    if (processors.size() < 2)
        GTEST_SKIP() << "the process may use one processor";
    const int first = processors[0];
    const int second = processors[1];
    OnAThread([&] {
        AllowOnly({first, second});
        Threads::KeepOff(first);
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{second});
        EXPECT_EQ(Threads::CurrentProcessor(), second);
        Threads::KeepOff(second);
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{second}) << "its last processor stays";
        Threads::KeepOff(-1);
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{second});
    });
    OnAThread([&] {
        AllowOnly({second});
        Threads::KeepOff(first);
        EXPECT_EQ(AllowedProcessors(), std::vector<int>{second}) << "a processor it may not use anyway";
    });
}

TEST(Threads, WorkRunBesideRunsOffTheCallersProcessorAndHandsBackItsResult)
{
    const std::vector<int> processors = AllowedProcessors();
    if (processors.size() < 2)
        GTEST_SKIP() << "the process may use one processor";
    OnAThread([&] {
        AllowOnly({processors[0], processors[1]});
        // The caller may move between the two processors at any time (waking up, it often goes to the
        // one the work ran on): a round counts when it was on the same one before and after the start.
        for (int round = 0; round < 20; ++round) {
            const int caller = Threads::CurrentProcessor();
            auto work = Threads::RunBeside([] { return AllowedProcessors(); });
            if (Threads::CurrentProcessor() != caller)
                continue;
            const std::vector<int> beside = work.get();
            ASSERT_EQ(beside.size(), 1U);
            EXPECT_NE(beside[0], caller);
            EXPECT_EQ(AllowedProcessors().size(), 2U) << "the caller keeps its processors";
            return;
        }
        FAIL() << "the caller never stayed on one processor";
    });
}

namespace {
// Set by the thread-local object's end, which waits (at most ten seconds) for Released first.
struct TSlowThreadEnd
{
    std::shared_future<void> Released;
    std::atomic<bool>* SawRelease = nullptr;
    ~TSlowThreadEnd()
    {
        if (SawRelease)
            *SawRelease = Released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
};
thread_local TSlowThreadEnd SlowThreadEnd;
} // namespace

TEST(Threads, WorkBesideHandsItsResultOverBeforeItsThreadEnds)
{
    std::promise<void> release;
    std::atomic<bool> sawRelease = false;
    auto capture = std::make_shared<int>(7);
    std::weak_ptr<int> captured = capture;
    {
        auto work = Threads::RunBeside(
            [capture = std::move(capture), released = release.get_future().share(), &sawRelease] {
                // The thread's end waits for the caller to have taken the result.
                SlowThreadEnd.Released = released;
                SlowThreadEnd.SawRelease = &sawRelease;
                return *capture * 6;
            });
        EXPECT_EQ(work.get(), 42);
        EXPECT_TRUE(captured.expired()) << "the work's captures go before its result is handed over";
        release.set_value();
    } // joined here
    EXPECT_TRUE(sawRelease) << "taking the result waited for the thread's end";

    auto failing = Threads::RunBeside([]() -> int { throw std::runtime_error("no connection"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    Threads::RunBeside([] {}).get();
}

TEST(Threads, StepsRunWhileTheWorkIsBusyAndNoneAfterIt)
{
    std::promise<void> go;
    auto work = Threads::RunBeside([started = go.get_future()]() mutable {
        started.wait();
        return 1;
    });
    std::vector<int> ran;
    const std::vector<std::function<void()>> steps{
        [&] { ran.push_back(0); },
        [&] {
            ran.push_back(1);
            go.set_value();
            while (!work.is_ready())
                std::this_thread::yield();
        },
        [&] { ran.push_back(2); },
    };
    Threads::RunWhileBusy(work, steps);
    EXPECT_EQ(ran, (std::vector<int>{0, 1})) << "the steps stop once the work has finished";

    ran.clear();
    Threads::RunWhileBusy(work, steps);
    EXPECT_TRUE(ran.empty()) << "finished work";
    EXPECT_EQ(work.get(), 1);
    Threads::RunWhileBusy(work, steps);
    EXPECT_TRUE(ran.empty()) << "a result already taken";
}
