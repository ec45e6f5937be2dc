#pragma once

// The export of entries into one HTML page: the page the user names, filled from the two templates
// stored in the database, and beside it the companion folder "<BASE>_files" (BASE the page's name cut
// before its first dot, in upper case) with each entry's files in a folder named by its code and the
// page's two pictures. The page opens in the desktop's browser once it is written.
//
// Values from the entries (titles, comments, file names) reach the page HTML-escaped, and links
// percent-encoded per path segment; placeholders are filled in one pass, so a value that holds a
// placeholder's name shows as it stands. The page is UTF-8 and says so in its head. The companion
// folder carries a marker file: only a folder with it is replaced without asking.

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QWidget;
class TdmConnection;
class TdmMain;

// One exported entry, as the list shows it.
struct THtmlExportEntry
{
    int Code = 0;
    QString Title;
    QString Comments;
};

// The name of the marker file an export leaves in its companion folder.
inline constexpr QLatin1StringView HtmlExportMarkerName{".lorvane-export"};

class THtmlExport final
{
public:
    // The entries, folders, colour and templates of Main.
    explicit THtmlExport(TdmMain& Main);

    // The export of Codes (the marked entries, in marking order) whose rows are Entries, in the list's
    // order: the page's name asked in a save dialog (owner Owner) opening at the export folder, the
    // replaced page and a foreign companion folder confirmed, the entries extracted, then the folder
    // and the page written and the page opened. True when the page was written. Errors after the
    // extraction raise Exception; what was written by then stays.
    bool Execute(QWidget* Owner, const QList<int>& Codes, const QList<THtmlExportEntry>& Entries);

    // The page name for what the user chose: ".html" appended unless it ends in ".htm" or ".html".
    static QString PageFileName(const QString& Chosen);
    // BASE of a page.
    static QString BaseName(const QString& FileName);
    // Text with each placeholder of Values (name, value) replaced, in one pass from left to right:
    // text inserted is never read again; where two names start at one place the first listed wins.
    static QString FillPlaceholders(const QString& Text, const QList<std::pair<QString, QString>>& Values);
    // The link line of one file or folder Name of the entry Code.
    static QString FileLink(const QString& Base, int Code, const QString& Name);

    // Asks the page's file name (empty: cancelled); by default the save dialog. Tests may set it.
    static std::function<QString(QWidget* Owner, const QString& Folder)> AskFileName;

private:
    QString BuildRows(const QString& RowTemplate, const QString& Base, const QString& Companion,
                      const QList<THtmlExportEntry>& Entries) const;
    QString FetchTemplate(const QString& Id) const;

    TdmMain& FMain;
    TdmConnection& FConnection;
};
