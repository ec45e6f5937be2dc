/*
 * Reaches the user interface through one global pointer, tested at each call so that null raises
 * an exception.
 */
#include "IUiServices.h"

#include "system/Exceptions.h"

std::shared_ptr<IUiServices> InstalledUiServices;

IUiServices& UiServices()
{
    if (!InstalledUiServices)
        throw Exception(QStringLiteral("The user-interface services are not installed."));
    // The reference shares no ownership.
    return *InstalledUiServices;
}

void WarningBox(const QString& Text)
{
    UiServices().MessageDlg(Text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}
