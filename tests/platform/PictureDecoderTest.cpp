// The program's pictures decoded with libpng and libjpeg: the same samples as Qt's readers give, and no
// picture at all from what is not one.
#include "graphics/PictureDecoder.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
using PictureDecoder::Decode;
using PictureDecoder::TKind;

QByteArray Saved(const QImage& Picture, const char* Format, int Quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Picture.save(&buffer, Format, Quality));
    return data;
}

// A picture with something in each channel: a gradient, a disc of half-transparent red, lines.
QImage Drawn(QImage::Format Format)
{
    QImage picture(23, 17, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 11, y * 15, 255 - x * 5, 255 - (x + y) * 6));
    QPainter painter(&picture);
    painter.setBrush(QColor(220, 20, 40, 128));
    painter.drawEllipse(4, 3, 12, 10);
    painter.end();
    return picture.convertToFormat(Format);
}

// Format_RGB32 keeps 0xFF in the unused byte of each word; painting and comparing rely on it.
bool EveryWordIsOpaque(const QImage& Picture)
{
    for (int y = 0; y < Picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = 0; x < Picture.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const QImage& A, const QImage& B)
{
    const QImage a = A.convertToFormat(QImage::Format_ARGB32);
    const QImage b = B.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(PictureDecoder, PngGivesQtsSamplesInEveryColourType)
{
    struct Case
    {
        const char* Name;
        QImage::Format Stored;
        QImage::Format Decoded;
    };
    const Case cases[] = {
        {"colour with alpha", QImage::Format_ARGB32, QImage::Format_ARGB32},
        {"colour", QImage::Format_RGB32, QImage::Format_RGB32},
        {"grey", QImage::Format_Grayscale8, QImage::Format_RGB32},
        {"palette with a transparent entry", QImage::Format_Indexed8, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage stored = Drawn(c.Stored);
        if (c.Stored == QImage::Format_Indexed8) {
            stored = Drawn(QImage::Format_ARGB32)
                         .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdAlphaDither);
            stored.setColor(0, qRgba(0, 0, 0, 0));
        }
        const QByteArray data = Saved(stored, "PNG");
        ASSERT_EQ(PictureDecoder::KindOf(data), TKind::Png);
        const QImage decoded = Decode(data);
        ASSERT_EQ(decoded.size(), stored.size());
        EXPECT_EQ(decoded.format(), c.Decoded);
        EXPECT_EQ(LargestDifference(decoded, QImage::fromData(data, "PNG")), 0);
        if (decoded.format() == QImage::Format_RGB32) {
            EXPECT_TRUE(EveryWordIsOpaque(decoded));
        }
    }
}

TEST(PictureDecoder, JpegGivesTheColoursQtsReaderGives)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(format);
        const QByteArray data = Saved(Drawn(format), "JPEG", 90);
        ASSERT_EQ(PictureDecoder::KindOf(data), TKind::Jpeg);
        const QImage decoded = Decode(data);
        ASSERT_EQ(decoded.size(), QSize(23, 17));
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        EXPECT_TRUE(EveryWordIsOpaque(decoded));
        EXPECT_LE(LargestDifference(decoded, QImage::fromData(data, "JPEG")), 2);
    }
}

// Qt's readers take what libpng would convert and what is no picture of ours at all.
TEST(PictureDecoder, AnythingElseOrDamagedGivesNoPicture)
{
    const QByteArray png = Saved(Drawn(QImage::Format_ARGB32), "PNG");
    QImage profiled = Drawn(QImage::Format_ARGB32);
    profiled.setColorSpace(QColorSpace::AdobeRgb);
    const QByteArray jpeg = Saved(Drawn(QImage::Format_RGB32), "JPEG");
    const struct
    {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"nothing", {}},
        {"text", "This is no picture."},
        {"a BMP picture", Saved(Drawn(QImage::Format_RGB32), "BMP")},
        {"a PNG picture of 16 bits a sample", Saved(Drawn(QImage::Format_RGBA64), "PNG")},
        {"a PNG picture with a colour profile", Saved(profiled, "PNG")},
        {"a PNG signature alone", png.left(8)},
        {"half a PNG picture", png.left(png.size() / 2)},
        {"a PNG picture with its data overwritten", png.left(40) + QByteArray(png.size() - 40, 'x')},
        {"a JPEG signature alone", jpeg.left(3)},
        {"a JPEG signature and noise", jpeg.left(3) + QByteArray(400, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Decode(c.Data).isNull());
    }
}
} // namespace
