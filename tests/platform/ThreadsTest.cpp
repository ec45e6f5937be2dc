// Threads kept off a processor, on the real scheduler: each case runs on a thread of its own, whose
// processors it chooses.
#include "system/Threads.h"

#include <gtest/gtest.h>

#include <sched.h>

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
        // The caller may move between the two processors at any time: a round counts when it was on
        // the same one before and after.
        for (int round = 0; round < 20; ++round) {
            const int caller = Threads::CurrentProcessor();
            const std::vector<int> beside = Threads::RunBeside([] { return AllowedProcessors(); }).get();
            if (Threads::CurrentProcessor() != caller)
                continue;
            ASSERT_EQ(beside.size(), 1U);
            EXPECT_NE(beside[0], caller);
            EXPECT_EQ(AllowedProcessors().size(), 2U) << "the caller keeps its processors";
            return;
        }
        FAIL() << "the caller never stayed on one processor";
    });
}
