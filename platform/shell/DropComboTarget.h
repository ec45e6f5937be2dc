#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMimeData;

// A drop target for what the program captures: HTML, plain text, an Internet address with its title,
// local files and pictures. It reads one drop (or the clipboard, as if it had been dropped) into the
// parts below and then emits Dropped; the parts stay until the next drop.
//
// How the desktop's formats are read:
// - HTML from text/html (QMimeData::html), as lines. A document (it holds "<html") stays as it is. A
//   bare fragment, as browsers give it, loses a leading charset <meta> tag and is wrapped in the
//   clipboard shape "<html><body>", "<!--StartFragment-->", the fragment's lines, "<!--EndFragment-->",
//   "</body>", "</html>" (one line each).
// - The address and its title from text/x-moz-url (UTF-16 with or without a byte order mark, or
//   UTF-8: the address on the first line, the title on the second); without it, the first address of
//   text/uri-list that is not a local file, with no title.
// - Files: the local files of text/uri-list, in order, as cleaned paths. A drop with files is a file
//   drop: plain text whose lines only name those files (as paths or file URLs), and an address that is
//   one of them, are left out.
// - A picture: any image data.
class TDropComboTarget final : public QObject
{
    Q_OBJECT

public:
    explicit TDropComboTarget(QObject* Parent = nullptr);

    // Reads Data into the parts, then emits Dropped.
    void Drop(const QMimeData& Data);
    // Reads the clipboard (nothing when it is empty) as Drop does, then emits Dropped.
    void PasteFromClipboard();

    const QStringList& HtmlLines() const noexcept { return FHtmlLines; }
    const QString& Text() const noexcept { return FText; }
    const QString& Url() const noexcept { return FUrl; }
    const QString& Title() const noexcept { return FTitle; }
    const QStringList& Files() const noexcept { return FFiles; }
    bool HasBitmap() const noexcept { return FHasBitmap; }

    // True when Data holds any of the formats above.
    static bool CanRead(const QMimeData& Data);

signals:
    void Dropped();

protected:
    // Installed on a widget that accepts drops: accepts a drag that CanRead as a copy, and reads the
    // drop into the parts.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Read(const QMimeData* Data);

    QStringList FHtmlLines;
    QString FText;
    QString FUrl;
    QString FTitle;
    QStringList FFiles;
    bool FHasBitmap = false;
};
