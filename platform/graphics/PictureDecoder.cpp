#include "graphics/PictureDecoder.h"

#include <QtEndian>

#include <png.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace PictureDecoder {
namespace {
// libpng's simplified reading converts samples to sRGB by the file's gamma or colour profile, and takes
// 16-bit samples to be linear; Qt's reader keeps them as stored. Our pictures have 8-bit samples and no
// such chunks; a file with them is left to Qt's reader.
bool IsPlainPng(const QByteArray& Data)
{
    qsizetype at = 8;
    while (at + 8 <= Data.size()) {
        const auto* chunk = reinterpret_cast<const unsigned char*>(Data.constData() + at);
        const quint32 length = qFromBigEndian<quint32>(chunk);
        const QByteArrayView type(Data.constData() + at + 4, 4);
        // The bit depth is the ninth byte of the header's data.
        if (type == "IHDR" && (length < 13 || at + 8 + 9 > Data.size() || chunk[8 + 8] != 8))
            return false;
        if (type == "gAMA" || type == "iCCP" || type == "cHRM")
            return false;
        if (type == "IDAT" || type == "IEND")
            return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

QImage DecodePng(const QByteArray& Data)
{
    if (!IsPlainPng(Data))
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, Data.constData(), size_t(Data.size())))
        return {};
    // Colour types with alpha, and palettes or grey with a transparent entry, keep their alpha.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // QImage's 32-bit formats are words 0xAARRGGBB: B, G, R, A in memory on a little-endian machine.
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage result(int(image.width), int(image.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull()) {
        png_image_free(&image);
        return {};
    }
    // It frees what it read in every case.
    if (!png_image_finish_read(&image, nullptr, result.bits(), png_int_32(result.bytesPerLine()), nullptr))
        return {};
    return result;
}

struct TJpegError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void JpegFailed(j_common_ptr Info)
{
    std::longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1);
}

void JpegWarning(j_common_ptr, int) {}

// Kept free of objects with destructors: a damaged picture leaves by longjmp. Target is made here once
// the size is known; the caller's object, so that no destructor of this frame is skipped.
bool ReadJpeg(const QByteArray& Data, QImage& Target)
{
    jpeg_decompress_struct info{};
    TJpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFailed;
    error.Manager.emit_message = JpegWarning;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(Data.constData()),
                 static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&info, TRUE);
    // libjpeg-turbo writes QImage's 32-bit words itself, from colour and grey pictures alike; with "A"
    // (not "X") the fourth byte is 0xFF, as Format_RGB32 asks.
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    Target = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (Target.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = Target.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

QImage DecodeJpeg(const QByteArray& Data)
{
    QImage result;
    return ReadJpeg(Data, result) ? result : QImage();
}
} // namespace

TKind KindOf(const QByteArray& Data)
{
    if (Data.startsWith("\x89PNG\r\n\x1a\n"))
        return TKind::Png;
    if (Data.startsWith("\xFF\xD8\xFF"))
        return TKind::Jpeg;
    return TKind::Unknown;
}

QImage Decode(const QByteArray& Data)
{
    switch (KindOf(Data)) {
    case TKind::Png:
        return DecodePng(Data);
    case TKind::Jpeg:
        return DecodeJpeg(Data);
    case TKind::Unknown:
        break;
    }
    return {};
}
} // namespace PictureDecoder
