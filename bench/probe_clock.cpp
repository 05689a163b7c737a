// NowMs from QueryPerformanceCounter.
#include "probe_clock.h"

#include <windows.h>

double NowMs()
{
    // The frequency doesn't change while the system runs, so it is queried once; zero marks it as
    // not yet asked.
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
