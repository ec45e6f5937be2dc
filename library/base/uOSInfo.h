#pragma once

// Classification of the running Windows version. This program runs on Linux: the running system is
// of neither Windows family and its kind is 0 ("anything else"), so callers take their non-Windows
// branch (the menu colours use the plain menu colour). The table itself is WindowsVersionKind.
class TBOSVersionInfo
{
public:
    enum class TPlatform
    {
        Other,
        Win9x,
        WinNT
    };

    TBOSVersionInfo() = delete;

    // The platform family of the running system (Other here).
    static TPlatform Platform();
    static bool IsWin9x();
    static bool IsWinNT();
    // The kind of the running system: WindowsVersionKind of its platform and version (0 here).
    static int GetWindowsVersionKind();
    // 1 Windows 95 (9x, 4.0), 2 Windows 98 (9x, 4.10), 3 Windows Me (9x, 4.90), 4 Windows NT 4
    // (NT, 4.0), 5 Windows 2000 (NT, 5.0), 6 Windows XP (NT, 5.1), 7 Windows Server 2003 (NT, 5.2),
    // 0 anything else.
    static int WindowsVersionKind(TPlatform Family, int Major, int Minor);
};
