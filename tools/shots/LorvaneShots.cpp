#include "LorvaneShots.h"

#include "DemoDatabase.h"
#include "ShotSupport.h"

#include "LorvaneProgram.h"
#include "MessageDlg.h"
#include "ShellUtils.h"
#include "fMain.h"
#include "fSplash.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QFile>

#include <exception>

void ShootLorvane(TShooter& Shooter)
{
    TScratchWorld world;
    MakeDemoDatabase();
    // A message box would wait for a click that never comes: its text is the reason to stop.
    QStringList shown;
    const TMessageDlgHook previous = SetMessageDlgHook(
        [&](TMsgDlgType, const QString&, const QString& Text, QMessageBox::StandardButtons) {
            shown.append(Text);
            return QMessageBox::Ok;
        });
    std::exception_ptr failure;
    {
        TLorvaneProgram program(world.RuntimeFolder());
        TStartupSteps steps = program.Steps();
        steps.RunMessageLoop = [&] {
            try {
                // The splash first: it goes by itself two seconds after the start.
                if (!frmSplash)
                    throw Exception(QStringLiteral("The splash did not show"));
                Shooter.Shoot(*frmSplash, QStringLiteral("Lorvane-frmSplash.png"));

                TfrmLorvaneMain& window = *program.MainWindow();
                window.show();
                Shooter.Shoot(window, QStringLiteral("Lorvane-frmLorvaneMain.png"));

                const QString file = world.Folder(QStringLiteral("Release checklist.txt"));
                QFile text(file);
                if (!text.open(QIODevice::WriteOnly) || text.write("build, test, tag\n") < 0)
                    throw Exception(QStringLiteral("Cannot write %1").arg(file));
                text.close();
                TFilePropertiesDialog properties(file, &window);
                properties.show();
                Shooter.Shoot(properties, QStringLiteral("Lorvane-FileProperties.png"));
                properties.hide();

                // The About box with its credits.
                TfrmSplash about(&window);
                about.show();
                about.laCreditsClick();
                about.StartMarquee();
                Shooter.Shoot(about, QStringLiteral("Lorvane-AboutBox.png"));
            } catch (...) {
                failure = std::current_exception();
            }
            return 0;
        };
        const TStartupResult result = RunStartup(steps);
        if (!failure && result.Outcome != TStartupOutcome::Ran)
            failure = std::make_exception_ptr(Exception(
                QStringLiteral("Lorvane did not start over the demo database: %1").arg(shown.join(u' '))));
    }
    SetMessageDlgHook(previous);
    if (failure)
        std::rethrow_exception(failure);
}
