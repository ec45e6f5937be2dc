#pragma once

#include <QString>
#include <QUrl>

// Opening documents, folders and web addresses with the desktop's associated programs
// (QDesktopServices, which runs no shell). A local path becomes a URL through QUrl::fromLocalFile;
// a web address is opened only for http, https and mailto.
namespace DesktopOpen {
enum class TOpenTarget
{
    Refused,       // not absolute, missing, or a web address of another scheme
    WebAddress,    // http, https or mailto
    LocalFolder,   // opened in the file manager
    LocalDocument, // opened with its associated program
    LocalProgram   // an executable file or a .desktop launcher: the caller asks first
};

// Decides what Target names and the URL that would open it; Error tells why it is refused.
TOpenTarget Classify(const QString& Target, QUrl& Url, QString* Error = nullptr);

// Hands Url to the desktop; false when no program could be started for it.
bool OpenUrl(const QUrl& Url);

// Shows Folder in the file manager; false when it is not an existing absolute folder.
bool ExploreFolder(const QString& Folder);
} // namespace DesktopOpen
