/*
 * Sorts a platform family and version into small kind codes. Platform answers a fixed family, so
 * both family tests give false and GetWindowsVersionKind reaches 0 through the same mapping.
 */
#include "uOSInfo.h"

TBOSVersionInfo::TPlatform TBOSVersionInfo::Platform()
{
    return TPlatform::Other;
}

bool TBOSVersionInfo::IsWin9x()
{
    return Platform() == TPlatform::Win9x;
}

bool TBOSVersionInfo::IsWinNT()
{
    return Platform() == TPlatform::WinNT;
}

int TBOSVersionInfo::GetWindowsVersionKind()
{
    return WindowsVersionKind(Platform(), 0, 0);
}

int TBOSVersionInfo::WindowsVersionKind(TPlatform Family, int Major, int Minor)
{
    if (Family == TPlatform::Win9x && Major == 4) {
        switch (Minor) {
        case 0:
            return 1;
        case 10:
            return 2;
        case 90:
            return 3;
        default:
            return 0;
        }
    }
    if (Family == TPlatform::WinNT) {
        if (Major == 4 && Minor == 0)
            return 4;
        // Minor 1 gives 6; the range test keeps 5.3 from becoming an undefined 8.
        if (Major == 5 && Minor >= 0 && Minor <= 2)
            return 5 + Minor;
    }
    return 0;
}
