#pragma once

// How large the benchmarks' knowledge bases are. LORVANE_BENCH_1M=1 asks the programs that offer it
// for their figures over 1 000 000 entries as well (with about 3 000 000 entry files); they take
// longer and need a few gigabytes of memory.
namespace BenchScale {
constexpr int MillionEntries = 1000000;

bool MillionRequested();
} // namespace BenchScale
