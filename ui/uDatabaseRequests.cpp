/*
 * Runs a request on the open gateway inside the application's guarded delivery, so a missing
 * gateway is raised there like an error of the request itself.
 */
#include "uDatabaseRequests.h"

#include "GuardedApplication.h"
#include "IUiServices.h"
#include "dConnectionVL.h"
#include "system/Exceptions.h"

bool RunDatabaseRequest(const std::function<void(TdmConnection& Gateway)>& Request)
{
    return TGuardedApplication::DeliverGuarded([&] {
        if (!dmConnection)
            throw Exception(QStringLiteral("The database is not open."));
        const auto busy = UiServices().BusyCursor(Qt::WaitCursor);
        Request(*dmConnection);
        return true;
    });
}
