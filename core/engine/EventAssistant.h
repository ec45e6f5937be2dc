#pragma once

#include <QString>
#include <QStringList>

class TDropComboTarget;
class TdmMain;

// Turns what is dropped onto a window, or pasted from the clipboard, into files in a folder: a web
// page ("Html_" and a time stamp), a text file ("Text_"), an Internet shortcut named by the address's
// title, or copies of dropped files. Drops always capture text as "Automatic" (mode 1); pastes follow
// the setting "Clipboard text handling" (FClipboardTextHandling). Files are written as UTF-8 with CR LF
// line ends; a page that names its charset is written in that charset when every character fits it,
// else as UTF-8 naming "UTF-8". Nothing existing is overwritten: a name that is taken gets " (2)",
// " (3)"... before its extension. Errors of writing reach the caller.
class TEventAssistant final
{
public:
    explicit TEventAssistant(TdmMain& Main) : FMain(Main) {}

    // Captures what Target last read into Folder (nothing without a Target). The clipboard-text mode
    // is forced to 1 unless a paste is running, and restored afterwards, also after an error.
    void HandleDrop(const QString& Folder, const TDropComboTarget* Target);
    // Target reads the clipboard and fires its drop, whose handler calls HandleDrop, with the setting's
    // mode in force.
    void PasteClipboard(TDropComboTarget* Target);
    bool ForceAutomatic() const noexcept { return FForceAutomatic; }

    // Each answers the file it wrote.
    QString SaveTextAsHtmlPage(const QString& Text, const QString& Folder) const;
    QString SaveTextAsHtml(const QString& Text, const QString& Folder) const;
    QString SaveTextFile(const QString& Text, const QString& Folder) const;
    // A page for modes 2 and 4, else a text file.
    QString SaveText(const QString& Text, const QString& Folder) const;
    // A dropped HTML document: the clipboard's lines before "<html><body>" and that line go and the
    // rest is wrapped in the page head; else the lines before "<html" go; else it is saved as it is.
    QString SaveHtmlDocument(QStringList Lines, const QString& Folder) const;
    // Title (separators, control characters and <>:"|?* made "_", leading dots removed) and the time
    // stamp name the shortcut; an address with control characters is refused (Exception).
    QString SaveUrlShortcut(const QString& Title, const QString& Url, const QString& Folder) const;
    // Copies each regular file or folder (links inside a folder as links; links, devices and pipes
    // dropped themselves are skipped) into Folder, a copy whose name is taken getting " (2)", " (3)"...
    // before its extension; the paths that could not be copied are reported in one warning.
    void CopyDroppedFiles(const QStringList& Files, const QString& Folder) const;
    // True when exactly one line lies between the start line ("<body>" or "<!--StartFragment") and the
    // end line ("<!--EndFragment", or "</body>" before any end marker), letter case ignored.
    static bool IsHtmlFragment(const QStringList& Lines);
    // The charset meta line's format ("%1" the charset) when "Store charset in HTML" is on, else "%1".
    QString GetCharsetMetaFormat() const;
    // "HTML charset" when "Store charset in HTML" is on, else " ".
    QString GetHtmlCharset() const;

private:
    // The page template up to the body's contents (Body), with or without the closing lines.
    QString PageText(const QString& Body, bool Closed, const QString& Charset) const;
    QString WritePage(const QString& Body, bool Closed, const QString& Folder) const;

    TdmMain& FMain;
    bool FForceAutomatic = true;
};
