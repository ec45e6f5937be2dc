#include "uFirstPaintPreparation.h"

#include "uEntryListFont.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace {
// The letters and digits of the Latin script in pieces of at most 16: the basic ones first, then the
// letters of Latin-1 and of Latin Extended-A.
QStringList LatinPieces()
{
    QStringList pieces;
    QString piece;
    const auto add = [&](char16_t From, char16_t To) {
        for (char16_t c = From; c <= To; ++c) {
            if (!QChar(c).isLetterOrNumber())
                continue;
            piece += QChar(c);
            if (piece.size() == 16)
                pieces.append(std::exchange(piece, QString()));
        }
        if (!piece.isEmpty())
            pieces.append(std::exchange(piece, QString()));
    };
    add(u'a', u'z');
    add(u'A', u'Z');
    add(u'0', u'9');
    add(u'\u00C0', u'\u00FF');
    add(u'\u0100', u'\u017F');
    return pieces;
}
} // namespace

std::vector<std::function<void()>> FirstPaintPreparations()
{
    std::vector<std::function<void()>> steps;
    // The fonts first (the list's own is the application's): the window's making needs them over an
    // empty database too.
    const QFont fonts[] = {EntryListFont(QApplication::font(), 0, false),
                           EntryListFont(QApplication::font(), 1, true),
                           EntryListFont(QApplication::font(), 0, true)};
    for (const QFont& font : fonts)
        steps.emplace_back([font] { (void)QFontMetrics(font).height(); });
    steps.emplace_back([] {
        const QMimeDatabase types;
        (void)types.mimeTypeForFile(QStringLiteral("a.txt"), QMimeDatabase::MatchExtension);
    });
    // Drawn where the window's lists are: an image of the format of the window's back buffer.
    auto canvas = std::make_shared<QImage>();
    const QStringList pieces = LatinPieces();
    for (const QFont& font : fonts)
        for (const QString& piece : pieces)
            steps.emplace_back([canvas, font, piece] {
                if (canvas->isNull())
                    *canvas = QImage(400, 32, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(canvas.get());
                painter.setFont(font);
                painter.drawText(QPointF(0, 24), piece);
            });
    return steps;
}
