// harrowin-bench-picture BYTES FILE
// harrowin-bench-picture WIDTHxHEIGHT[p|f] FILE
//
// Writes a JPEG picture to FILE. Given BYTES: about that many bytes (within a few per
// cent), a colour gradient with grain. Given a pixel size: a picture of that size with
// the soft shapes, fine texture and light grain of a photograph, so that it compresses about
// as a camera's photo does (some 3 MB for 4000x3000); with "p" after the size, a progressive
// JPEG with full colour resolution (4:4:4), whose decoder holds every coefficient; with "f",
// a sequential one with full colour resolution at quality 92, as a careful camera writes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include <jpeglib.h>

namespace {

constexpr int quality = 85;
constexpr int fineQuality = 92;

QByteArray jpeg(const QImage &picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return buffer.data();
}

QByteArray gradient(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-40, 40);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int base = 255 * (x + y) / (size.width() + size.height());
            line[x] = qRgb(std::clamp(base + grain(random), 0, 255),
                std::clamp(255 - base + grain(random), 0, 255),
                std::clamp(128 + grain(random), 0, 255));
        }
    }
    return jpeg(picture);
}

// Written with the JPEG library, since Qt's writer halves the colour resolution.
QByteArray fullColour(const QImage &picture, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *bytes = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &bytes, &length);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, progressive ? quality : fineQuality, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar *>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray encoded(reinterpret_cast<const char *>(bytes), qsizetype(length));
    std::free(bytes);
    return encoded;
}

// Soft light and shade over the whole frame, a texture a few pixels fine, and grain.
QImage photo(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 8);
    const double scale = 2 * M_PI / std::max(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double light = 70 * std::sin(1.3 * x * scale + 0.4) * std::cos(0.9 * y * scale)
                + 40 * std::sin(3.1 * (x + 2 * y) * scale);
            const double texture = 18 * std::sin(0.9 * x + 0.35 * y) * std::sin(0.27 * x - 0.8 * y);
            const auto channel = [&](double base) {
                return std::clamp(int(base + light + texture + grain(random)), 0, 255);
            };
            line[x] = qRgb(channel(130), channel(115), channel(95));
        }
    }
    return picture;
}

// The size grows with the area, so each round scales both sides by the root of the miss.
QByteArray ofBytes(qint64 target, QSize &size)
{
    size = QSize(160, 120);
    QByteArray encoded = gradient(size);
    for (int round = 0; round < 8 && std::abs(encoded.size() - target) > target / 50; ++round) {
        const double scale = std::sqrt(static_cast<double>(target) / encoded.size());
        size = QSize(
            std::max(8, int(size.width() * scale)), std::max(8, int(size.height() * scale)));
        encoded = gradient(size);
    }
    return encoded;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString what = app.arguments().value(1);
    const QRegularExpressionMatch pixels
        = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)([pf]?)$")).match(what);
    const qint64 target = what.toLongLong();
    if (app.arguments().size() != 3 || (!pixels.hasMatch() && target < 1000)) {
        std::fputs("usage: harrowin-bench-picture BYTES|WIDTHxHEIGHT[p|f] FILE (BYTES at least 1000)\n",
            stderr);
        return 2;
    }
    QSize size;
    QByteArray encoded;
    if (pixels.hasMatch()) {
        size = QSize(pixels.captured(1).toInt(), pixels.captured(2).toInt());
        if (size.isEmpty())
            return 2;
        const QImage picture = photo(size);
        const QString kind = pixels.captured(3);
        encoded = kind.isEmpty() ? jpeg(picture) : fullColour(picture, kind == QLatin1String("p"));
    } else {
        encoded = ofBytes(target, size);
    }
    QSaveFile file(app.arguments().at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit())
        return 1;
    std::printf("%dx%d, %lld bytes\n", size.width(), size.height(),
        static_cast<long long>(encoded.size()));
    return 0;
}
