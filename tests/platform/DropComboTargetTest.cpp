// The drop target over real mime data as Linux desktops and browsers give it: the address and its
// title in each encoding, bare HTML fragments and documents, file drops that also carry their paths as
// text, pictures, the clipboard, and drag and drop events.
#include "shell/DropComboTarget.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Encodes Text with Qt's own encoder. With Bom false the Default flag is passed, so no byte order
// mark is written and the reader has to find the byte order without one.
QByteArray Encoded(QStringConverter::Encoding Encoding, const QString& Text, bool Bom)
{
    QStringEncoder encoder(Encoding,
                           Bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // encode() returns a lazy proxy; the conversion to QByteArray takes place in this return,
    // while encoder still exists.
    return encoder.encode(Text);
}

// Every case carries the same text in other bytes, so one pair of expectations serves them all,
// and a failure points at the decoding of the case named by the trace.
TEST(DropComboTargetTest, AddressAndTitleComeFromMozUrlInEveryEncoding)
{
    // The first line is the address and the second its title. The sharp s and the dash lie outside
    // ASCII, so a wrong guess of the encoding shows in either result, and the final newline must
    // not end up in the title.
    const QString mozUrl = u"https://example.org/straße\nStraße – a title\n"_s;
    const struct
    {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"UTF-16 with BOM", Encoded(QStringConverter::Utf16LE, mozUrl, true)},
        {"UTF-16 big endian with BOM", Encoded(QStringConverter::Utf16BE, mozUrl, true)},
        {"UTF-16 without BOM", Encoded(QStringConverter::Utf16, mozUrl, false)},
        {"UTF-8", mozUrl.toUtf8()},
        {"UTF-8 with BOM", Encoded(QStringConverter::Utf8, mozUrl, true)},
        {"UTF-16 ending in NUL", Encoded(QStringConverter::Utf16, mozUrl, false) + QByteArray(2, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QMimeData data;
        data.setData(u"text/x-moz-url"_s, c.Data);
        // A different address in the URL list tells the two sources apart: if the list were
        // preferred, Url() would return the other address.
        data.setUrls({QUrl(u"https://other.example/"_s)});
        TDropComboTarget target;
        target.Drop(data);
        EXPECT_EQ(target.Url(), u"https://example.org/straße"_s);
        EXPECT_EQ(target.Title(), u"Straße – a title"_s);
        EXPECT_TRUE(target.Files().isEmpty());
    }
}

TEST(DropComboTargetTest, WithoutMozUrlTheFirstAddressThatIsNoFileIsTheUrl)
{
    QMimeData data;
    // The local file goes to Files() as a plain path, the first of the remaining addresses becomes
    // Url(), and the second web address appears in neither.
    data.setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s), QUrl(u"https://a.example/x"_s),
                  QUrl(u"https://b.example/"_s)});
    TDropComboTarget target;
    target.Drop(data);
    EXPECT_EQ(target.Url(), u"https://a.example/x"_s);
    // A URL list has no place for a title, so none may be made up from the address.
    EXPECT_TRUE(target.Title().isEmpty());
    EXPECT_EQ(target.Files(), QStringList{u"/tmp/a.txt"_s});
}

TEST(DropComboTargetTest, HtmlFragmentsAreWrappedInTheClipboardShapeAndDocumentsKept)
{
    // The opening tags share one line while the closing ones take two, so a one-line fragment
    // yields six lines: two of head, the fragment, three of tail.
    const QStringList head{u"<html><body>"_s, u"<!--StartFragment-->"_s};
    const QStringList tail{u"<!--EndFragment-->"_s, u"</body>"_s, u"</html>"_s};
    const struct
    {
        const char* Name;
        QString Html;
        // The expected lines. A leading charset meta tag is dropped, line ends of either kind
        // split the text, and a final newline adds no empty line. A document passes through
        // without fragment markers, even with its tag in capitals, and a lone meta tag gives no
        // lines at all, not even the wrapper.
        QStringList Lines;
    } cases[] = {
        {"link from Firefox", u"<a href=\"https://x.org/\">X</a>"_s,
         head + QStringList{u"<a href=\"https://x.org/\">X</a>"_s} + tail},
        {"charset meta of Firefox",
         u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><p>One</p>\n<p>Two</p>\n"_s,
         head + QStringList{u"<p>One</p>"_s, u"<p>Two</p>"_s} + tail},
        {"charset meta of Chromium", u"<meta charset='utf-8'>\r\n<b>bold</b>"_s,
         head + QStringList{u"<b>bold</b>"_s} + tail},
        {"document",
         u"<!DOCTYPE html>\n<HTML><head></head>\n<body>x</body></HTML>"_s,
         {u"<!DOCTYPE html>"_s, u"<HTML><head></head>"_s, u"<body>x</body></HTML>"_s}},
        {"only a meta tag", u"<meta charset=\"utf-8\">  \n"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QMimeData data;
        data.setHtml(c.Html);
        TDropComboTarget target;
        target.Drop(data);
        EXPECT_EQ(target.HtmlLines(), c.Lines);
    }
}

TEST(DropComboTargetTest, ADropOfLocalFilesIsAFileDropWhateverRepeatsTheirNames)
{
    // The space and the Cyrillic letters make the plain path and its percent-encoded URL differ,
    // so a match of text against files has to decode first.
    const QString a = u"/tmp/data данные/a b.txt"_s;
    const QString b = u"/tmp/data данные/dir"_s;
    const QString aUrl = QUrl::fromLocalFile(a).toString();
    // The "URLs as text" case joins this fully encoded form of one file with the toString() form
    // of the other, so both spellings must be recognised within one text.
    const QString aEncoded = QString::fromLatin1(QUrl::fromLocalFile(a).toEncoded());
    const struct
    {
        const char* Name;
        QString Text;
        QString MozUrl;
        // What must remain after the drop: empty where text or address only repeats the dropped
        // files, the original where it says something else.
        QString KeptText;
        QString KeptUrl;
    } cases[] = {
        {"paths as text", a + u"\n"_s + b + u"\n"_s, {}, {}, {}},
        {"URLs as text", aEncoded + u"\r\n"_s + QUrl::fromLocalFile(b).toString(), {}, {}, {}},
        {"moz-url of a file", {}, aUrl + u"\na b.txt"_s, {}, {}},
        {"other text", u"notes about a"_s, {}, u"notes about a"_s, {}},
        {"another address", {}, u"https://x.org/\nX"_s, {}, u"https://x.org/"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        // An empty field leaves the format out of the mime data altogether instead of offering it
        // with empty content.
        if (!c.Text.isEmpty())
            data.setText(c.Text);
        if (!c.MozUrl.isEmpty())
            data.setData(u"text/x-moz-url"_s, c.MozUrl.toUtf8());
        TDropComboTarget target;
        target.Drop(data);
        // Both paths are expected in the order of the URL list, whatever else was offered with
        // them.
        EXPECT_EQ(target.Files(), (QStringList{a, b}));
        EXPECT_EQ(target.Text(), c.KeptText);
        EXPECT_EQ(target.Url(), c.KeptUrl);
    }
}

TEST(DropComboTargetTest, APictureIsSeenAndTheNextDropForgetsTheLastOne)
{
    // One target takes all three drops in turn, so anything left over from an earlier drop would
    // show in a later one.
    TDropComboTarget target;
    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    target.Drop(picture);
    EXPECT_TRUE(target.HasBitmap());
    EXPECT_TRUE(target.Text().isEmpty());

    QMimeData png;
    // These four bytes are only the start of a PNG and cannot be decoded as a picture, so
    // HasBitmap() has to answer from the format on offer.
    png.setData(u"image/png"_s, QByteArray("\x89PNG", 4));
    png.setText(u"caption"_s);
    target.Drop(png);
    EXPECT_TRUE(target.HasBitmap());
    EXPECT_EQ(target.Text(), u"caption"_s);

    QMimeData text;
    text.setText(u"plain"_s);
    target.Drop(text);
    // The flag is cleared by the drop itself; nothing resets the target between drops.
    EXPECT_FALSE(target.HasBitmap());
}

TEST(DropComboTargetTest, PasteReadsTheClipboardAsADrop)
{
    // Allocated on the heap and not deleted here because the clipboard takes ownership in
    // setMimeData().
    auto* data = new QMimeData;
    data->setText(u"from the clipboard"_s);
    QGuiApplication::clipboard()->setMimeData(data);
    TDropComboTarget target;
    // The spy counts only signals sent after its construction, so it must stand before the first
    // paste.
    QSignalSpy dropped(&target, &TDropComboTarget::Dropped);
    target.PasteFromClipboard();
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(target.Text(), u"from the clipboard"_s);

    QGuiApplication::clipboard()->clear();
    target.PasteFromClipboard();
    // The count is cumulative: pasting from an emptied clipboard still emits Dropped once more,
    // and it clears the text of the paste before.
    EXPECT_EQ(dropped.count(), 2);
    EXPECT_TRUE(target.Text().isEmpty());
}

TEST(DropComboTargetTest, DragEventsOnTheWatchedObjectAreAcceptedAsCopiesAndTheDropIsRead)
{
    QObject window;
    TDropComboTarget target;
    // The target works as an event filter: it sees the events sent to window before window does,
    // and window needs no drag and drop code of its own.
    window.installEventFilter(&target);
    QSignalSpy dropped(&target, &TDropComboTarget::Dropped);

    QMimeData text;
    text.setText(u"dragged"_s);
    QMimeData unknown;
    unknown.setData(u"application/x-unknown"_s, "x");
    const QPointF at(5, 5);
    const struct
    {
        const char* Name;
        const QMimeData* Data;
        bool Accepted;
    } cases[] = {{"text", &text, true}, {"unknown format", &unknown, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The source offers both copy and move, so the copy action checked below is a choice among
        // two and not the only one possible.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, c.Data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent() delivers at once, so the event's accepted state and action can be read on
        // the next line.
        QCoreApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
    }
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Exactly one signal: the drag-enter events above, accepted or not, must not have emitted
    // Dropped.
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(target.Text(), u"dragged"_s);
}
} // namespace
