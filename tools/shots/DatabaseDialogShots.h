#pragma once

class QWidget;
class TShooter;

// Pictures of the database maintenance dialogs over Parent and the demo database: the statistics with
// their counts ("Lorvane-FrmDatabaseStatistics.png"), the compact ("Lorvane-FrmShrinkDatabase.png"),
// the backup ("Lorvane-frmBackupDatabase.png") and the restore ("Lorvane-FrmRestoreDatabase.png").
// Nothing is compacted, backed up or restored. Throws Exception when a file cannot be written.
void ShootDatabaseDialogs(TShooter& Shooter, QWidget* Parent);
