#include "IUiServices.h"

#include "system/Exceptions.h"

namespace {
std::shared_ptr<IUiServices>& Installed()
{
    static std::shared_ptr<IUiServices> services;
    return services;
}
} // namespace

std::shared_ptr<IUiServices> SetUiServices(std::shared_ptr<IUiServices> Services)
{
    Installed().swap(Services);
    return Services;
}

IUiServices& UiServices()
{
    if (!Installed())
        throw Exception(QStringLiteral("The user-interface services are not installed."));
    return *Installed();
}

void WarningBox(const QString& Text)
{
    UiServices().MessageDlg(Text, TMsgDlgType::mtWarning, QMessageBox::Ok);
}
