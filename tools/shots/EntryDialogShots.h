#pragma once

class QWidget;
class TShooter;

// Pictures of the dialogs of the commands on several entries, over Parent and the demo database's
// categories: the merge dialog with the separate values of two entries ("Lorvane-frmMergeEntries.png")
// and the mail dialog filled in ("Lorvane-frmMailEntries.png"). Throws Exception when a file cannot be
// written.
void ShootEntryDialogs(TShooter& Shooter, QWidget* Parent);
