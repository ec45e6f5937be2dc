/*
 * Times several sides of a comparison in turn and reports the median of each, with its ratio to a
 * reference side. RunRounds first runs each side untimed, then once per iteration through TimedMs,
 * and writes the medians into the counters of the state.
 */
#include "BenchPairs.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace BenchPairs {
namespace {
double TimedMs(const Side& S)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < S.Repeats; ++i)
        S.Run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Runs after the clock is read, once for all repeats together.
    if (S.Undo)
        S.Undo();
    return ms / std::max(1, S.Repeats);
}
} // namespace

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t mid = Values.size() / 2;
    return Values.size() % 2 ? Values[mid] : (Values[mid - 1] + Values[mid]) / 2;
}

void RunRounds(benchmark::State& State, const std::vector<Side>& Sides)
{
    for (const Side& side : Sides)
        (void)TimedMs(side); // warm-up: caches, first-use allocations
    std::vector<std::vector<double>> ms(Sides.size());
    std::vector<std::vector<double>> ratios(Sides.size());
    std::vector<size_t> over(Sides.size(), 0);
    // A side whose Over is empty or matches no name keeps index 0, the first side.
    for (size_t i = 0; i < Sides.size(); ++i)
        for (size_t j = 0; j < Sides.size(); ++j)
            if (!Sides[i].Over.empty() && Sides[j].Name == Sides[i].Over)
                over[i] = j;
    // Three sides run as 0 1 2, then 2 1 0, so none always profits from its place.
    bool reversed = false;
    for (auto _ : State) {
        std::vector<double> round(Sides.size());
        for (size_t k = 0; k < Sides.size(); ++k) {
            const size_t i = reversed ? Sides.size() - 1 - k : k;
            round[i] = TimedMs(Sides[i]);
        }
        reversed = !reversed;
        // Ratios are taken within a round, where both times met similar conditions; a reference of
        // 0 ms adds none.
        for (size_t i = 0; i < Sides.size(); ++i) {
            ms[i].push_back(round[i]);
            if (i > 0 && round[over[i]] > 0)
                ratios[i].push_back(round[i] / round[over[i]]);
        }
    }
    for (size_t i = 0; i < Sides.size(); ++i) {
        State.counters[Sides[i].Name + "_ms"] = Median(ms[i]);
        if (i > 0)
            State.counters[Sides[i].Name + "_ratio"] = Median(ratios[i]);
    }
    State.counters["rounds"] = double(ms.empty() ? 0 : ms[0].size());
}
} // namespace BenchPairs
