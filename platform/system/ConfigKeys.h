#pragma once

#include <QLatin1String>
#include <QString>

// The per-user configuration of Lorvane: one INI file, "Lorvane.conf" in the
// folder "BrenholdSoftware" of the user's configuration folder (the file QSettings("BrenholdSoftware",
// "Lorvane") uses). Every key is spelled once, here; keys are case-sensitive.
//
// The file name is worked out on every call from XDG_CONFIG_HOME (when it is an absolute path), else
// from QStandardPaths: QSettings itself reads that variable only once per process, and Qt's test mode
// ignores it.
namespace ConfigKeys {
inline constexpr QLatin1String Organization("BrenholdSoftware");
inline constexpr QLatin1String Application("Lorvane");

// Set by the database wizard once the database exists; read by the main program at its start.
inline constexpr QLatin1String DatabaseInitialized("Database initialized");

// The full path of the configuration file (which need not exist).
QString FileName();

// Whether the database has been initialised. The file is only read. A missing file or value, a file
// that cannot be read, and a value that is neither a Boolean ("true"/"false", any letter case) nor an
// integer (non-zero is true) all give false.
bool IsDatabaseInitialized();

// Writes the flag (creating the folder and the file when missing). Throws Exception, naming the file,
// when it cannot be written.
void SetDatabaseInitialized(bool Value);
} // namespace ConfigKeys
