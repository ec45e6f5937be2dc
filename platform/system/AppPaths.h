#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// Where Lorvane keeps its files (per user, no root needed).
namespace AppPaths {
// LORVANE_HOME when set, else the application's local data folder; created with mode 0700.
QString DataFolder();
// The same folder, not created.
QString DataFolderPath();
// The database folder below the data folder (not created here).
inline constexpr QLatin1String DatabaseFolderName("LorvaneDB");
QString DatabaseFolder();
// The embedded database file "Lorvane_Data.db" in the database folder.
QString DatabaseFileName();

// The working folders the program makes in its data folder, by their default names.
inline constexpr QLatin1String CompressionFolderName("Compression");
inline constexpr QLatin1String ExtractFolderName("Extracted");
inline constexpr QLatin1String MonitoredFolderName("Monitored");
inline constexpr QLatin1String MailFolderName("Mail");
inline constexpr QLatin1String ExportFolderName("Export");
// All five, in this order.
QStringList WorkingFolderNames();

// The end of the name of a settings cache file in the data folder (user name, computer name, this).
inline constexpr QLatin1String SettingsCacheSuffix("AppSettings.dat");
} // namespace AppPaths
