// The stand-in for GetTickCount64 that XP gets counts milliseconds as the
// system's count does. That kelto-extract.exe imports no GetTickCount64 at
// all, through the slot, is imports_test.py's to check.
#include <windows.h>

#include <gtest/gtest.h>

#include "xp_tick_count_win32.h"

namespace {

typedef ULONGLONG (*Clock)();

ULONGLONG RealSystemCount()
{
    typedef ULONGLONG(WINAPI * Function)();
    return reinterpret_cast<Function>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")))();
}

ULONGLONG XpCount()
{
    return CounterMilliseconds();
}

// `clock` moves as `reference` does over about `waitMs`. The reference is
// read around each of the clock's readings, so that its moves over the inner
// and the outer pair bound the time between them, however busy the machine.
void ExpectSameMove(Clock clock, Clock reference, DWORD waitMs)
{
    // GetTickCount64 moves in steps of up to 16 ms on Windows.
    const ULONGLONG step = 16;
    ULONGLONG outerStart = reference();
    ULONGLONG start = clock();
    ULONGLONG innerStart = reference();
    Sleep(waitMs);
    ULONGLONG innerEnd = reference();
    ULONGLONG end = clock();
    ULONGLONG outerEnd = reference();
    ULONGLONG moved = end - start;
    EXPECT_GE(moved + step, innerEnd - innerStart);
    EXPECT_LE(moved, outerEnd - outerStart + step);
}

TEST(XpTickCount, TheCounterCountsMilliseconds)
{
    ExpectSameMove(XpCount, RealSystemCount, 200);
    // It never goes back.
    ULONGLONG last = XpCount();
    for (int i = 0; i < 100000; ++i) {
        ULONGLONG now = XpCount();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
