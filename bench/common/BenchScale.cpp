/*
 * Turns an environment variable into a yes/no switch.
 */
#include "BenchScale.h"

#include <QString>

bool BenchScale::MillionRequested()
{
    // Only exactly "1" counts; unset, empty or "01" gives false.
    return qEnvironmentVariable("LORVANE_BENCH_1M") == QLatin1String("1");
}
