/*
 * Passes each batch of runs to the console reporter, then stores times and counters by run name.
 */
#include "BenchFigures.h"

void TFigureReporter::ReportRuns(const std::vector<Run>& Runs)
{
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) {
        Ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        for (const auto& [name, counter] : run.counters)
            Counters[run.benchmark_name() + "/" + name] = counter.value;
    }
}
