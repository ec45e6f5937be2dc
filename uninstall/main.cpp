// The program block of the uninstaller: its window, which removes Lorvane from this user's account.
// It deletes its own file as it runs, which a running program may do on Linux.
#include "fUninstall.h"

#include "GuardedApplication.h"
#include "StrLib.h"
#include "system/ConfigKeys.h"
#include "system/SingleInstance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The main program's names: they place its data folder and its settings.
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    QApplication::setApplicationDisplayName(QStringLiteral("Lorvane uninstall"));
    SetProgramStyle();
    TfrmUninstall form(GetAppFolder(), TSingleInstance::DefaultFolder());
    form.show();
    return QApplication::exec();
}
