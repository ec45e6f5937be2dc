// The program block of the uninstaller: its window, which removes Lorvane from this user's account.
// It deletes its own file as it runs; the running program goes on from the copy it has open.
#include "fUninstall.h"

#include "GuardedApplication.h"
#include "MessageBoxes.h"
#include "ProgramStyle.h"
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
    const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());
    TfrmUninstall form(GetAppFolder(), TSingleInstance::DefaultFolder());
    form.show();
    return QApplication::exec();
}
