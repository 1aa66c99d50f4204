#pragma once

#include <cstdio>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

// Picture files made in the test, large ones cheaply: a 45 megapixel camera photo, a PNG of
// 20000 by 20000 pixels, other formats, a CMYK JPEG, and a JPEG whose data is garbage.
namespace picturefiles {

// A test with a folder of its own, into which it writes the files that it decodes.
class PictureFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString write(const QString &name, const QByteArray &content) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir folder;
};

inline QByteArray encoded(const QImage &picture, const char *format, int quality = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(picture) ? buffer.data() : QByteArray();
}

// 8256 by 5504, one byte a pixel while it is made.
inline QByteArray cameraJpeg(QColor grey = Qt::gray)
{
    QImage picture(8256, 5504, QImage::Format_Grayscale8);
    picture.fill(grey);
    return encoded(picture, "jpeg", 80);
}

// A sound header (up to and with the start of the scan) followed by garbage.
inline QByteArray garbledJpeg()
{
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray sound = encoded(picture, "jpeg");
    const qsizetype scan = sound.indexOf("\xff\xda");
    const qsizetype scanHeader = 2 + ((uchar(sound[scan + 2]) << 8) | uchar(sound[scan + 3]));
    QByteArray garbage(20000, Qt::Uninitialized);
    QRandomGenerator random(13);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    return sound.left(scan + scanHeader) + garbage;
}

// A JPEG written with the JPEG library: configure sets what jpeg_set_defaults leaves as wanted,
// and row(y) gives each row's samples.
template <typename Configure, typename Row>
QByteArray libraryJpeg(QSize size, int components, J_COLOR_SPACE space, Configure configure,
    Row row)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *bytes = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &bytes, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row(int(info.next_scanline));
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray jpeg(reinterpret_cast<const char *>(bytes), qsizetype(length));
    std::free(bytes);
    return jpeg;
}

// A print shop's JPEG: four channels, written with the JPEG library since Qt writes none.
inline QByteArray cmykJpeg(QSize size, QColor colour)
{
    const QColor cmyk = colour.toCmyk();
    const char pixel[] = { char(cmyk.cyan()), char(cmyk.magenta()), char(cmyk.yellow()),
        char(cmyk.black()) };
    QByteArray row;
    for (int x = 0; x < size.width(); ++x)
        row.append(pixel, sizeof pixel);
    return libraryJpeg(
        size, 4, JCS_CMYK, [](jpeg_compress_struct &) {},
        [&row](int) { return reinterpret_cast<JSAMPROW>(row.data()); });
}

// A progressive JPEG of a soft colour gradient, in full colour resolution (samplingSide 1,
// 4:4:4) or halved both ways (2, 4:2:0). Its decoder holds every coefficient.
inline QByteArray progressiveJpeg(QSize size, int samplingSide)
{
    QByteArray row(size.width() * 3, '\0');
    return libraryJpeg(
        size, 3, JCS_RGB,
        [samplingSide](jpeg_compress_struct &info) {
            info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = samplingSide;
            for (int c = 1; c < 3; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
            jpeg_simple_progression(&info);
        },
        [&row, size](int y) {
            for (int x = 0; x < size.width(); ++x) {
                row[3 * x] = char(x * 255 / size.width());
                row[3 * x + 1] = char(y * 255 / size.height());
                row[3 * x + 2] = char(160);
            }
            return reinterpret_cast<JSAMPROW>(row.data());
        });
}

// Writes PNG rows with libpng, so that no picture of the whole size is ever held.
class PngWriter final
{
public:
    PngWriter(QSize size, int bitDepth, int colourType, bool interlaced)
    {
        myPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        myInfo = png_create_info_struct(myPng);
        png_set_write_fn(myPng, &myBytes, &PngWriter::append, nullptr);
        png_set_compression_level(myPng, 1);
        png_set_IHDR(myPng, myInfo, png_uint_32(size.width()), png_uint_32(size.height()),
            bitDepth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    ~PngWriter() { png_destroy_write_struct(&myPng, &myInfo); }

    png_structp png() const { return myPng; }
    png_infop info() const { return myInfo; }

    // Writes the header, then the rows that row(y) gives, once for each pass.
    template <typename Row> QByteArray Write(int height, Row row)
    {
        png_write_info(myPng, myInfo);
        const int passes = png_set_interlace_handling(myPng);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y)
                png_write_row(myPng, row(y));
        png_write_end(myPng, nullptr);
        return myBytes;
    }

private:
    static void append(png_structp png, png_bytep data, size_t length)
    {
        static_cast<QByteArray *>(png_get_io_ptr(png))->append(
            reinterpret_cast<const char *>(data), qsizetype(length));
    }

    png_structp myPng = nullptr;
    png_infop myInfo = nullptr;
    QByteArray myBytes;
};

// side by side pixels of one colour, one bit a pixel: a few hundred kilobytes.
inline QByteArray hugePng(QColor colour, int side = 20000)
{
    PngWriter writer({ side, side }, 1, PNG_COLOR_TYPE_PALETTE, false);
    png_color palette[] = { { png_byte(colour.red()), png_byte(colour.green()),
                                png_byte(colour.blue()) },
        { 0, 0, 0 } };
    png_set_PLTE(writer.png(), writer.info(), palette, 2);
    const QByteArray row((side + 7) / 8, 0);
    return writer.Write(side, [&row](int) { return reinterpret_cast<png_const_bytep>(row.data()); });
}

// A GIF of four colours in squares of 4 by 4 pixels. Its codes are written uncompressed:
// every pixel follows a clear code, so that the code table never grows.
inline QByteArray gifOfSquares(QSize size)
{
    const auto le16
        = [](int value) { return QByteArray(1, char(value & 0xff)) + char(value >> 8); };
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        held += 3;
        while (held >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            held -= 8;
        }
    };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            put(4); // clear
            put((x / 4 + y / 4) % 4);
        }
    put(5); // end
    if (held > 0)
        codes += char(bits & 0xff);
    QByteArray blocks;
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        blocks += char(block.size()) + block;
    }
    const QByteArray palette("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12);
    return "GIF89a" + le16(size.width()) + le16(size.height()) + QByteArray("\x91\x00\x00", 3)
        + palette + "\x2c" + le16(0) + le16(0) + le16(size.width()) + le16(size.height())
        + QByteArray("\x00\x02", 2) + blocks + QByteArray("\x00\x3b", 2);
}

// The picture as an RGBA PNG, interlaced or not.
inline QByteArray rgbaPng(const QImage &picture, bool interlaced)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    PngWriter writer(rgba.size(), 8, PNG_COLOR_TYPE_RGB_ALPHA, interlaced);
    return writer.Write(rgba.height(), [&rgba](int y) { return rgba.constScanLine(y); });
}

} // namespace picturefiles
