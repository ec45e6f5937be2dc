#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the runs as the console does and keeps, for the figure lines a benchmark program ends with,
// each run's time per iteration (in the run's time unit) and its counters ("name/counter").
class TFigureReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override;

    std::map<std::string, double> Ms;
    std::map<std::string, double> Counters;
};
