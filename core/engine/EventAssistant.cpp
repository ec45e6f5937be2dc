/*
 * Turns the content of a drop or a paste into files in a folder. HandleDrop takes the first of
 * HTML, link, text and files that is present, and the text mode picks the saver. The savers build
 * their text and end in WriteNewFile, which settles the name, creates the file and cleans up after
 * a failure; dropped files go through CopyDroppedFiles instead. The mode is shared state in
 * TdmMain: HandleDrop overrides it for one capture because SaveText reads it there, and
 * PasteClipboard lifts the override by clearing FForceAutomatic while the clipboard is read.
 */
#include "engine/EventAssistant.h"

#include "GenLib.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/EntryManager.h"
#include "engine/FileLists.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"
#include "system/Charsets.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

using namespace EngineSupport;
namespace {
const QString LineEnd = QStringLiteral("\r\n");

// Text as lines, each ended by CR LF.
QString LinesText(const QString& Text)
{
    return LinesToText(TextToLines(Text));
}

bool IsControl(QChar Char)
{
    // The Unicode class Cc, U+0000 to U+001F and U+007F to U+009F: CR, LF, tab and DEL are among
    // them.
    return Char.category() == QChar::Other_Control;
}

// Title as part of one file name in the folder.
QString SafeNamePart(const QString& Title)
{
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    QString name = Title;
    for (QChar& c : name)
        if (IsControl(c) || refused.contains(c))
            c = QLatin1Char('_');
    // Leading dots would make the name hidden or a relative path. "../a:b" first becomes ".._a_b"
    // and then "_a_b"; a title of nothing but dots ends up empty, which leaves the shortcut its
    // time stamp as a name.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

// Name in Folder, or the first of "base (2).ext", "base (3).ext"... that is not taken.
QString FreeCopyName(const QString& Folder, const QString& Name)
{
    ShellFiles::TFolderEntry taken;
    // Folder and name are simply joined, so Folder must already end in a separator; both callers
    // pass it through WithTrailingSlash.
    if (!ShellFiles::StatEntry(Folder + Name, taken))
        return Name;
    // The last dot starts the extension: "a.tar.gz" gives "a.tar (2).gz". A dot at position 0 does
    // not count, so ".profile" gives ".profile (2)".
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? Name.left(dot) : Name;
    const QString extension = dot > 0 ? Name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        // One arg call with three values fills the places in a single pass; chained calls would
        // also replace a "%1" that is part of the file's own name.
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), extension);
        if (!ShellFiles::StatEntry(Folder + candidate, taken))
            return candidate;
    }
}

// Writes Data as a new file in Folder named Name, or as FreeCopyName gives it when that is taken. A
// refused name or a failed write raises Exception and leaves nothing behind.
QString WriteNewFile(const QString& Folder, const QString& Name, const QByteArray& Data)
{
    const QString path = PathInFolder(Folder, FreeCopyName(WithTrailingSlash(Folder), Name));
    QFile file(path);
    // NewOnly makes the open fail if the name was taken after FreeCopyName looked, so a file that
    // appeared in between is reported and not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(StringResources::SCannotCreateFile().arg(path, file.errorString()));
    // QFile buffers what it writes, so a full disk may show up only at the flush; without it a
    // truncated file could pass as written.
    if (file.write(Data) != Data.size() || !file.flush()) {
        // Read before close, which resets the device's error text.
        const QString error = file.errorString();
        file.close();
        file.remove();
        throw Exception(StringResources::SCannotWriteFile().arg(path, error));
    }
    file.close();
    return path;
}

QString CaptureName(const QString& Prefix, const QString& Extension)
{
    return Prefix + LongTimeStamp() + Extension;
}
} // namespace

QString TEventAssistant::GetCharsetMetaFormat() const
{
    // Both forms hold a "%1", so PageText can fill either the same way. With the setting off the
    // format is the bare place, and GetHtmlCharset's single space goes there.
    return FMain.FStoreCharsetInHtml
               ? QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">\r\n")
               : QStringLiteral("%1");
}

QString TEventAssistant::GetHtmlCharset() const
{
    const TdmMain& main = FMain;
    return main.FStoreCharsetInHtml ? main.FHtmlCharset : QStringLiteral(" ");
}

QString TEventAssistant::PageText(const QString& Body, bool Closed, const QString& Charset) const
{
    // The charset is filled into the meta format before Body is appended, so a "%1" in the
    // captured text stays as it is. The final LinesText evens out line ends that Body brought
    // along.
    QString page = QStringLiteral("<html>\r\n<head>\r\n") + GetCharsetMetaFormat().arg(Charset) +
                   QStringLiteral("<title>HTML page auto-created by Veltrane v.") + GetAppVersionText(true) +
                   QStringLiteral("</title>") + LineEnd + QStringLiteral("</head>") + LineEnd +
                   QStringLiteral("<body leftmargin=\"10\" topmargin=\"10\" bgcolor=\"") +
                   FMain.HtmlBackgroundColor() + QStringLiteral("\">") + LineEnd + Body;
    if (Closed)
        page += LineEnd + QStringLiteral("</font>") + LineEnd + QStringLiteral("</body>") + LineEnd +
                QStringLiteral("</html>");
    return LinesText(page);
}

QString TEventAssistant::WritePage(const QString& Body, bool Closed, const QString& Folder) const
{
    const TdmMain& main = FMain;
    QByteArray data;
    if (main.FStoreCharsetInHtml) {
        // The page is in the charset it names; one that cannot hold it names UTF-8 instead.
        const QString charset =
            ChooseCharset(main.FHtmlCharset, PageText(Body, Closed, main.FHtmlCharset), data);
        // The page was composed with the configured charset's name in it. When ChooseCharset
        // answers another, that name no longer fits the bytes, so the page is composed again
        // around the answered name and encoded as UTF-8. Surrounding spaces and letter case in the
        // setting do not count as a difference.
        if (charset.compare(main.FHtmlCharset.trimmed(), Qt::CaseInsensitive) != 0)
            data = PageText(Body, Closed, charset).toUtf8();
    } else {
        data = PageText(Body, Closed, GetHtmlCharset()).toUtf8();
    }
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Html_"), QStringLiteral(".html")), data);
}

QString TEventAssistant::SaveTextAsHtmlPage(const QString& Text, const QString& Folder) const
{
    return WritePage(TextToHtmlLines(Text), true, Folder);
}

QString TEventAssistant::SaveTextAsHtml(const QString& Text, const QString& Folder) const
{
    return SaveTextAsHtmlPage(Text, Folder);
}

QString TEventAssistant::SaveTextFile(const QString& Text, const QString& Folder) const
{
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Text_"), QStringLiteral(".txt")),
                        LinesText(Text).toUtf8());
}

QString TEventAssistant::SaveText(const QString& Text, const QString& Folder) const
{
    // Read from TdmMain at the time of the call, so within HandleDrop this is the mode it has put
    // in force, not necessarily the user's setting.
    const quint8 mode = FMain.FClipboardTextHandling;
    return mode == 2 || mode == 4 ? SaveTextAsHtmlPage(Text, Folder) : SaveTextFile(Text, Folder);
}

QString TEventAssistant::SaveHtmlDocument(QStringList Lines, const QString& Folder) const
{
    const auto firstLineWith = [&Lines](QLatin1String Marker) {
        for (qsizetype i = 0; i < Lines.size(); ++i)
            if (Lines[i].contains(Marker, Qt::CaseInsensitive))
                return i;
        return qsizetype(-1);
    };
    const QLatin1String opening("<html><body>");
    // The opening is found only when both tags stand together on one line. From
    // "Version:0.9<html><body>Hi</body></html>" the rest "Hi</body></html>" is kept, and since it
    // closes itself WritePage gets Closed as false.
    if (const qsizetype body = firstLineWith(opening); body >= 0) {
        // The clipboard's header and the opening go; the rest keeps its own closing tags. What follows
        // the opening on its own line (HTML pasted as one line) stays.
        const QString rest =
            Lines[body].mid(Lines[body].indexOf(opening, 0, Qt::CaseInsensitive) + opening.size());
        Lines.erase(Lines.begin(), Lines.begin() + body + 1);
        if (!rest.isEmpty())
            Lines.prepend(rest);
        return WritePage(Lines.join(LineEnd), false, Folder);
    }
    // The marker has no ">" so that a tag with attributes, such as <html lang="en">, matches too.
    // The line that holds it is kept whole.
    if (const qsizetype html = firstLineWith(QLatin1String("<html")); html >= 0)
        Lines.erase(Lines.begin(), Lines.begin() + html);
    return WriteNewFile(Folder, CaptureName(QStringLiteral("Html_"), QStringLiteral(".html")),
                        LinesText(Lines.join(LineEnd)).toUtf8());
}

QString TEventAssistant::SaveUrlShortcut(const QString& Title, const QString& Url,
                                         const QString& Folder) const
{
    // A line break in the address would add lines of its own to the shortcut.
    for (const QChar c : Url)
        if (IsControl(c))
            throw Exception(StringResources::SDroppedAddressRefused());
    const QString content =
        QStringLiteral("[InternetShortcut]") + LineEnd + QStringLiteral("URL=") + Url + LineEnd;
    return WriteNewFile(Folder, SafeNamePart(Title) + LongTimeStamp() + QStringLiteral(".url"),
                        content.toUtf8());
}

void TEventAssistant::CopyDroppedFiles(const QStringList& Files, const QString& Folder) const
{
    const QString target = WithTrailingSlash(Folder);
    QStringList failures;
    for (const QString& file : Files) {
        // Cleaning removes a trailing slash: for "/a/b/" QFileInfo would give an empty file name,
        // for "/a/b" it gives "b".
        const QString path = QDir::cleanPath(file);
        const QFileInfo info(path);
        QString error;
        ShellFiles::TFolderEntry source;
        if (!ShellFiles::StatEntry(path, source)) {
            failures.append(StringResources::SFileFailure().arg(path, StringResources::SFileNotFound()));
            continue;
        }
        if (source.Kind != ShellFiles::TEntryKind::File && source.Kind != ShellFiles::TEntryKind::Folder)
            continue; // links, devices and pipes are not copied
        // The free name is looked up after the previous copies are done, so two dropped files both
        // called "a.txt" arrive as "a.txt" and "a (2).txt". A failure is noted and the loop goes
        // on with the next file.
        if (!ShellFiles::CopyEntryAs(info.path(), info.fileName(), target,
                                     FreeCopyName(target, info.fileName()), false, &error))
            failures.append(StringResources::SFileFailure().arg(path, error));
    }
    if (!failures.isEmpty())
        WarningBox(StringResources::SDroppedFilesNotCopied().arg(failures.join(QLatin1Char('\n'))));
}

bool TEventAssistant::IsHtmlFragment(const QStringList& Lines)
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool endMarkerSeen = false;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const QString line = Lines[i].toLower();
        if (line.contains(QLatin1String("<body>")))
            start = i;
        if (line.contains(QLatin1String("<!--startfragment")))
            start = i;
        if (!endMarkerSeen && line.contains(QLatin1String("<!--endfragment"))) {
            endMarkerSeen = true;
            end = i;
        }
        if (line.contains(QLatin1String("</body>")) && !endMarkerSeen)
            end = i;
    }
    return start + 2 == end;
}

void TEventAssistant::HandleDrop(const QString& Folder, const TDropComboTarget* Target)
{
    if (!Target)
        return;
    TdmMain& main = FMain;
    const quint8 setting = main.FClipboardTextHandling;
    // Set up before the mode is changed, so the user's setting also comes back when a saver
    // throws.
    const auto restore = qScopeGuard([&main, setting] { main.FClipboardTextHandling = setting; });
    if (FForceAutomatic)
        main.FClipboardTextHandling = 1;
    // Read after the override: a drop gets 1 here, a paste the user's own setting.
    const quint8 mode = main.FClipboardTextHandling;

    const QStringList& html = Target->HtmlLines();
    const QString& text = Target->Text();
    const QString& url = Target->Url();
    // A link dragged from a page carries its HTML as a fragment of one line: it is a link.
    const bool isHtml = !html.join(LineEnd).isEmpty() && !(!url.isEmpty() && IsHtmlFragment(html));
    // Mode 3 saves the plain text and mode 4 the text as a page; other modes keep the document
    // itself. For a link, mode 2 makes a page as well, and for plain text SaveText handles mode 2.
    if (isHtml) {
        if (mode == 3)
            SaveText(text, Folder);
        else if (mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveHtmlDocument(html, Folder);
    } else if (!url.isEmpty()) {
        if (mode == 3)
            SaveText(text, Folder);
        else if (mode == 2 || mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveUrlShortcut(Target->Title().left(20), url, Folder);
    } else if (!text.isEmpty()) {
        if (mode == 4)
            SaveTextAsHtml(text, Folder);
        else
            SaveText(text, Folder);
    } else if (!Target->Files().isEmpty()) {
        CopyDroppedFiles(Target->Files(), Folder);
    }
}

void TEventAssistant::PasteClipboard(TDropComboTarget* Target)
{
    if (!Target)
        return;
    FForceAutomatic = false;
    // The flag is down just for the length of the call below, so the drop handler has to run
    // inside PasteFromClipboard for the user's mode to apply.
    const auto restore = qScopeGuard([this] { FForceAutomatic = true; });
    Target->PasteFromClipboard();
}
