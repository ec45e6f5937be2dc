#pragma once

class QWidget;
class TShooter;

// Pictures of the entry editor and the small entry dialogs over the running program's data modules,
// each over Parent: "Lorvane-frmEntry-new.png", a new entry with its files, "Lorvane-frmEntry-edit.png",
// a stored entry on its "Embedded files" page, "Lorvane-FrmQuickNote.png", "Lorvane-FrmPasswordProtect.png",
// "Lorvane-FrmRequestPassword.png" and "Lorvane-frmManageMonitoredFolder.png" with two files waiting.
// Throws Exception when an entry cannot be made or stored, or a file cannot be written.
void ShootEntryWindows(TShooter& Shooter, QWidget* Parent);
