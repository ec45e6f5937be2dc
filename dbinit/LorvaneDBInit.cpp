// LorvaneDBInit: creates the Lorvane database on the first run, then starts Lorvane.
#include "DbInitProgram.h"

#include "GuardedApplication.h"
#include "MessageBoxes.h"
#include "ProgramStyle.h"
#include "system/ConfigKeys.h"
#include "system/Exceptions.h"

int main(int argc, char** argv)
{
    // The same guard as Lorvane's: no exception crosses the event loop.
    TGuardedApplication app(argc, argv);
    // The main program's names: they place its data folder, where the database goes.
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    QApplication::setApplicationDisplayName(QStringLiteral("Lorvane database initialization"));
    SetProgramStyle();
    const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());
    try {
        TDbInitProgram program;
        return program.Run();
    } catch (const Exception& error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return 1;
    }
}
