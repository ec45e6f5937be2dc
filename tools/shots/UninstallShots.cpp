/*
 * The scratch world is declared before the form, so it outlives the window using its folders.
 */
#include "UninstallShots.h"

#include "ShotSupport.h"
#include "fUninstall.h"

void ShootUninstaller(TShooter& Shooter)
{
    TScratchWorld world;
    TfrmUninstall form(world.Folder(QStringLiteral("program")), world.RuntimeFolder());
    form.show();
    Shooter.Shoot(form, QStringLiteral("uninstall-frmUninstall.png"));
}
