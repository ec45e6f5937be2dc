#pragma once

#include <QString>

// A description of the running operating system, shared by the database wizard and the uninstaller.
class TBOSInfo final
{
public:
    // Fills the fields from QSysInfo; 0 when they were filled (always: the query cannot fail).
    int ReadVersionInfo();

    QString FOSName;      // the system's name and version, e.g. "Debian GNU/Linux 12 (bookworm)"
    QString FProductType; // "Workstation" or "Server" for a system that has such types: always empty
    QString FVersionText; // the product version and the kernel, e.g. "12 (kernel 6.1.0-18-amd64)"
};
