#include "download/pngreduction.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <QFile>

#include <png.h>

namespace {

// More samples than this along a side of each result pixel add nothing that shows: the rest
// are skipped, which keeps a huge picture's reduction cheap.
constexpr int samplesPerPixel = 4;
constexpr int channels = 4;

// Sums the sampled pixels of one band of rows for each result pixel; a finished band becomes
// a row of the result (and of any rows before it that no band reached).
class BandAverage final
{
public:
    BandAverage(const QRect &region, QSize size)
        : myRegion(region)
        , myResult(size, QImage::Format_RGBA8888_Premultiplied)
        , mySums(size_t(size.width()) * channels)
        , myCounts(size_t(size.width()))
    {
        const int step = std::max(1, region.width() / (size.width() * samplesPerPixel));
        for (int x = 0; x < region.width(); x += step) {
            const int column = int(qint64(x) * size.width() / region.width());
            mySamples.push_back({ region.left() + x, column });
            ++myCounts[size_t(column)];
        }
        myRowStep = std::max(1, region.height() / (size.height() * samplesPerPixel));
    }

    bool IsNull() const { return myResult.isNull(); }
    bool Within(QSize picture) const { return QRect(QPoint(), picture).contains(myRegion); }

    // One row of the picture, four bytes a pixel (RGBA, not premultiplied).
    void AddRow(int y, const png_byte *row)
    {
        if (y < myRegion.top() || y > myRegion.bottom())
            return;
        const int band = int(qint64(y - myRegion.top()) * myResult.height() / myRegion.height());
        if (band != myBand) {
            finishBand();
            myBand = band;
        }
        if (myRowsSeen++ % myRowStep != 0)
            return;
        ++myRowsSummed;
        for (const Sample &sample : mySamples) {
            const png_byte *pixel = row + size_t(sample.x) * channels;
            quint64 *sum = &mySums[size_t(sample.column) * channels];
            const quint64 alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
        }
    }

    // The result; null when no row was read.
    QImage Finish()
    {
        finishBand();
        if (myRowsDone == 0)
            return {};
        for (int y = myRowsDone; y < myResult.height(); ++y)
            std::copy_n(myResult.constScanLine(myRowsDone - 1), myResult.bytesPerLine(),
                myResult.scanLine(y));
        return myResult;
    }

private:
    struct Sample
    {
        int x;
        int column;
    };

    void finishBand()
    {
        if (myRowsSummed == 0)
            return;
        uchar *out = myResult.scanLine(myBand);
        for (size_t column = 0; column < myCounts.size(); ++column) {
            const quint64 n = quint64(myCounts[column]) * quint64(myRowsSummed);
            quint64 *sum = &mySums[column * channels];
            for (int c = 0; c < 3; ++c)
                out[column * channels + c] = uchar(sum[c] / (n * 255));
            out[column * channels + 3] = uchar(sum[3] / n);
            std::fill_n(sum, channels, 0);
        }
        // Bands that no row reached (every second row of an interlaced picture) take this one.
        for (int y = myRowsDone; y < myBand; ++y)
            std::copy_n(out, myResult.bytesPerLine(), myResult.scanLine(y));
        myRowsDone = myBand + 1;
        myRowsSummed = 0;
        myRowsSeen = 0;
    }

    QRect myRegion;
    QImage myResult;
    std::vector<Sample> mySamples;
    std::vector<quint64> mySums;
    std::vector<int> myCounts;
    int myRowStep = 1;
    int myBand = 0;
    int myRowsSeen = 0;
    int myRowsSummed = 0;
    int myRowsDone = 0;
};

struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};

struct Png
{
    png_structp read = nullptr;
    png_infop info = nullptr;
    ~Png() { png_destroy_read_struct(&read, &info, nullptr); }
};

void silentWarning(png_structp, png_const_charp) { }

// libpng reports a broken file by a long jump back here: nothing with a destructor lives
// in this frame, and the row buffer and the band belong to the caller.
bool readRows(png_structp png, png_infop info, std::vector<png_byte> &row, BandAverage &band)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!band.Within(QSize(int(png_get_image_width(png, info)), int(height))))
        return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            // The last of seven passes holds the odd rows whole.
            if (last && (passes == 1 || y % 2 == 1))
                band.AddRow(int(y), row.data());
        }
    }
    return true;
}

} // namespace

QImage PngReduction::Read(const QString &path, const QRect &region, QSize size)
{
    if (region.isEmpty() || size.isEmpty() || size.width() > region.width()
        || size.height() > region.height())
        return {};
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(QFile::encodeName(path), "rb"));
    if (!file)
        return {};
    Png png;
    png.read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    if (png.read)
        png.info = png_create_info_struct(png.read);
    BandAverage band(region, size);
    if (!png.info || band.IsNull())
        return {};
    png_init_io(png.read, file.get());
    std::vector<png_byte> row;
    if (!readRows(png.read, png.info, row, band))
        return {};
    return band.Finish();
}
