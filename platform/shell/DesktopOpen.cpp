/*
 * Sorts a piece of text into a folder, document, program, web address or refusal, and passes URLs
 * to the desktop. Classify trims the text and sends absolute paths and file URLs through
 * ClassifyLocal, so both meet the same checks on disk; other text must parse as a URL with an
 * accepted scheme. Classifying opens nothing: a caller takes the URL it filled in and calls
 * OpenUrl, as ExploreFolder does for folders.
 */
#include "shell/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace DesktopOpen {
namespace {
TOpenTarget Refuse(QString* Error, const QString& Text)
{
    if (Error)
        *Error = Text;
    return TOpenTarget::Refused;
}

TOpenTarget ClassifyLocal(const QString& Path, QUrl& Url, QString* Error)
{
    if (!Path.startsWith(QLatin1Char('/')))
        return Refuse(Error, QStringLiteral("\"%1\" is not an absolute path").arg(Path));
    const QFileInfo info(Path); // follows a link: what opens is what it points to
    if (!info.exists())
        return Refuse(Error, QStringLiteral("\"%1\" does not exist").arg(Path));
    Url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Folders are tested before the execute permission, because a folder normally carries that bit
    // too and would otherwise count as a program.
    if (info.isDir())
        return TOpenTarget::LocalFolder;
    if (info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return TOpenTarget::LocalProgram;
    return TOpenTarget::LocalDocument;
}
} // namespace

TOpenTarget Classify(const QString& Target, QUrl& Url, QString* Error)
{
    // Cleared first, so a refused target leaves no URL from an earlier call behind.
    Url.clear();
    const QString text = Target.trimmed();
    if (text.isEmpty())
        return Refuse(Error, QStringLiteral("Nothing to open"));
    if (text.startsWith(QLatin1Char('/')))
        return ClassifyLocal(text, Url, Error);

    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty())
        return Refuse(Error,
                      QStringLiteral("\"%1\" is neither an absolute path nor a web address").arg(text));
    if (scheme == QLatin1String("file"))
        return ClassifyLocal(url.toLocalFile(), Url, Error);
    // The host is required, so "https:" alone is refused; mailto has no host and is tested by its
    // path below.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) {
        Url = url;
        return TOpenTarget::WebAddress;
    }
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) {
        Url = url;
        return TOpenTarget::WebAddress;
    }
    return Refuse(Error, QStringLiteral("\"%1\" is not an http, https or mailto address").arg(text));
}

bool OpenUrl(const QUrl& Url)
{
    return Url.isValid() && QDesktopServices::openUrl(Url);
}

bool ExploreFolder(const QString& Folder)
{
    QUrl url;
    return Classify(Folder, url) == TOpenTarget::LocalFolder && OpenUrl(url);
}
} // namespace DesktopOpen
