#pragma once

// The kinds of operating-system versions the menus ask for. WindowsVersionKind maps a platform family
// and version to its kind; the running system belongs to neither family, so its kind is 0 ("anything
// else") and callers take their general branch (the menu colours use the plain menu colour).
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
