/*
 * Small helpers for the entry engine that turn a missing object or a refused file name into an
 * Exception, so callers can use the result without testing it. The folder walk adds up sizes while
 * it collects the paths.
 */
#include "engine/EngineSupport.h"

#include "dMainVL.h"

#include "shell/FileOperations.h"
#include "system/Exceptions.h"

#include <QDirIterator>

namespace EngineSupport {

// The main module's capture of drops and pastes.
TEventAssistant& DropCapture(TdmMain& Main)
{
    TEventAssistant* assistant = Main.EventAssistant();
    if (!assistant)
        throw Exception(QStringLiteral("The drop and paste capture does not exist."));
    return *assistant;
}

QString PathInFolder(const QString& Folder, const QString& Name)
{
    QString path;
    QString error;
    if (!ShellFiles::JoinFolderAndName(Folder, Name, path, &error))
        throw Exception(error);
    return path;
}

QString WithTrailingSlash(const QString& Folder)
{
    // "a/b" and "a/b/" both give "a/b/".
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

qint64 FilesBelow(const QString& Folder, QStringList& Files)
{
    qint64 total = 0;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        it.next();
        found.append(it.filePath());
        total += it.fileInfo().size();
    }
    // Sorted before it is appended, so paths the caller gathered earlier keep their places in
    // front.
    found.sort();
    Files.append(found);
    return total;
}

} // namespace EngineSupport
