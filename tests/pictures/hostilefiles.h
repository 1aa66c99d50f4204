#pragma once

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "tests/pictures/picturefiles.h"

// Files made to cost a decoder much: pictures that claim a size far larger than their data,
// a JPEG that repeats one scan a thousand times, a PNG that inflates without end, a picture
// followed by junk, an icon that tells a small size and holds a huge picture, an MNG that
// loops for ever. Each is small, made in the test.
namespace hostilefiles {

using picturefiles::encoded;

inline QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray le32(qint64 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

inline QByteArray be16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

// A WebP whose extended header claims a canvas of side by side pixels, and nothing else.
inline QByteArray webpCanvas(int side)
{
    const auto le24 = [](int value) { return le32(value).left(3); };
    const QByteArray chunk
        = "VP8X" + le32(10) + QByteArray(4, '\0') + le24(side - 1) + le24(side - 1);
    return "RIFF" + le32(4 + chunk.size()) + "WEBP" + chunk;
}

// A grey JPEG of a few blocks whose frame header claims side by side pixels.
inline QByteArray jpegClaiming(int side)
{
    QImage grey(64, 64, QImage::Format_Grayscale8);
    grey.fill(Qt::gray);
    QByteArray jpeg = encoded(grey, "jpeg");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    jpeg.replace(frame + 5, 2, be16(side));
    jpeg.replace(frame + 7, 2, be16(side));
    return jpeg;
}

// A small TIFF whose tags claim side by side pixels.
inline QByteArray tiffClaiming(int side)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::darkRed);
    QByteArray tiff = encoded(small, "tiff");
    const qsizetype directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        const int tag = qFromLittleEndian<quint16>(tiff.constData() + entry);
        const int type = qFromLittleEndian<quint16>(tiff.constData() + entry + 2);
        if (tag == 256 || tag == 257)
            tiff.replace(entry + 8, type == 3 ? 2 : 4, type == 3 ? le16(side) : le32(side));
    }
    return tiff;
}

// A run-length BMP of 256 colours claiming side by side pixels, whose data end at once.
inline QByteArray bmpClaiming(int side)
{
    const QByteArray palette(256 * 4, '\x40');
    const QByteArray data("\x00\x01", 2); // the end of the picture
    const qint64 offset = 14 + 40 + palette.size();
    const QByteArray fileHeader = "BM" + le32(offset + data.size()) + le32(0) + le32(offset);
    const QByteArray info = le32(40) + le32(side) + le32(side) + le16(1) + le16(8) + le32(1)
        + le32(data.size()) + le32(2835) + le32(2835) + le32(256) + le32(0);
    return fileHeader + info + palette + data;
}

// A GIF of one pixel on a logical screen of side by side pixels.
inline QByteArray gifScreen(int side)
{
    return "GIF89a" + le16(side) + le16(side) + QByteArray("\x80\x00\x00", 3)
        + QByteArray("\x00\x00\x00\xff\xff\xff", 6) + QByteArray("\x2c", 1) + le16(0) + le16(0)
        + le16(1) + le16(1) + QByteArray("\x00\x02\x02\x44\x01\x00\x3b", 7);
}

// A progressive JPEG whose last scan, a refinement, comes again and again before its end.
inline QByteArray repeatedScans(QSize size, int repeats)
{
    // Smooth, so that a refinement scan is a few bytes and costs its decoder every block.
    QImage grey(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            grey.scanLine(y)[x] = uchar((x + y) * 255 / (size.width() + size.height()));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(grey);
    QByteArray jpeg = buffer.data();
    const qsizetype last = jpeg.lastIndexOf("\xff\xda");
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    jpeg.insert(jpeg.size() - 2, scan.repeated(repeats));
    return jpeg;
}

inline QByteArray be32(qint64 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

// side by side pixels of one colour in four channels, deflated hard: some 250 KB for 8000,
// which a reader makes into 256 MB.
inline QByteArray hugeRgbaPng(int side)
{
    picturefiles::PngWriter writer({ side, side }, 8, PNG_COLOR_TYPE_RGB_ALPHA, false);
    png_set_compression_level(writer.png(), 9);
    const QByteArray row(side * 4, '\x7f');
    return writer.Write(
        side, [&row](int) { return reinterpret_cast<png_const_bytep>(row.data()); });
}

// An icon of one entry that tells side by side pixels and holds the PNG, whatever its size.
inline QByteArray iconHolding(const QByteArray &png, int side)
{
    const QByteArray directory = le16(0) + le16(1) + le16(1);
    const QByteArray entry = QByteArray(1, char(side)) + QByteArray(1, char(side))
        + QByteArray(2, '\0') + le16(1) + le16(32) + le32(png.size()) + le32(6 + 16);
    return directory + entry + png;
}

inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    const uLong sum
        = crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return be32(data.size()) + typed + be32(qint64(sum));
}

// An MNG of two nested loops that repeat for ever and hold nothing: Qt's reader goes round
// them without reading the file again.
inline QByteArray endlessMng()
{
    QByteArray header;
    for (const qint64 field : { 16, 16, 1000, 0, 0, 0, 1 })
        header += be32(field);
    const auto loop
        = [](int level) { return pngChunk("LOOP", QByteArray(1, char(level)) + be32(0x7fffffff)); };
    const auto end = [](int level) { return pngChunk("ENDL", QByteArray(1, char(level))); };
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + pngChunk("MHDR", header) + loop(0) + loop(1)
        + end(1) + end(0) + pngChunk("MEND", {});
}

} // namespace hostilefiles
