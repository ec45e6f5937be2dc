// The program block of Lorvane: the application object, which keeps exceptions out of its event loop,
// then the start-up in its fixed order.
#include "GuardedApplication.h"
#include "LorvaneProgram.h"
#include "uFontSetUp.h"

#include "MessageBoxes.h"
#include "system/ConfigKeys.h"

int main(int argc, char** argv)
{
    // Set up while the application object and the splash are made.
    TFontSetUp fonts;
    TGuardedApplication app(argc, argv);
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    // The desktop entry the window belongs to (its icon and name in docks and on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("lorvane"));
    SetProgramStyle();
    const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());

    TLorvaneProgram program;
    program.SetFontSetUp(&fonts);
    const int exitCode = RunStartup(program.Steps()).ExitCode;
    // Finished before the application object goes: Qt's font database ends fontconfig's set-up with it.
    fonts.Wait();
    return exitCode;
}
