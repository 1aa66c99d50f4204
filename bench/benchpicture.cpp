// harrowin-bench-picture BYTES FILE
//
// Writes a JPEG picture of about BYTES bytes (within a few per cent) to FILE: a colour
// gradient with grain, which compresses about as well as a photograph.
#include <cmath>
#include <cstdio>
#include <random>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

namespace {

constexpr int quality = 85;

QByteArray encode(const QSize &size)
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
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return buffer.data();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 target = app.arguments().value(1).toLongLong();
    if (app.arguments().size() != 3 || target < 1000) {
        std::fputs("usage: harrowin-bench-picture BYTES FILE (BYTES at least 1000)\n", stderr);
        return 2;
    }
    // The size grows with the area, so each round scales both sides by the root of the miss.
    QSize size(160, 120);
    QByteArray jpeg = encode(size);
    for (int round = 0; round < 8 && std::abs(jpeg.size() - target) > target / 50; ++round) {
        const double scale = std::sqrt(static_cast<double>(target) / jpeg.size());
        size = QSize(
            std::max(8, int(size.width() * scale)), std::max(8, int(size.height() * scale)));
        jpeg = encode(size);
    }
    QSaveFile file(app.arguments().at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        return 1;
    std::printf(
        "%dx%d, %lld bytes\n", size.width(), size.height(), static_cast<long long>(jpeg.size()));
    return 0;
}
