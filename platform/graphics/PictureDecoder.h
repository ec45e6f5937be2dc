#pragma once

#include <QByteArray>
#include <QImage>

// The program's own pictures (PNG and JPEG, compiled in or in the resource file) decoded with libpng and
// libjpeg straight from memory. Qt's image reader would first look through every image format plugin
// it can find and then load the JPEG plugin, which costs a start of the program a few milliseconds.
// PNG pictures come out as Format_ARGB32 (with an alpha channel) or Format_RGB32, JPEG pictures as
// Format_RGB32, the samples as stored. PNG files with 16-bit samples, a gamma or a colour profile, and
// JPEG files in colour spaces libjpeg does not turn into RGB, give a null image: Qt's readers keep their
// samples as stored, which libpng's and libjpeg's conversions would not.
namespace PictureDecoder {
enum class TKind
{
    Unknown,
    Png,
    Jpeg
};

// The kind of picture by its signature.
TKind KindOf(const QByteArray& Data);

// A null image for data of another kind or damaged data; the caller may then ask Qt's readers.
QImage Decode(const QByteArray& Data);
} // namespace PictureDecoder
