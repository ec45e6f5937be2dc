/*
 * Exports entries as one HTML page with a companion folder beside it. Execute drives the whole
 * run: it settles every refusal and question first, then extracts the entries, replaces the
 * companion folder, moves the entries' folders and the pictures into it, and writes the page last.
 * BuildRows finds the files to link by listing those moved folders, so it can only run after the
 * moves. Both templates pass through FillPlaceholders, and the helpers at the top escape or encode
 * a value before it is put in. Up to the extraction a stop is a return of false; after it, a
 * failure is an Exception.
 */
#include "uHtmlExport.h"

#include "EngineVL.h"
#include "IUiServices.h"
#include "ModalDialogs.h"
#include "ShellUtils.h"
#include "StrLib.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/FileOperations.h"
#include "shell/SaveFile.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The ids FetchTemplate passes to the connection: one template for the page, one filled once per
// entry.
const QString BodyTemplate = u"HTML_EXPORT_BODY"_s;
const QString RowTemplate = u"HTML_EXPORT_ENTRY_ROW"_s;
// Each name serves twice: as the resource under ":/HTML_EXPORT/" and as the file name in the
// companion folder.
const QString Pictures[] = {u"PlusSign.gif"_s, u"MinusSign.gif"_s};
const QString CharsetMeta = u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"_s;

// Turns &, <, > and the double quote into entities, so the result fits element text and
// double-quoted attributes: "a<b" becomes "a&lt;b".
QString Escaped(const QString& Text)
{
    return Text.toHtmlEscaped();
}

// One segment of a relative link: percent-encoded, so "#", "?" and "%" stay part of the name.
QString Segment(const QString& Name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(Name));
}

// The comments' fragment of a row; it closes the span the row template opens before it.
QString CommentsFragment(const QString& Comments)
{
    QString fragment = u"<font size=\"2\" color=\"#800000\">"_s + Escaped(Comments) + u"</font></span>"_s;
    // Empty comments still give the font element and the closing span, which the template's open
    // span needs; only the paragraph break is left out.
    if (!Comments.isEmpty())
        fragment += u"<p>"_s;
    return fragment;
}

// Text with its lines ended by CR LF, the last one too.
QString WithCrLf(const QString& Text)
{
    // The pair comes first in the pattern, so that CR LF counts as one line end and not as two.
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    QStringList lines = Text.split(lineEnd);
    // A final line end leaves an empty last piece. Without dropping it "a\n" would come out with a
    // blank line added; so it gives "a" and one CR LF. Only one piece is dropped: "a\n\n" keeps
    // its blank line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// The page's head declares UTF-8, the encoding it is written in.
QString WithCharsetMeta(const QString& Page)
{
    static const QRegularExpression head(u"<head[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(Page);
    // A page without a head tag gets the declaration in front of everything; otherwise it goes
    // right after the first head tag.
    if (!match.hasMatch())
        return CharsetMeta + u"\r\n"_s + Page;
    const qsizetype at = match.capturedEnd();
    return Page.left(at) + u"\r\n"_s + CharsetMeta + Page.mid(at);
}

// The names of the items directly inside Folder (files and folders; links and others are left out),
// sorted; none when the folder cannot be read.
QStringList FolderItems(const QString& Folder)
{
    QList<ShellFiles::TFolderEntry> entries;
    if (!ShellFiles::ReadFolder(Folder, entries))
        return {};
    QStringList names;
    for (const ShellFiles::TFolderEntry& entry : entries)
        if (entry.Kind == ShellFiles::TEntryKind::File || entry.Kind == ShellFiles::TEntryKind::Folder)
            names.append(entry.Name);
    // Case is ignored first and decides only between names that are otherwise equal, so the order
    // is the same on every run: "A.txt", "a.txt", "B.txt".
    std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        const int folded = A.compare(B, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : A < B;
    });
    return names;
}

// What stands under the companion folder's name before the export. Own is replaced without a
// question, Foreign only after a Yes, and with None there is nothing to remove.
enum class TCompanion
{
    None,    // nothing of that name
    Own,     // a real folder holding the export's marker
    Foreign, // anything else: a folder of someone else, a file, a link
};

// Dir must end with a slash, as the name is simply appended to it.
TCompanion CompanionState(const QString& Dir, const QString& Name)
{
    ShellFiles::TFolderEntry entry;
    if (!ShellFiles::StatEntry(Dir + Name, entry))
        return TCompanion::None;
    // Tested before the marker, so something that is not a real folder stays Foreign even if a
    // marker can be reached through it.
    if (entry.Kind != ShellFiles::TEntryKind::Folder)
        return TCompanion::Foreign;
    ShellFiles::TFolderEntry marker;
    // The marker must itself be a file; a folder of that name does not make the companion Own.
    const bool marked = ShellFiles::StatEntry(Dir + Name + u'/' + HtmlExportMarkerName, marker) &&
                        marker.Kind == ShellFiles::TEntryKind::File;
    return marked ? TCompanion::Own : TCompanion::Foreign;
}

// Turns a failed save into an Exception with the file's name and the reason, which ends the export
// at that file.
void WriteFile(const QString& FileName, const QByteArray& Data)
{
    QString error;
    if (!SafeFiles::SaveWholeFile(FileName, Data, &error))
        throw Exception(StringResources::SCannotWriteFile().arg(FileName, error));
}

// An empty result stands for a cancelled dialog, and Execute then stops without a message.
QString DefaultAskFileName(QWidget* Owner, const QString& Folder)
{
    QFileDialog dialog(Owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The export asks itself, about the file it writes (the name may still get ".html").
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(StringResources::SHtmlFilesFilter());
    dialog.setDirectory(Folder);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

std::function<QString(QWidget* Owner, const QString& Folder)> THtmlExport::AskFileName = DefaultAskFileName;

// Only references are kept, so Main and its connection must outlive the export object.
THtmlExport::THtmlExport(TdmMain& Main) : FMain(Main), FConnection(Main.Connection()) {}

// "report" becomes "report.html" and "report.txt" becomes "report.txt.html"; the existing ending
// is kept, not replaced.
QString THtmlExport::PageFileName(const QString& Chosen)
{
    return IsHtmlFileName(Chosen) ? Chosen : Chosen + u".html"_s;
}

QString THtmlExport::BaseName(const QString& FileName)
{
    return UpperBaseName(FileName);
}

// Copies the text up to each percent sign and then tests the names at that position. With
// %EntryId% as 7, "5% %EntryId%" gives "5% 7": the first sign starts no name and is copied, the
// second starts one.
QString THtmlExport::FillPlaceholders(const QString& Text, const QList<std::pair<QString, QString>>& Values)
{
    QString result;
    result.reserve(Text.size());
    qsizetype at = 0;
    while (at < Text.size()) {
        const qsizetype next = Text.indexOf(u'%', at);
        if (next < 0) {
            result += QStringView(Text).mid(at);
            break;
        }
        result += QStringView(Text).mid(at, next - at);
        at = next;
        const auto found = std::find_if(Values.cbegin(), Values.cend(), [&](const auto& Value) {
            // An empty name would match everywhere and advance by nothing, so the loop would not
            // end; it is skipped.
            return !Value.first.isEmpty() && QStringView(Text).mid(at).startsWith(Value.first);
        });
        if (found != Values.cend()) {
            result += found->second;
            // The position moves on in Text, past the name, and not in the result; that keeps
            // inserted values from being read again.
            at += found->first.size();
        } else {
            // Only the sign itself is stepped over, since the next character may start a name:
            // "%%EntryId%" gives "%7".
            result += u'%';
            ++at;
        }
    }
    return result;
}

// For base REPORT, code 12 and name "a b#1.txt" the link goes to "REPORT_files/12/a%20b%231.txt"
// and shows "a b#1.txt". The slashes are added after the encoding, so they stay separators.
QString THtmlExport::FileLink(const QString& Base, int Code, const QString& Name)
{
    const QString href = Segment(Base + u"_files"_s) + u'/' + QString::number(Code) + u'/' + Segment(Name);
    return u"          <a href=\""_s + Escaped(href) + u"\" target=\"_blank\">"_s + Escaped(Name) +
           u"</a><br>\r\n"_s;
}

// The text of the first row of the reply. A reply without a data packet, or a packet without rows,
// gives an empty string and no error.
QString THtmlExport::FetchTemplate(const QString& Id) const
{
    const QVariantList reply = FConnection.FetchTemplate(Id);
    if (reply.isEmpty() || !reply.at(0).canConvert<TDataPacket>())
        return {};
    TClientDataSet data;
    data.SetData(reply.at(0).value<TDataPacket>());
    if (data.IsEmpty())
        return {};
    data.First();
    return data.FieldByName(QString(Schema::Templates::Text))->AsString();
}

// Companion must end with a slash and already hold the moved folders. An entry whose folder is not
// there gets a row with no links, because FolderItems returns an empty list for it.
QString THtmlExport::BuildRows(const QString& Template, const QString& Base, const QString& Companion,
                               const QList<THtmlExportEntry>& Entries) const
{
    // The base goes into the templates' picture paths: a link segment like the files' own.
    const QString base = Escaped(Segment(Base));
    QString rows;
    for (const THtmlExportEntry& entry : Entries) {
        const QString code = QString::number(entry.Code);
        QString links;
        for (const QString& name : FolderItems(Companion + code))
            links += FileLink(Base, entry.Code, name);
        // Title and comments are escaped here; the links are finished HTML from FileLink and go in
        // as they are. The extra CR LF leaves a blank line after each row.
        rows += WithCrLf(FillPlaceholders(Template, {{u"%EntryTitle%"_s, Escaped(entry.Title)},
                                                     {u"%Entry_%"_s, u"Entry_"_s + code},
                                                     {u"%Comments%"_s, CommentsFragment(entry.Comments)},
                                                     {u"%EntryId%"_s, code},
                                                     {u"%HTMLName%"_s, base},
                                                     {u"%Entryfiles%"_s, links}})) +
                u"\r\n"_s;
    }
    return rows;
}

// Codes decides what is extracted and moved, Entries which rows the page gets, so both should name
// the same entries.
bool THtmlExport::Execute(QWidget* Owner, const QList<int>& Codes, const QList<THtmlExportEntry>& Entries)
{
    if (!FMain.EntryManager() || Codes.isEmpty())
        return false;
    TEntryManager& manager = *FMain.EntryManager();
    if (manager.OpenEntries().AnyEntryOpen(Codes)) {
        UiServices().MessageDlg(StringResources::SEntriesOpenCloseBeforeExporting(),
                                TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return false;
    }
    const QString chosen = AskFileName ? AskFileName(Owner, FMain.ExportFolder()) : QString();
    if (chosen.isEmpty())
        return false;
    // For the choice "/tmp/report" this gives the page "/tmp/report.html", the base REPORT and the
    // companion "/tmp/REPORT_files/". Folder paths carry their final slash, as names are appended
    // to them directly.
    const QString fileName = QFileInfo(PageFileName(chosen)).absoluteFilePath();
    const QString base = BaseName(fileName);
    const QString dir = QFileInfo(fileName).absolutePath() + u'/';
    const QString companionName = base + u"_files"_s;
    const QString companion = dir + companionName + u'/';
    // Any answer but Yes, closing the box included, counts as a refusal.
    const auto confirmed = [](const QString& Question) {
        return UiServices().MessageDlg(Question, TMsgDlgType::mtConfirmation,
                                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == TMsgDlgBtn::mbYes;
    };
    ShellFiles::TFolderEntry existing;
    if (ShellFiles::StatEntry(fileName, existing) &&
        !confirmed(StringResources::SConfirmReplaceExportPage().arg(fileName)))
        return false;
    const TCompanion state = CompanionState(dir, companionName);
    if (state == TCompanion::Foreign &&
        !confirmed(StringResources::SConfirmReplaceForeignFolder().arg(dir + companionName)))
        return false;

    // Comes after the last question, so a refusal extracts nothing; and before the removal, so a
    // failed extraction leaves the old page and companion folder in place.
    if (!manager.ExtractEntries(Codes)) {
        UiServices().MessageDlg(StringResources::SEntriesNotExported(), TMsgDlgType::mtWarning,
                                TMsgDlgBtn::mbOK);
        return false;
    }
    // Held until Execute ends, by return or by exception.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(Qt::WaitCursor);
    QDir().mkpath(dir);
    // A link is removed as the link, a folder without following the links inside; what cannot be
    // removed is written over.
    if (state != TCompanion::None)
        ShellFiles::RemoveEntry(dir, companionName);
    // Also succeeds when the folder is still there, which lets the export write over what could
    // not be removed.
    if (!QDir().mkpath(companion))
        throw Exception(StringResources::SFolderNotCreated().arg(companion));
    // Written before anything is moved in, so a companion folder left by an export that fails
    // later is recognized as Own the next time.
    WriteFile(companion + HtmlExportMarkerName,
              QByteArrayLiteral("Written by the HTML export of Lorvane.\n"));
    const QString& extracted = FMain.ExtractFolder();
    for (int code : Codes) {
        const QString name = QString::number(code);
        ShellFiles::TFolderEntry folder;
        if (!ShellFiles::StatEntry(extracted + name, folder))
            continue; // an entry without files
        QString error;
        // Puts the folder of entry 12 at "12" inside the companion folder, the place FileLink
        // points to.
        if (!ShellFiles::MoveEntry(extracted, name, companion, true, &error))
            throw Exception(StringResources::SFileFailure().arg(extracted + name, error));
    }
    for (const QString& picture : Pictures) {
        QFile resource(u":/HTML_EXPORT/"_s + picture);
        if (!resource.open(QIODevice::ReadOnly))
            throw Exception(StringResources::SFileFailure().arg(picture, StringResources::SFileNotFound()));
        WriteFile(companion + picture, resource.readAll());
    }

    const QString rows = BuildRows(FetchTemplate(RowTemplate), base, companion, Entries);
    // A placeholder that is not listed would stay in the page as text, so %Auxiliary% is listed
    // with an empty value.
    const QString page = FillPlaceholders(FetchTemplate(BodyTemplate),
                                          {{u"%Auxiliary%"_s, QString()},
                                           {u"%BackColor%"_s, Escaped(FMain.HtmlBackgroundColor())},
                                           {u"%Charset%"_s, u"UTF-8"_s},
                                           {u"%EntryRow%"_s, rows},
                                           {u"%HTMLName%"_s, Escaped(Segment(base))}});
    // The declaration goes in before the line ends are unified, so it gets CR LF like the rest,
    // and the bytes are in the encoding it names.
    WriteFile(fileName, WithCrLf(WithCharsetMeta(page)).toUtf8());
    ShellOpenFile(fileName);
    return true;
}
