/*
 * Tests the mapping from platform and version to a kind number, where 0 means no known Windows,
 * and that the running system reports none.
 */
#include "uOSInfo.h"

#include <gtest/gtest.h>

TEST(TBOSVersionInfo, ClassifiesWindowsVersionsAndLinuxAsNone)
{
    using P = TBOSVersionInfo::TPlatform;
    struct Case
    {
        P Platform;
        int Major, Minor, Kind;
    };
    // The platform counts as much as the numbers: 4.0 is kind 1 on Win9x but 4 on WinNT, and 5.1
    // is 6 on WinNT but 0 on Other.
    const Case cases[] = {
        {P::Win9x, 4, 0, 1}, {P::Win9x, 4, 10, 2}, {P::Win9x, 4, 90, 3}, {P::Win9x, 4, 1, 0},
        {P::WinNT, 4, 0, 4}, {P::WinNT, 4, 1, 0},  {P::WinNT, 5, 0, 5},  {P::WinNT, 5, 1, 6},
        {P::WinNT, 5, 2, 7}, {P::WinNT, 5, 3, 0},  {P::WinNT, 6, 0, 0},  {P::Win9x, 5, 0, 0},
        {P::Other, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor));
        EXPECT_EQ(TBOSVersionInfo::WindowsVersionKind(c.Platform, c.Major, c.Minor), c.Kind);
    }
    EXPECT_FALSE(TBOSVersionInfo::IsWin9x());
    EXPECT_FALSE(TBOSVersionInfo::IsWinNT());
    EXPECT_EQ(TBOSVersionInfo::GetWindowsVersionKind(), 0);
}
