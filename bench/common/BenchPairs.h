#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Paired rounds: a figure and its anchor (and any further sides) measured side by side in the same run,
// so a slower machine, a busy neighbour or a cold cache falls on every side alike.
namespace BenchPairs {
struct Side
{
    Side(std::string name, std::function<void()> run, std::function<void()> undo = {}, int repeats = 1,
         std::string over = {})
        : Name(std::move(name)), Run(std::move(run)), Undo(std::move(undo)), Repeats(repeats),
          Over(std::move(over))
    {
    }

    std::string Name;
    std::function<void()> Run;  // the work timed
    std::function<void()> Undo; // what puts things back after each run, untimed (may be empty)
    int Repeats = 1;            // runs per round, timed together and divided
    std::string Over;           // the side its ratio is taken over; empty: the first side
};

// Each iteration of State is one round: every side runs once (Repeats times), the order alternating
// from round to round, after one untimed warm-up round of every side. The counters then hold, per side,
// "<name>_ms" the median of its rounds and, for every side after the first, "<name>_ratio" the median
// of the rounds' ratios of its time over the first side's (or over the side it names in Over). Give the
// benchmark at least 5 iterations (MinRounds).
void RunRounds(benchmark::State& State, const std::vector<Side>& Sides);

inline constexpr int MinRounds = 5;

// The median of the values (0 for none).
double Median(std::vector<double> Values);
} // namespace BenchPairs
