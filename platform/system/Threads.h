#pragma once

#include <future>
#include <type_traits>
#include <utility>

// Threads that run beside the one that makes them. Linux puts a new thread on the processor of the
// thread that makes it, and there the two take turns until the scheduler moves one of them, which it
// does not do for milliseconds while both are busy, however many other processors are idle. The
// start's helpers (fontconfig's set-up, the connection test) would take a share of the main thread's
// processor that way in nearly every start; kept off it, they run on another.
namespace Threads {
// The processor the calling thread runs on now; -1 where the system does not tell.
int CurrentProcessor();

// Keeps the calling thread off Processor when it may also run on another one; otherwise (one
// processor, or -1) it does nothing.
void KeepOff(int Processor);

// Runs Work on a thread of its own, as std::async with std::launch::async does, kept off the processor
// the caller runs on when it is called.
template <typename TWork> std::future<std::invoke_result_t<TWork&>> RunBeside(TWork Work)
{
    return std::async(std::launch::async, [Work = std::move(Work), beside = CurrentProcessor()]() mutable {
        KeepOff(beside);
        return Work();
    });
}
} // namespace Threads
