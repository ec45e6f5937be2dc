/*
 * One shooter passes through the three groups in turn, so its list holds the files of them all.
 */
#include "Shots.h"

#include "LorvaneShots.h"
#include "ShotSupport.h"
#include "UninstallShots.h"
#include "WizardShots.h"

QStringList ShootAll(const QString& Folder, TShotInspector Inspector)
{
    TShooter shooter(Folder, std::move(Inspector));
    ShootWizardPages(shooter);
    ShootLorvane(shooter);
    ShootUninstaller(shooter);
    return shooter.Written();
}
