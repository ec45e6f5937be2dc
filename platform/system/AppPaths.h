#pragma once

#include <QString>

// Where Lorvane keeps its files (per user, no root needed).
namespace AppPaths {
// LORVANE_HOME when set, else the application's local data folder; created with mode 0700.
QString DataFolder();
// The database folder "LorvaneDB" below the data folder (not created here).
QString DatabaseFolder();
// The embedded database file "Lorvane_Data.db" in the database folder.
QString DatabaseFileName();
} // namespace AppPaths
