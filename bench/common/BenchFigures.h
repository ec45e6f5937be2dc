#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>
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

// The main of a benchmark program run in an Application (QCoreApplication, or QApplication for one with
// widgets): reads the benchmark options, makes the program's fixture (Global points to it while the
// benchmarks run), runs the benchmarks the options name and prints the figure lines from what they
// reported.
template <class Application, class Fixture>
int RunBenchmarksIn(int argc, char** argv, Fixture*& Global,
                    const std::function<void(TFigureReporter&)>& PrintFigures)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    Global = &fixture;
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Global = nullptr;
    benchmark::Shutdown();
    PrintFigures(reporter);
    return 0;
}

// The main of a benchmark program without widgets.
template <class Fixture>
int RunBenchmarks(int argc, char** argv, Fixture*& Global,
                  const std::function<void(TFigureReporter&)>& PrintFigures)
{
    return RunBenchmarksIn<QCoreApplication>(argc, argv, Global, PrintFigures);
}
