#pragma once

#include "BenchFigures.h"

#include <QApplication>

// The main of a benchmark program with widgets: as RunBenchmarks, in a QApplication on the offscreen
// platform unless QT_QPA_PLATFORM names another.
template <class Fixture>
int RunWidgetBenchmarks(int argc, char** argv, Fixture*& Global,
                        const std::function<void(TFigureReporter&)>& PrintFigures)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarksIn<QApplication>(argc, argv, Global, PrintFigures);
}
