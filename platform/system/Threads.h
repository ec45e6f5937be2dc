#pragma once

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>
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

// Work running on a thread of its own (RunBeside). Its result, or what it threw, is there as soon as
// the work has returned and its captures are gone; the thread's own end (its thread-local clean-up,
// half a millisecond with a heap of its own) runs on after that, so taking the result never waits
// for it. The thread is joined when the object goes or is assigned another work.
template <typename TResult> class TWorkBeside
{
public:
    TWorkBeside() = default;
    TWorkBeside(std::future<TResult> Result, std::jthread Thread)
        : FResult(std::move(Result)), FThread(std::move(Thread))
    {
    }

    // False for an object made empty, or once the result has been taken.
    bool valid() const { return FResult.valid(); }
    // Whether the result is there (taking it would not wait).
    bool is_ready() const { return FResult.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Waits for the result and takes it; what the work threw is thrown here.
    TResult get() { return FResult.get(); }
    // The result for several waiters; the thread stays with this object.
    std::shared_future<TResult> share() { return FResult.share(); }

private:
    std::future<TResult> FResult;
    std::jthread FThread; // after the result: joined before it goes
};

// Runs Work on a thread of its own, kept off the processor the caller runs on when it is called.
template <typename TWork> TWorkBeside<std::invoke_result_t<TWork&>> RunBeside(TWork Work)
{
    using TResult = std::invoke_result_t<TWork&>;
    std::promise<TResult> promise;
    std::future<TResult> result = promise.get_future();
    std::jthread thread(
        [Work = std::move(Work), promise = std::move(promise), beside = CurrentProcessor()]() mutable {
            KeepOff(beside);
            try {
                // The work and its captures go before the result is handed over.
                if constexpr (std::is_void_v<TResult>) {
                    {
                        auto work = std::move(Work);
                        work();
                    }
                    promise.set_value();
                } else {
                    std::optional<TResult> value;
                    {
                        auto work = std::move(Work);
                        value.emplace(work());
                    }
                    promise.set_value(std::move(*value));
                }
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
    return {std::move(result), std::move(thread)};
}

// Runs Steps (callables taking nothing, in their order) while Work is busy: for a thread that would
// otherwise wait for the work, with what it will need after it. Returns once the work has finished or
// the steps have run out; a step that has begun runs to its end, so each should be short.
template <typename TResult, typename TSteps>
void RunWhileBusy(const TWorkBeside<TResult>& Work, const TSteps& Steps)
{
    for (const auto& step : Steps) {
        if (!Work.valid() || Work.is_ready())
            return;
        step();
    }
}
} // namespace Threads
