// Drops and pastes built as real mime data, captured into a real folder: links, selections of HTML,
// plain text in each clipboard-text mode, files and folders, pictures, hostile titles and addresses,
// and the page's charset.
#include "EntryFixture.h"

#include "GenLib.h"
#include "StringResources.h"

#include "shell/DropComboTarget.h"

#include "TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// This is a regular expression, not plain text, so it goes unescaped into larger patterns: eight
// digits, an underscore and nine digits, as in Text_12345678_123456789.txt.
const QString Stamp = u"\\d{8}_\\d{9}"_s;

struct Captured
{
    QString Name;
    QByteArray Content;
};

// Drop and Paste both end in files under Folder, which Files then reads back. The helpers reach
// the assistant through Main, and every check on the results runs right after the call because the
// capture is finished when Drop or Paste returns.
class EventAssistantTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(QDir().mkpath(Folder));
        // The lambda has no receiver object and runs directly inside the emitting call. An
        // exception thrown by HandleDrop therefore comes out of Drop, which the refused-address
        // test relies on.
        QObject::connect(&Target, &TDropComboTarget::Dropped,
                         [this] { Assistant().HandleDrop(Folder, &Target); });
    }

    TEventAssistant& Assistant() { return *Main->EventAssistant(); }

    // A drop onto the window: the target reads Data and its drop handler captures it.
    void Drop(const QMimeData& Data) { Target.Drop(Data); }
    // A paste: Data goes to the clipboard, the assistant makes the target read it.
    void Paste(QMimeData* Data)
    {
        // The clipboard takes ownership of Data, so a caller must pass a heap object and never
        // delete it. Drop only reads its argument and leaves ownership with the caller.
        QGuiApplication::clipboard()->setMimeData(Data);
        Assistant().PasteClipboard(&Target);
    }

    // Lists folders and hidden entries too, so an unexpected extra entry changes the count. The
    // result is sorted by name.
    QList<Captured> Files() const
    {
        QList<Captured> files;
        for (const QString& name :
             QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            files.append({name, ReadFile(Folder + name)});
        return files;
    }

    // The folder is made again at once because the next capture needs it to exist, and because
    // tests that expect exactly one file run several cases in the same folder.
    void Clear() { QDir(Folder).removeRecursively(), QDir().mkpath(Folder); }

    // The page made from text, around its body lines.
    static QByteArray TextPage(const QString& Body, const QString& CharsetLine = u" "_s)
    {
        // CharsetLine stands directly before the title tag, so its default of one space gives "
        // <title>". Body brings its own line ends: "x<br>\r\n" is followed by one more "\r\n",
        // which leaves an empty line before the closing tags.
        return (u"<html>\r\n<head>\r\n"_s + CharsetLine + u"<title>HTML page auto-created by Veltrane v."_s +
                GetAppVersionText(true) +
                u"</title>\r\n</head>\r\n<body leftmargin=\"10\" topmargin=\"10\" bgcolor=\"FFFFFF\">\r\n"_s +
                Body + u"\r\n</font>\r\n</body>\r\n</html>\r\n"_s)
            .toUtf8();
    }

    // The space and the Cyrillic letters put every capture through a path that is not plain ASCII.
    // The trailing slash matters, since names are appended directly to Folder.
    const QString Folder = Env.Root() + u"/captures дроп/"_s;
    TDropComboTarget Target;
};

// Offers one link in four formats at once, so the file that results shows which format the
// assistant chose. The caller owns the returned object.
QMimeData* BrowserLink(const QString& Url, const QString& Title)
{
    auto* data = new QMimeData;
    QStringEncoder utf16(QStringConverter::Utf16);
    // This format is UTF-16 text with the address on the first line and the title on the second.
    // It carries the title that the shortcut's name is made from.
    data->setData(u"text/x-moz-url"_s, utf16.encode(Url + u"\n"_s + Title));
    data->setUrls({QUrl(Url)});
    data->setText(Url);
    data->setHtml(u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><a href=\""_s +
                  Url + u"\">"_s + Title + u"</a>"_s);
    return data;
}

// The HTML holds "&amp;" where the plain text holds "&", so the captured content reveals which of
// the two was used.
QMimeData* BrowserSelection()
{
    auto* data = new QMimeData;
    data->setHtml(
        u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><p>One &amp; only</p>\n"
        u"<p>Two</p>"_s);
    data->setText(u"One & only\nTwo"_s);
    return data;
}

QMimeData* PlainText(const QString& Text)
{
    auto* data = new QMimeData;
    data->setText(Text);
    return data;
}

// As the cases show, setting 1 is automatic, 2 is HTML, 3 is text and 4 is without formatting. The
// setting governs pastes only: a link dropped under 2 still becomes a shortcut, while the same
// link pasted under 2 becomes a page. The shortcut's name keeps the first 20 characters of the
// title, here "Example Domain, the " with its last space.
TEST_F(EventAssistantTest, EachDropAndPasteLeavesTheFileOfItsKindAndMode)
{
    const QString link = u"https://example.com/a?b=1"_s;
    // The expected page for the HTML selection: the meta tag is gone, the two paragraphs stand
    // between fragment markers, and the single "\n" between them has become "\r\n".
    const auto rewrapped = [] {
        return (u"<html>\r\n<head>\r\n <title>HTML page auto-created by Veltrane v."_s +
                GetAppVersionText(true) +
                u"</title>\r\n</head>\r\n<body leftmargin=\"10\" topmargin=\"10\" bgcolor=\"FFFFFF\">\r\n"
                u"<!--StartFragment-->\r\n<p>One &amp; "
                u"only</p>\r\n<p>Two</p>\r\n<!--EndFragment-->\r\n</body>\r\n"
                u"</html>\r\n"_s)
            .toUtf8();
    };
    // In a page made from text, spaces become "&nbsp;", "<" becomes "&lt;" and each line ends in
    // "<br>" and a line break.
    const QByteArray textPage = TextPage(u"a&nbsp;&lt;&nbsp;b<br>\r\nline&nbsp;two<br>\r\n"_s);
    // Each line ends in "\r\n", the last one too. "a < b\nline two" and "a < b\r\nline two\r\n"
    // must therefore give the same bytes.
    const QByteArray textFile = "a < b\r\nline two\r\n";
    const struct
    {
        const char* Name;
        // A factory rather than an object, since a pasted object passes to the clipboard while a
        // dropped one is deleted by the loop.
        std::function<QMimeData*()> Data;
        bool Paste;
        quint8 Setting;
        // A regular expression for the whole file name; the loop adds the anchors.
        QString Pattern;
        QByteArray Content;
    } cases[] = {
        {"link dropped", [&] { return BrowserLink(link, u"Example Domain, the long title"_s); }, false, 2,
         u"Example Domain, the "_s + Stamp + u"\\.url"_s,
         "[InternetShortcut]\r\nURL=" + link.toUtf8() + "\r\n"},
        {"link pasted as HTML", [&] { return BrowserLink(link, u"X"_s); }, true, 2,
         u"Html_"_s + Stamp + u"\\.html"_s, TextPage(u"https://example.com/a?b=1<br>\r\n"_s)},
        {"link without text pasted as text",
         [&] {
             QMimeData* data = BrowserLink(link, u"X"_s);
             // Both formats have to go, because QMimeData::text() falls back to the URL list when
             // there is no plain text. The paste then finds no text and is expected to leave an
             // empty text file.
             data->removeFormat(u"text/plain"_s);
             data->removeFormat(u"text/uri-list"_s);
             return data;
         },
         true, 3, u"Text_"_s + Stamp + u"\\.txt"_s, ""},
        {"selection dropped", BrowserSelection, false, 3, u"Html_"_s + Stamp + u"\\.html"_s, rewrapped()},
        {"selection pasted as HTML", BrowserSelection, true, 2, u"Html_"_s + Stamp + u"\\.html"_s,
         rewrapped()},
        {"selection pasted as text", BrowserSelection, true, 3, u"Text_"_s + Stamp + u"\\.txt"_s,
         "One & only\r\nTwo\r\n"},
        {"selection pasted without formatting", BrowserSelection, true, 4, u"Html_"_s + Stamp + u"\\.html"_s,
         TextPage(u"One&nbsp;&amp;&nbsp;only<br>\r\nTwo<br>\r\n"_s)},
        {"text pasted, automatic", [] { return PlainText(u"a < b\nline two"_s); }, true, 1,
         u"Text_"_s + Stamp + u"\\.txt"_s, textFile},
        {"text pasted as HTML", [] { return PlainText(u"a < b\nline two"_s); }, true, 2,
         u"Html_"_s + Stamp + u"\\.html"_s, textPage},
        {"text pasted as text", [] { return PlainText(u"a < b\r\nline two\r\n"_s); }, true, 3,
         u"Text_"_s + Stamp + u"\\.txt"_s, textFile},
        {"text pasted without formatting", [] { return PlainText(u"a < b\nline two"_s); }, true, 4,
         u"Html_"_s + Stamp + u"\\.html"_s, textPage},
        {"text dropped: automatic whatever the setting", [] { return PlainText(u"a < b\nline two"_s); },
         false, 4, u"Text_"_s + Stamp + u"\\.txt"_s, textFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        Main->FClipboardTextHandling = c.Setting;
        if (c.Paste) {
            Paste(c.Data());
        } else {
            const std::unique_ptr<QMimeData> data(c.Data());
            Drop(*data);
        }
        const QList<Captured> files = Files();
        // Fatal on purpose, since the next checks index files[0].
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegularExpression(u"^"_s + c.Pattern + u"$"_s).match(files[0].Name).hasMatch())
            << files[0].Name.toStdString();
        EXPECT_EQ(files[0].Content, c.Content);
        // A drop is handled as automatic, yet the stored setting must come out unchanged, as with
        // 4 in the last case.
        EXPECT_EQ(Main->FClipboardTextHandling, c.Setting);
        // Expected after pastes as well as drops, so no case leaves a different mode behind for
        // the next one.
        EXPECT_TRUE(Assistant().ForceAutomatic());
    }
}

// Calls SaveHtmlDocument directly with lines. In the first case everything through the
// "<HTML><BODY>" line is replaced by the generated opening; in the second only the doctype line
// goes; in the third nothing is removed.
TEST_F(EventAssistantTest, ClipboardHtmlLosesItsHeaderUpToTheBodyLineInAnyCaseAndDocumentsTheLinesBefore)
{
    const struct
    {
        const char* Name;
        QStringList Lines;
        // Empty marks the case whose page gets a generated opening. That page is checked by its
        // start and its end instead of as a whole.
        QByteArray Content;
    } cases[] = {
        {"clipboard header",
         {u"Version:0.9"_s, u"StartHTML:00000097"_s, u"<HTML><BODY>"_s, u"<!--StartFragment--><b>x</b>"_s,
          u"<!--EndFragment--></BODY></HTML>"_s},
         {}},
        {"document",
         {u"<!DOCTYPE html>"_s, u"<html lang=\"en\">"_s, u"<body>x</body></html>"_s},
         "<html lang=\"en\">\r\n<body>x</body></html>\r\n"},
        {"neither", {u"<b>x</b>"_s, u"<i>y</i>"_s}, "<b>x</b>\r\n<i>y</i>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        const QString file = Assistant().SaveHtmlDocument(c.Lines, Folder);
        EXPECT_TRUE(file.startsWith(Folder + u"Html_"_s));
        const QByteArray content = ReadFile(file);
        if (c.Content.isEmpty()) {
            EXPECT_TRUE(content.startsWith("<html>\r\n<head>\r\n <title>")) << content.toStdString();
            EXPECT_TRUE(content.endsWith("bgcolor=\"FFFFFF\">\r\n<!--StartFragment--><b>x</b>\r\n"
                                         "<!--EndFragment--></BODY></HTML>\r\n"))
                << content.toStdString();
            EXPECT_FALSE(content.contains("Version:"));
        } else {
            EXPECT_EQ(content, c.Content);
        }
    }
    // Pasted as one line: what follows the opening on that line is the page.
    Clear();
    // The opening tags and the first paragraph share one line here, so dropping whole lines would
    // lose the page's text. Only the part through "<body>" may go.
    const QByteArray oneLine = ReadFile(Assistant().SaveHtmlDocument(
        {u"<meta charset=\"utf-8\"><HTML><body><p>one</p><p>line</p></body></html>"_s}, Folder));
    EXPECT_TRUE(oneLine.endsWith("bgcolor=\"FFFFFF\">\r\n<p>one</p><p>line</p></body></html>\r\n"))
        << oneLine.toStdString();
}

// The start is a line with the body tag or the start marker, the end a line with the closing body
// tag or the end marker. Markers sharing the link's own line do not count as such a pair, and an
// empty list must give false.
TEST_F(EventAssistantTest, AFragmentIsExactlyOneLineBetweenItsStartAndItsEnd)
{
    const struct
    {
        const char* Name;
        QStringList Lines;
        bool Fragment;
    } cases[] = {
        {"body lines", {u"<html><BODY>"_s, u"<a>x</a>"_s, u"</body>"_s}, true},
        {"markers",
         {u"h"_s, u"<!--StartFragment-->"_s, u"<a>x</a>"_s, u"<!--EndFragment-->"_s, u"</body>"_s},
         true},
        {"two lines", {u"<body>"_s, u"<p>1</p>"_s, u"<p>2</p>"_s, u"</body>"_s}, false},
        {"markers on the link's line",
         {u"<html><body>"_s, u"<!--StartFragment--><a>x</a><!--EndFragment-->"_s, u"</body>"_s},
         false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TEventAssistant::IsHtmlFragment(c.Lines), c.Fragment);
    }
}

TEST_F(EventAssistantTest, DroppedFilesAndFoldersAreCopiedAsTheyAreWithoutLinksAndFailuresReported)
{
    const QString source = Env.Root() + u"/source files/"_s;
    WriteFile(source + u"a b.txt"_s, "alpha");
    WriteFile(source + u"dir/inner.txt"_s, "inner");
    ASSERT_TRUE(QFile::link(source + u"a b.txt"_s, source + u"dir/link"_s));
    ASSERT_TRUE(QFile::link(source + u"a b.txt"_s, source + u"top link"_s));
    // Opening a pipe for reading blocks until something writes to it, so a copy that tried to read
    // this one would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + u"pipe"_s).constData(), 0600), 0);
    const QString missing = source + u"gone.txt"_s;

    QMimeData data;
    // The missing file stands before the repeated "a b.txt", which shows that a failure does not
    // stop the later files. The repeat meets its own first copy and becomes "a b (2).txt".
    data.setUrls({QUrl::fromLocalFile(source + u"a b.txt"_s), QUrl::fromLocalFile(source + u"dir/"_s),
                  QUrl::fromLocalFile(source + u"top link"_s), QUrl::fromLocalFile(source + u"pipe"_s),
                  QUrl::fromLocalFile(missing), QUrl::fromLocalFile(source + u"a b.txt"_s)});
    // Text that only repeats the dropped paths must not produce a text file of its own.
    data.setText(source + u"a b.txt\n"_s + source + u"dir"_s); // the paths again
    // Queued before the drop, because the warning is shown while Drop is still running.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Drop(data);

    // The dropped link and the pipe leave no entry, whereas the link inside the folder is copied
    // as a link.
    EXPECT_EQ(FolderTree(Folder), (QMap<QString, QByteArray>{{u"a b (2).txt"_s, "alpha"},
                                                             {u"a b.txt"_s, "alpha"},
                                                             {u"dir"_s, "<folder>"},
                                                             {u"dir/inner.txt"_s, "inner"},
                                                             {u"dir/link"_s, "<link>"}}));
    // One message only, and it names just the missing file: the skipped link and pipe are not
    // reported.
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Ui.Messages()[0].Text, StringResources::SDroppedFilesNotCopied().arg(
                                         missing + u": "_s + StringResources::SFileNotFound()));

    // A clashing name holding "%2" keeps it in its free copy name.
    WriteFile(source + u"a%2b.txt"_s, "percent");
    QMimeData twice;
    // fromLocalFile takes the percent sign literally, so the name is not decoded to "a+b.txt".
    // Chained QString::arg calls would replace the "%2" inside a name already inserted, giving
    // "a2b (2).txt".
    twice.setUrls({QUrl::fromLocalFile(source + u"a%2b.txt"_s), QUrl::fromLocalFile(source + u"a%2b.txt"_s)});
    Drop(twice);
    EXPECT_EQ(ReadFile(Folder + u"a%2b.txt"_s), "percent");
    EXPECT_EQ(ReadFile(Folder + u"a%2b (2).txt"_s), "percent");
}

// The drop is first read by the target and then turned into an entry by NewEntryFromDrop. The
// files must end up in the entry's own folder, and neither the monitored folder nor the fixture's
// may receive anything.
TEST_F(EventAssistantTest, ADropMadeANewEntryLeavesItsFilesSelectedInTheNewEntrysFolderOnly)
{
    const QString source = Env.Root() + u"/dropped files/"_s;
    WriteFile(source + u"a.txt"_s, "alpha");
    WriteFile(source + u"b.txt"_s, "beta");
    TDropComboTarget target; // its drop is not captured by the fixture's handler
    const struct
    {
        const char* Name;
        std::function<QMimeData*()> Data;
        QStringList Files; // empty: one text file
    } cases[] = {
        {"files",
         [&] {
             auto* data = new QMimeData;
             data->setUrls(
                 {QUrl::fromLocalFile(source + u"a.txt"_s), QUrl::fromLocalFile(source + u"b.txt"_s)});
             return data;
         },
         {u"a.txt"_s, u"b.txt"_s}},
        {"text", [] { return PlainText(u"a note"_s); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QMimeData> data(c.Data());
        target.Drop(*data);
        const std::unique_ptr<TEntryData> entry = Main->EntryManager()->NewEntryFromDrop(&target);
        ASSERT_NE(entry, nullptr);
        const QMap<QString, QByteArray> tree = FolderTree(entry->GetFolder());
        if (c.Files.isEmpty()) {
            ASSERT_EQ(tree.size(), 1);
            EXPECT_EQ(tree.first(), "a note\r\n");
        } else {
            // QMap returns its keys in ascending order, so Files has to be listed sorted.
            EXPECT_EQ(tree.keys(), c.Files);
        }
        const TFolderFiles& files = entry->FolderFiles();
        EXPECT_EQ(files.Folder(), entry->GetFolder());
        EXPECT_EQ(files.Count(), tree.size());
        // Equal to the count above, so every file of the new entry is selected.
        EXPECT_EQ(files.SelectedCount(), tree.size());
        EXPECT_EQ(Main->EntryManager()->OpenEntries().Count(), 0) << "the caller shows it";
        EXPECT_TRUE(FolderTree(Main->MonitoredFolder()).isEmpty());
        EXPECT_TRUE(Files().isEmpty());
    }
}

TEST_F(EventAssistantTest, APictureAloneWritesNothing)
{
    QMimeData data;
    data.setImageData(QImage(8, 8, QImage::Format_RGB32));
    Drop(data);
    EXPECT_TRUE(Files().isEmpty());
}

// Leading dots are removed and each separator, reserved or control character becomes "_":
// "../..\x01evil/name" loses its first two dots and gives "_.._evil_name". An empty title leaves
// only the stamp as the name.
TEST_F(EventAssistantTest, AShortcutTitleNeverLeavesTheFolderAndAnAddressWithControlCharactersIsRefused)
{
    const struct
    {
        // The first title is split into two literals because a hex escape takes every hex digit
        // that follows, and the "e" of "evil" would become part of "\x01".
        QString Title;
        QString NamePart;
    } cases[] = {
        {u"../..\x01"
         u"evil/name"_s,
         u"_.._evil_name"_s},
        {u"a<b>c:d\"e|f?g*h\\i"_s, u"a_b_c_d_e_f_g_h_i"_s},
        {u"...a\tb"_s, u"a_b"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        Clear();
        const std::unique_ptr<QMimeData> data(BrowserLink(u"https://x.org/"_s, c.Title));
        Drop(*data);
        const QList<Captured> files = Files();
        ASSERT_EQ(files.size(), 1);
        // The name part is escaped since its dots must match literally, while Stamp has to stay a
        // pattern.
        EXPECT_TRUE(QRegularExpression(u"^"_s + QRegularExpression::escape(c.NamePart) + Stamp + u"\\.url$"_s)
                        .match(files[0].Name)
                        .hasMatch())
            << files[0].Name.toStdString();
    }
    // Env.Root() is the parent of the capture folder, where a title that climbed one level would
    // have put its shortcut.
    EXPECT_EQ(QDir(Env.Root()).entryList({u"*.url"_s}, QDir::Files), QStringList());

    Clear();
    // A known value that must still be there after the exception, as checked at the end.
    Main->FClipboardTextHandling = 3;
    const std::unique_ptr<QMimeData> data(BrowserLink(u"https://x.org/a\tb"_s, u"T"_s));
    try {
        Drop(*data);
        // Reached only when Drop does not throw; without it the test would pass on an accepted
        // address.
        ADD_FAILURE() << "the address was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), StringResources::SDroppedAddressRefused());
    }
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Main->FClipboardTextHandling, 3);
}

// The configured charset applies only if it can hold the whole text. The Greek word fits
// iso-8859-7, so both the meta line and the bytes use it; the Japanese text does not, so that page
// names UTF-8 and is written in it.
TEST_F(EventAssistantTest, APageThatNamesItsCharsetIsWrittenInItWhenItsTextFits)
{
    Main->FStoreCharsetInHtml = true;
    Main->FHtmlCharset = u"iso-8859-7"_s;
    const QString greek = Assistant().SaveTextAsHtml(u"Καλημέρα"_s, Folder);
    QStringEncoder encoder("iso-8859-7");
    const QByteArray expected = encoder.encode(
        u"<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-7\">\r\n"_s);
    EXPECT_TRUE(ReadFile(greek).startsWith(expected));
    EXPECT_TRUE(ReadFile(greek).contains(QByteArray(encoder.encode(u"Καλημέρα<br>"_s))));

    const QString japanese = Assistant().SaveTextAsHtml(u"日本語"_s, Folder);
    EXPECT_TRUE(ReadFile(japanese).contains("charset=UTF-8\">"));
    EXPECT_TRUE(ReadFile(japanese).contains(u"日本語<br>"_s.toUtf8()));
}
} // namespace
