// The HTML export of marked entries over a real database: the page parsed back (no markup from the
// entries, every link to a written file, UTF-8 declared), the naming, the one-pass placeholders, and the
// questions about a page and a companion folder that are replaced.
#include "uHtmlExport.h"

#include "EntryCommandsWorld.h"
#include "FileListWorld.h"

#include "StringResources.h"
#include "TestFileSystems.h"
#include "TestFiles.h"
#include "TestPrinters.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {
// Runs the HTML export on entries in a real database and checks the page by reading it back from
// the disk. The helpers pick tags, attributes and link targets out of the page text, and the
// fixture replaces the export's file dialog, records the pages opened and supplies a browser with
// every entry marked. A file that can't be read gives an empty string, so a check for page content
// then fails. The tests go from the pure naming rules through a full export to questions, refusals
// and a full disk.
QString ReadText(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The values of one attribute in every start tag of one name, as written (entities not decoded).
QStringList Attributes(const QString& Page, const QString& Tag, const QString& Attribute)
{
    QStringList values;
    // The word boundary keeps "a" from matching a longer name such as "abbr". The group takes what
    // stands between the name and the next ">".
    const QRegularExpression tag(u"<"_s + Tag + u"\\b([^>]*)>"_s, QRegularExpression::CaseInsensitiveOption);
    // Finds values in double quotes only; one written in single quotes or without quotes would be
    // missed.
    const QRegularExpression attribute(u"\\b"_s + Attribute + u"\\s*=\\s*\"([^\"]*)\""_s,
                                       QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch& match : tag.globalMatch(Page)) {
        const QRegularExpressionMatch value = attribute.match(match.captured(1));
        // A tag without the attribute is skipped, so the list can be shorter than the number of
        // tags.
        if (value.hasMatch())
            values.append(value.captured(1));
    }
    return values;
}

// The name must be followed by a blank or ">", so counting "b" leaves out "<body>" and "<br>".
int StartTags(const QString& Page, const QString& Tag)
{
    const QRegularExpression tag(u"<"_s + Tag + u"[\\s>]"_s, QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    for (const QRegularExpressionMatch& match : tag.globalMatch(Page)) {
        Q_UNUSED(match);
        ++count;
    }
    return count;
}

// The file a relative link of the page names: entities and percent-encoding undone, "\" read as "/".
QString LinkedFile(const QString& Folder, QString Link)
{
    // Entities come off before the percent-encoding. The other way round, a name holding "&amp;"
    // and written as "%26amp;" would be decoded twice and end as "&".
    Link.replace(u"&amp;"_s, u"&"_s).replace(u'\\', u'/');
    return Folder + QUrl::fromPercentEncoding(Link.toUtf8());
}

// Adds the export's file dialog hook to the world of entry commands. AskFileName is shared by the
// whole program, so a test's answer has to be taken out again in TearDown, or later tests would
// get it too.
class HtmlExportTest : public EntryCommandsWorld
{
protected:
    void TearDown() override
    {
        THtmlExport::AskFileName = Saved;
        EntryCommandsWorld::TearDown();
    }
    // Every entry listed and marked.
    TfrmEntryBrowser& AllMarked()
    {
        TfrmEntryBrowser& browser = Listed();
        browser.MarkAll();
        return browser;
    }
    // The save dialog answers Chosen.
    void Choose(const QString& Chosen)
    {
        // Chosen is captured by value, since the export calls this after Choose has returned.
        THtmlExport::AskFileName = [Chosen](QWidget*, const QString&) { return Chosen; };
    }

    // Copied when the fixture is built, before a test can call Choose, so it holds the real
    // dialog.
    const std::function<QString(QWidget*, const QString&)> Saved = THtmlExport::AskFileName;
    FileOpenRecorder Opened;
};
} // namespace

TEST(HtmlExportRules, PlaceholdersAreFilledInOnePassAndNamesAndLinksAreSafe)
{
    // The first value is itself a placeholder. Filling "%A% and %B%" one name after the other
    // would give "b and b"; a single pass gives "%B% and b".
    const QList<std::pair<QString, QString>> values = {{u"%A%"_s, u"%B%"_s}, {u"%B%"_s, u"b"_s}};
    const struct
    {
        QString Text, Filled;
    } fills[] = {
        {u"%A% and %B%"_s, u"%B% and b"_s}, // what went in is not read again
        {u"%%A%"_s, u"%%B%"_s},
        {u"%C% 100%"_s, u"%C% 100%"_s},
        {u"%A"_s, u"%A"_s},
    };
    for (const auto& fill : fills)
        EXPECT_EQ(THtmlExport::FillPlaceholders(fill.Text, values), fill.Filled) << fill.Text.toStdString();

    const struct
    {
        // ".html" is added unless the name already ends in .html or .htm, in either case. The base
        // is the part before the first dot in capitals, so "my.notes.html" gives "MY".
        QString Chosen, Page, Base;
    } names[] = {
        {u"/x/notes"_s, u"/x/notes.html"_s, u"NOTES"_s},
        {u"/x/my.notes.html"_s, u"/x/my.notes.html"_s, u"MY"_s},
        {u"/x/my.notes"_s, u"/x/my.notes.html"_s, u"MY"_s},
        {u"/x/Page.HTM"_s, u"/x/Page.HTM"_s, u"PAGE"_s},
    };
    for (const auto& name : names) {
        EXPECT_EQ(THtmlExport::PageFileName(name.Chosen), name.Page);
        EXPECT_EQ(THtmlExport::BaseName(name.Page), name.Base);
    }

    // In the address "#" and "?" must be encoded, or a browser would take the rest as a fragment
    // or a query. The visible text keeps them as they are.
    EXPECT_EQ(THtmlExport::FileLink(u"NOTES"_s, 7, u"a#b?.txt"_s),
              u"          <a href=\"NOTES_files/7/a%23b%3F.txt\" target=\"_blank\">a#b?.txt</a><br>\r\n"_s);
    // The same name needs two encodings: a quote becomes %22 in the address, where it would end
    // the attribute, and &quot; in the text. The base name is encoded too, its blank as %20.
    EXPECT_EQ(THtmlExport::FileLink(u"MY NOTES"_s, 7, u"<i>&\".txt"_s),
              u"          <a href=\"MY%20NOTES_files/7/%3Ci%3E%26%22.txt\" target=\"_blank\">"
              "&lt;i&gt;&amp;&quot;.txt</a><br>\r\n"_s);
}

TEST_F(HtmlExportTest, ThreeEntriesMakeAPageWithoutMarkupFromTheirDataWhoseLinksReachWrittenFiles)
{
    // Brings a script tag, an ampersand, one of the template's own placeholders and a letter
    // outside ASCII into the title.
    const QString hostile = u"<script>alert(1)</script> & %HTMLName% \u00c4rger"_s;
    const int locked = StoreNew(u"Locked"_s, {{u"locked.txt"_s, "l"}}, u"pw"_s);
    const int script = StoreNew(hostile, {{u"b.txt"_s, "b"}}, {}, u"<b>bold</b> & more"_s);
    // One file name has characters that are special in links, and the other lies in a subfolder,
    // which the page links as "sub" and not file by file.
    const int files = StoreNew(u"Files"_s, {{u"a#b?.txt"_s, "a"}, {u"sub/inner.txt"_s, "i"}});
    // Empties the comments of this entry, so the page also has to show an entry without any.
    Exec(QStringLiteral("UPDATE Entries SET Comments = '' WHERE Code = %1").arg(files));
    // A blank and Cyrillic letters in the path test the file handling as well as the address that
    // is opened.
    const QString folder = Env.Root() + u"/Export \u0434\u0430\u043d\u043d\u044b\u0435/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    THtmlExport::AskFileName = Saved; // the real save dialog, where the user types "notes"
    // Queued before the export starts, because the trigger below doesn't return until the dialog
    // has been answered.
    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        Dialog->setDirectory(folder);
        Dialog->selectFile(u"notes"_s);
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(Dialog)->accept();
    });
    // The answer to the password question for the locked entry.
    Ui.QueueText(u"pw"_s);
    AllMarked().miHTMLExport->trigger();

    const QString pageFile = folder + u"notes.html"_s;
    ASSERT_TRUE(QFileInfo::exists(pageFile));
    ASSERT_EQ(Opened.Opened, QList<QUrl>{QUrl::fromLocalFile(pageFile)});
    QFile raw(pageFile);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Looks for a line feed without a carriage return before it. Latin-1 turns each byte into one
    // character, so nothing is lost in decoding.
    EXPECT_FALSE(QRegularExpression(u"[^\r]\n"_s).match(QString::fromLatin1(bytes)).hasMatch()) << "CR LF";
    const QString page = QString::fromUtf8(bytes);

    // UTF-8, declared in the head.
    const QString head = page.section(u"</head>"_s, 0, 0, QString::SectionCaseInsensitiveSeps);
    EXPECT_TRUE(head.contains(u"charset=UTF-8"_s, Qt::CaseInsensitive)) << head.toStdString();
    // Only the template's markup: its one script and its two bold captions; the data as text.
    EXPECT_EQ(StartTags(page, u"script"_s), 1);
    EXPECT_EQ(StartTags(page, u"b"_s), 2);
    EXPECT_FALSE(page.contains(u"alert(1)</script>"_s));
    // %HTMLName% must still be there as text, which shows that the titles aren't searched for
    // placeholders once they are in the page.
    EXPECT_EQ(page.count(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; %HTMLName% \u00c4rger"_s), 2)
        << "the title as it stands, in the expand and the collapse line";
    EXPECT_TRUE(page.contains(u"&lt;b&gt;bold&lt;/b&gt; &amp; more</font></span><p>"_s));
    EXPECT_TRUE(page.contains(u"<font size=\"2\" color=\"#800000\"></font></span>\r\n"_s)) << "no comments";

    // Every link and picture is a file written beside the page.
    QStringList linked;
    for (const QString& href : Attributes(page, u"a"_s, u"href"_s))
        if (!href.startsWith(u"javascript:"_s)) {
            // The links that run the page's script name no file and are left out; the others are
            // undone to a path and must exist.
            const QString file = LinkedFile(folder, href);
            EXPECT_TRUE(QFileInfo::exists(file)) << href.toStdString();
            linked.append(QDir(folder).relativeFilePath(file));
        }
    const QString companion = u"NOTES_files/"_s;
    const auto in = [&](int Code, const QString& Name) -> QString {
        return companion + QString::number(Code) + u'/' + Name;
    };
    // Both lists are sorted, so the check doesn't depend on the order of the entries on the page.
    linked.sort();
    QStringList expected{in(locked, u"locked.txt"_s), in(script, u"b.txt"_s), in(files, u"a#b?.txt"_s),
                         in(files, u"sub"_s)};
    expected.sort();
    EXPECT_EQ(linked, expected);
    const QStringList pictures = Attributes(page, u"img"_s, u"src"_s);
    // Two pictures for the page and two for each of the three entries, 8 in all.
    EXPECT_EQ(pictures.size(), 2 + 2 * 3);
    for (const QString& src : pictures) {
        // A missing or damaged file gives a null image of size 0 x 0, so the size check also
        // proves that the picture can be read.
        const QImage picture(LinkedFile(folder, src));
        EXPECT_EQ(picture.size(), QSize(9, 9)) << src.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder + companion + HtmlExportMarkerName).isFile());
    for (int code : {locked, script, files})
        EXPECT_FALSE(QFileInfo::exists(Main->ExtractFolder() + QString::number(code))) << "moved, not copied";
}

// Each case builds the target folder anew in one state, runs the export and compares the question,
// the page and the files left. A folder with the marker file counts as the export's own and is
// replaced without asking; one without it, or a link, is asked about.
TEST_F(HtmlExportTest, AReplacedPageAndAForeignCompanionFolderAreConfirmedFirst)
{
    StoreNew(u"One"_s, {{u"one.txt"_s, "1"}});
    const QString folder = Env.Root() + u"/out/"_s;
    const QString page = folder + u"notes.html"_s;
    const QString companion = folder + u"NOTES_files/"_s;
    const QString elsewhere = Env.Root() + u"/elsewhere/"_s;
    enum Before
    {
        PageExists,
        OwnFolder,
        ForeignFolder,
        LinkedFolder
    };
    const struct
    {
        Before State;
        // Left empty where no question is expected; the value is then not queued.
        TMsgDlgBtn Answer; // to the question, when one is asked
        bool Asked, Written;
    } cases[] = {
        {PageExists, TMsgDlgBtn::mbNo, true, false},
        {PageExists, TMsgDlgBtn::mbYes, true, true},
        {OwnFolder, {}, false, true},
        {ForeignFolder, TMsgDlgBtn::mbNo, true, false},
        {ForeignFolder, TMsgDlgBtn::mbYes, true, true},
        {LinkedFolder, TMsgDlgBtn::mbYes, true, true},
    };
    Choose(folder + u"notes"_s); // typed without its extension
    for (const auto& c : cases) {
        // Gives each case a number of its own: ForeignFolder with Yes is 2 * 10 + 1 = 21.
        SCOPED_TRACE(int(c.State) * 10 + int(c.Answer == TMsgDlgBtn::mbYes));
        std::filesystem::remove_all(folder.toStdString());
        std::filesystem::remove_all(elsewhere.toStdString());
        QDir().mkpath(folder);
        QDir().mkpath(elsewhere);
        // Lies behind the link of the last case, so it would vanish if replacing the companion
        // folder deleted through the link.
        WriteFile(elsewhere + u"keep.txt"_s, "k");
        // Stays empty for OwnFolder, where no box may appear.
        QString question;
        switch (c.State) {
        case PageExists:
            WriteFile(page, "old page");
            question = StringResources::SConfirmReplaceExportPage().arg(page);
            break;
        case OwnFolder:
            QDir().mkpath(companion);
            // An empty marker is enough: the folder is known by the file's name.
            WriteFile(companion + HtmlExportMarkerName, "");
            WriteFile(companion + u"stale.txt"_s, "s");
            break;
        case ForeignFolder:
            QDir().mkpath(companion);
            WriteFile(companion + u"stale.txt"_s, "mine");
            question = StringResources::SConfirmReplaceForeignFolder().arg(folder + u"NOTES_files"_s);
            break;
        case LinkedFolder:
            QFile::link(elsewhere, folder + u"NOTES_files"_s);
            question = StringResources::SConfirmReplaceForeignFolder().arg(folder + u"NOTES_files"_s);
            break;
        }
        TfrmEntryBrowser& browser = AllMarked();
        // Cleared after the entries are listed and marked, so only messages of the export itself
        // are compared.
        Ui.ClearMessages();
        Opened.Opened.clear();
        if (c.Asked)
            Ui.QueueAnswer(c.Answer);
        browser.miHTMLExportClick();
        EXPECT_EQ(Ui.BoxTexts(), c.Asked ? QStringList{question} : QStringList{});
        EXPECT_EQ(Opened.Opened.size(), c.Written ? 1 : 0);
        // The old page's text has no "<html>", so a refused export must leave this false and a
        // finished one make it true.
        EXPECT_EQ(ReadText(page).contains(u"<html>"_s), c.Written);
        // Only the refused foreign folder still has its stale file: a written export has replaced
        // the folder, and the PageExists cases never had one.
        EXPECT_EQ(QFileInfo::exists(companion + u"stale.txt"_s), !c.Written && c.State != PageExists);
        EXPECT_TRUE(QFileInfo::exists(elsewhere + u"keep.txt"_s)) << "a link is never followed";
        if (c.Written) {
            // The link itself must be gone, with a real folder holding the marker in its place.
            EXPECT_FALSE(QFileInfo(folder + u"NOTES_files"_s).isSymLink());
            EXPECT_TRUE(QFileInfo(companion + HtmlExportMarkerName).isFile());
        }
    }
}

// Tries the export twice with the same marks but one: first an open entry stops it, then a locked
// entry whose password isn't given. Neither attempt may leave a page, a companion folder or an
// opened file.
TEST_F(HtmlExportTest, OpenEntriesAndAFailedExtractionWriteNothing)
{
    const int open = StoreNew(u"Open"_s, {{u"o.txt"_s, "o"}});
    StoreNew(u"Locked"_s, {{u"l.txt"_s, "l"}}, u"pw"_s);
    const QString folder = Env.Root() + u"/out/"_s;
    Choose(folder + u"page.htm"_s);
    TfrmEntryBrowser& browser = AllMarked();
    Main->EntryManager()->EditEntry(open, false);
    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.miHTMLExportClick();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntriesOpenCloseBeforeExporting()});

    // Takes the mark off the open entry, so the second attempt gets past that check and on to the
    // locked one.
    browser.SetRowMarked(0, false);
    Ui.ClearMessages();
    Ui.QueueText(std::nullopt); // the password is not given
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    browser.miHTMLExportClick();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntriesNotExported()});
    EXPECT_FALSE(QFileInfo::exists(folder + u"page.htm"_s));
    // The base of "page.htm" is "PAGE", which gives the companion folder its name.
    EXPECT_FALSE(QFileInfo::exists(folder + u"PAGE_files"_s));
    EXPECT_TRUE(Opened.Opened.isEmpty());
}

TEST_F(HtmlExportTest, AFullDiskIsReportedAndThePreviousPageStaysWhole)
{
    StoreNew(u"One"_s, {{u"one.txt"_s, "1"}});
    TSmallDisk disk(Env.Root() + u"/export disk"_s);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString page = disk.Folder() + u"/notes.html"_s;
    Choose(page);
    AllMarked().miHTMLExportClick();
    ASSERT_TRUE(ReadText(page).contains(u"<html>"_s));
    // Kept as bytes, so that the comparison after the failure would notice any change.
    const QByteArray previous = ReadFile(page);
    ASSERT_LT(previous.size(), 16 * 1024) << "a page that stays in the file's buffer until its last flush";

    // The second export frees the old companion folder and fills the same room again; the page finds
    // none left.
    disk.Fill();
    Ui.ClearMessages();
    Opened.Opened.clear();
    Ui.QueueAnswer(TMsgDlgBtn::mbYes); // replace the page
    try {
        AllMarked().miHTMLExportClick();
        // Reached only when the export returns normally; the expected way out is the exception.
        ADD_FAILURE() << "the full disk went unreported";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), StringResources::SCannotWriteFile().arg(page, TSmallDisk::FullText()));
    }
    // Just the page is asked about: the companion folder comes from the first export and has its
    // marker.
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SConfirmReplaceExportPage().arg(page)});
    EXPECT_EQ(ReadFile(page), previous);
    // Hidden entries are listed too, or a leftover file whose name starts with a dot would go
    // unnoticed. The disk's own ".filler" is therefore expected as well.
    QStringList names = QDir(disk.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList{u".filler"_s, u"NOTES_files"_s, u"notes.html"_s}))
        << "no temporary file is left";
    EXPECT_TRUE(Opened.Opened.isEmpty()) << "nothing to open";
}
