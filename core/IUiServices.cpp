#include "IUiServices.h"

#include "system/Exceptions.h"

std::shared_ptr<IUiServices> InstalledUiServices;

IUiServices& UiServices()
{
    if (!InstalledUiServices)
        throw Exception(QStringLiteral("The user-interface services are not installed."));
    return *InstalledUiServices;
}
