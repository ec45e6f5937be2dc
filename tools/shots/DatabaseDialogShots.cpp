/*
 * Builds four maintenance dialogs up front, then shows, shoots and hides them one at a time
 * without pressing a button in them.
 */
#include "DatabaseDialogShots.h"

#include "ShotSupport.h"

#include "dMainVL.h"
#include "fBackupDatabase.h"
#include "fDatabaseStatistics.h"
#include "fRestoreDatabase.h"
#include "fShrinkDatabase.h"

#include <QDialog>

#include <memory>

void ShootDatabaseDialogs(TShooter& Shooter, QWidget* Parent)
{
    const std::unique_ptr<QDialog> dialogs[] = {
        std::make_unique<TFrmDatabaseStatistics>(dmMain->Connection(), Parent),
        std::make_unique<TFrmShrinkDatabase>(dmMain->Connection(), Parent),
        std::make_unique<TfrmBackupDatabase>(*dmMain, Parent),
        std::make_unique<TFrmRestoreDatabase>(*dmMain, Parent)};
    for (const std::unique_ptr<QDialog>& dialog : dialogs) {
        dialog->show();
        // The object name becomes part of the file name, so two dialogs with the same object name
        // would overwrite one picture.
        Shooter.Shoot(*dialog, QStringLiteral("Lorvane-%1.png").arg(dialog->objectName()));
        dialog->hide();
    }
}
