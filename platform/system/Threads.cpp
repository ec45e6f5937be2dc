/*
 * Finds the calling thread's processor and narrows its affinity mask.
 */
#include "Threads.h"

#include <sched.h>

namespace Threads {
int CurrentProcessor()
{
    return sched_getcpu();
}

void KeepOff(int Processor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (Processor < 0 || Processor >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        !CPU_ISSET(Processor, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    // With 0 to 3 allowed and Processor 2, the thread keeps 0, 1 and 3.
    CPU_CLR(Processor, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
}
} // namespace Threads
