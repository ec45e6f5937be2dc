#include "Shots.h"

#include "LorvaneShots.h"
#include "ShotSupport.h"
#include "UninstallShots.h"
#include "WizardShots.h"

QStringList ShootAll(const QString& Folder)
{
    TShooter shooter(Folder);
    ShootWizardPages(shooter);
    ShootLorvane(shooter);
    ShootUninstaller(shooter);
    return shooter.Written();
}
