// The program block of Lorvane: the application object, then the start-up in its fixed order.
#include "LorvaneProgram.h"

#include "system/ConfigKeys.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);

    TLorvaneProgram program;
    return RunStartup(program.Steps()).ExitCode;
}
