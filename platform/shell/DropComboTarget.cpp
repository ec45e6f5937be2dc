/*
 * Turns the formats offered by a drag or the clipboard into the parts that listeners read after
 * Dropped. Drop and PasteFromClipboard both go through Read, which empties the parts, fills them
 * format by format and finally drops text and an address that merely repeat the files. The event
 * filter answers drags with CanRead, which looks at the formats without touching the parts, and
 * passes the final drop to Drop.
 */
#include "shell/DropComboTarget.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace {
const QString MozUrlFormat = QStringLiteral("text/x-moz-url");

QStringList SplitLines(const QString& Text)
{
    // The two-character break comes first in the pattern, so "a\r\nb" gives two lines and not
    // three with an empty one between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return Text.split(breaks);
}

// text/x-moz-url: any Unicode form with a byte order mark (which goes), UTF-16 in the machine's order
// without one (it then holds zero bytes), or UTF-8.
QString DecodeMozUrl(const QByteArray& Raw)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(Raw)) {
        QStringDecoder decoder(*bom);
        // Two ASCII letters in UTF-16 take four bytes, two of them zero; the even length and a
        // zero byte together select this branch, while plain UTF-8 text has no zero bytes.
        text = decoder(Raw);
    } else if (Raw.size() >= 2 && Raw.size() % 2 == 0 && Raw.contains('\0')) {
        QStringDecoder decoder(QStringConverter::Utf16);
        text = decoder(Raw);
    } else {
        text = QString::fromUtf8(Raw);
    }
    // Terminating zeros would otherwise stay at the end of the title or address.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// The HTML in the clipboard's shape: a document as it is, a bare fragment wrapped.
QStringList HtmlLinesOf(QString Html)
{
    if (Html.contains(QLatin1String("<html"), Qt::CaseInsensitive))
        return SplitLines(Html);
    static const QRegularExpression charsetMeta(QStringLiteral("^\\s*<meta\\b[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored to the start, so a meta tag further inside the fragment stays.
    Html.remove(charsetMeta);
    Html = Html.trimmed();
    if (Html.isEmpty())
        return {};
    QStringList lines{QStringLiteral("<html><body>"), QStringLiteral("<!--StartFragment-->")};
    lines << SplitLines(Html) << QStringLiteral("<!--EndFragment-->") << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return lines;
}

// The cleaned path a text names as a path or as a file URL; empty for anything else.
QString LocalPathOf(const QString& Text)
{
    if (Text.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(Text);
    const QUrl url(Text);
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

bool HasPicture(const QMimeData& Data)
{
    if (Data.hasImage())
        return true;
    // Raw image formats are looked for by name as well, since hasImage does not have to report
    // them.
    for (const QString& format : Data.formats())
        if (format.startsWith(QLatin1String("image/")))
            return true;
    return false;
}
} // namespace

TDropComboTarget::TDropComboTarget(QObject* Parent) : QObject(Parent) {}

bool TDropComboTarget::CanRead(const QMimeData& Data)
{
    return Data.hasHtml() || Data.hasText() || Data.hasUrls() || Data.hasFormat(MozUrlFormat) ||
           HasPicture(Data);
}

void TDropComboTarget::Read(const QMimeData* Data)
{
    // Everything is emptied before the null check, so an absent source leaves no parts of the
    // previous drop.
    FHtmlLines.clear();
    FText.clear();
    FUrl.clear();
    FTitle.clear();
    FFiles.clear();
    FHasBitmap = false;
    if (!Data)
        return;

    QString firstAddress;
    for (const QUrl& url : Data->urls()) {
        if (url.isLocalFile())
            FFiles.append(QDir::cleanPath(url.toLocalFile()));
        else if (firstAddress.isEmpty() && url.isValid())
            firstAddress = url.toString();
    }
    if (Data->hasFormat(MozUrlFormat)) {
        const QStringList lines = SplitLines(DecodeMozUrl(Data->data(MozUrlFormat)));
        // value() gives an empty string for a missing line, so a single-line entry has an address
        // and an empty title.
        FUrl = lines.value(0).trimmed();
        FTitle = lines.value(1).trimmed();
    } else {
        FUrl = firstAddress;
    }
    if (Data->hasText())
        FText = Data->text();
    if (Data->hasHtml())
        FHtmlLines = HtmlLinesOf(Data->html());
    FHasBitmap = HasPicture(*Data);

    if (FFiles.isEmpty())
        return;
    // What only repeats the dropped files' names does not turn a file drop into something else.
    const QSet<QString> files(FFiles.cbegin(), FFiles.cend());
    bool onlyNames = true;
    for (const QString& line : SplitLines(FText))
        if (!line.trimmed().isEmpty() && !files.contains(LocalPathOf(line.trimmed())))
            onlyNames = false;
    if (onlyNames)
        FText.clear();
    if (files.contains(LocalPathOf(FUrl))) {
        // The title belongs to the address, so both go together.
        FUrl.clear();
        FTitle.clear();
    }
}

void TDropComboTarget::Drop(const QMimeData& Data)
{
    Read(&Data);
    emit Dropped();
}

void TDropComboTarget::PasteFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // A null source still runs Read, which empties the parts before listeners are told.
    Read(clipboard ? clipboard->mimeData() : nullptr);
    emit Dropped();
}

bool TDropComboTarget::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(Event);
        if (drag->mimeData() && CanRead(*drag->mimeData())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // True even for an ignored drag: the watched widget does not get to handle the event
        // itself.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(Event);
        if (!drop->mimeData())
            return true;
        // The action is set to copy before accepting, so a source that offered a move is not told
        // to remove its data.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Drop(*drop->mimeData());
        return true;
    }
    default:
        return QObject::eventFilter(Watched, Event);
    }
}
