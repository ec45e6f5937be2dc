#pragma once

class TShooter;

// The uninstaller's window as it opens, "uninstall-frmUninstall.png", in a scratch world (nothing is
// removed). Throws Exception when the file cannot be written.
void ShootUninstaller(TShooter& Shooter);
