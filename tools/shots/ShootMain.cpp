// shoot FOLDER: writes pictures of the programs' windows, rendered offscreen, into FOLDER.
#include "GuardedApplication.h"
#include "ProgramStyle.h"
#include "Shots.h"

#include "system/ConfigKeys.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// Returns 0 after printing the files ShootAll reports, 2 on a wrong number of arguments and 1 when
// an Exception stops the work; in that last case no file names are printed.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    SetProgramStyle();
    const QStringList arguments = QApplication::arguments();
    // The program name counts as well, so 2 means exactly one folder.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: shoot FOLDER\n");
        return 2;
    }
    try {
        for (const QString& file : ShootAll(arguments.at(1)))
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
        return 0;
    } catch (const Exception& error) {
        std::fprintf(stderr, "shoot: %s\n", qPrintable(error.Message()));
        return 1;
    }
}
