/*
 * Reads the second number of Linux's statm, the resident page count, and scales it to KiB.
 */
#include "game/autoplay/process_memory.h"

#include <fstream>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace game::autoplay
{

long ResidentKiB()
{
#if defined(__linux__)
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    // With 4096-byte pages, 1000 resident pages give 1000 * 4 = 4000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return 0;
#endif
}

} // namespace game::autoplay
