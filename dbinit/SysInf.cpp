/*
 * Describes the system from QSysInfo's answers; each call overwrites all three fields.
 */
#include "SysInf.h"

#include <QSysInfo>

int TBOSInfo::ReadVersionInfo()
{
    FOSName = QSysInfo::prettyProductName();
    FProductType.clear();
    FVersionText = QStringLiteral("%1 (%2 %3)")
                       .arg(QSysInfo::productVersion(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    return 0;
}
