/*
 * Serves the setup programs with folders, program starts, pictures and the system's name, mostly
 * by asking Qt's own classes. The routines keep no state between calls, so their order does not
 * matter. They fail in different ways: an unknown folder index gives an empty text, a failed start
 * shows a message and answers false, and a bad picture throws.
 */
#include "SetupHelpers.h"

#include "SysInf.h"

#include "MessageDlg.h"
#include "StrLib.h"
#include "system/Exceptions.h"
#include "system/Processes.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString Location(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}
} // namespace

QString GetSpecialFolder(int Index)
{
    QString folder;
    switch (Index) {
    case 0:
        folder = Location(QStandardPaths::DesktopLocation);
        break;
    case 1:
    case 2:
        folder = Location(QStandardPaths::ApplicationsLocation);
        break;
    case 3: {
        const QString config = Location(QStandardPaths::GenericConfigLocation);
        // Joined only to a folder that was found: without one, the text would become "/autostart",
        // a folder at the root of the file system.
        if (!config.isEmpty())
            folder = config + QStringLiteral("/autostart");
        break;
    }
    case 4:
        folder = Location(QStandardPaths::DocumentsLocation);
        break;
    case 5:
    case 16:
        folder = Location(QStandardPaths::GenericDataLocation);
        break;
    case 6:
        folder = Location(QStandardPaths::FontsLocation);
        break;
    case 10:
        folder = Location(QStandardPaths::GenericCacheLocation);
        break;
    case 15:
        folder = Location(QStandardPaths::TemplatesLocation);
        break;
    case 19:
        folder = Location(QStandardPaths::TempLocation);
        break;
    default:
        break;
    }
    return AddTrailingBackslash(folder);
}

bool RunCommandLine(const QString& Program, const QStringList& Arguments, bool Wait)
{
    bool started = false;
    if (Wait) {
        QProcess process;
        process.setProgram(Program);
        process.setArguments(Arguments);
        // A program that reads its input meets the end of it at once; an open input could keep the
        // endless wait below from returning.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        // Start and end are waited for separately, since the answer is only whether the program
        // started; its exit code is not read.
        started = process.waitForStarted(-1);
        if (started)
            process.waitForFinished(-1);
    } else
        started = StartProgram(Program, Arguments);
    if (!started)
        ShowMessage(QStringLiteral("Unable to run ") + CommandLineText(Program, Arguments));
    return started;
}

void LoadJpegFromInstance(QImage& Picture, const QString& ResourceName, const QString& Instance)
{
    if (Instance.isEmpty())
        return;
    const QString path = Instance + QLatin1Char('/') + ResourceName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The picture \"%1\" is missing from the program.").arg(path));
    // Decoded into a local picture, so Picture changes only after both checks have passed.
    const QImage image = QImage::fromData(file.readAll(), "JPG");
    if (image.isNull())
        throw Exception(QStringLiteral("The picture \"%1\" is not a JPEG picture.").arg(path));
    Picture = image;
}

bool IsUserAdministrator()
{
    return true;
}

void DeleteSetupTempFolder() {}

void GetOSName(QString& Name)
{
    TBOSInfo info;
    info.ReadVersionInfo();
    Name = info.FOSName;
}

bool IsWindows98()
{
    return false;
}
