#include "pictures/pngreduction.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QFile>

#include <png.h>

#include "pictures/decodecontrol.h"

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

void silentWarning(png_structp, png_const_charp) { }

enum class RowsRead { Whole, Stopped, Cancelled, Broken, OverBudget };

// One reduction: the file, libpng's state, what the budget gave and the rows.
struct Reduction
{
    Reduction(const QString &path, const QRect &region, QSize size, const DecodeControl &control)
        : file(std::fopen(QFile::encodeName(path), "rb"))
        , region(region)
        , size(size)
        , control(control)
    { }
    ~Reduction() { png_destroy_read_struct(&png, &info, nullptr); }

    std::unique_ptr<FILE, FileCloser> file;
    const QRect region;
    const QSize size;
    const DecodeControl &control;
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryBudget::Share share;
    std::optional<BandAverage> band;
    std::vector<png_byte> row;
    std::vector<png_byte> firstRow; // of an interlaced picture, gathered over the passes
};

// The reduced picture and its sums, and the rows that libpng hands over.
qint64 reductionBytes(QSize size, size_t rowBytes)
{
    return qint64(size.width()) * size.height() * 4 + qint64(size.width()) * channels * 8
        + 2 * qint64(rowBytes) + 64 * 1024;
}

// Before the rows: the picture must hold the region, the expansion to four bytes a pixel is
// set, and the budget gives what the reduction needs.
RowsRead prepare(Reduction &r, int &passes)
{
    png_read_info(r.png, r.info);
    const QSize picture(
        int(png_get_image_width(r.png, r.info)), int(png_get_image_height(r.png, r.info)));
    if (!QRect(QPoint(), picture).contains(r.region))
        return RowsRead::Broken;
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const size_t rowBytes = png_get_rowbytes(r.png, r.info);
    const qint64 bytes = reductionBytes(r.size, rowBytes);
    if (bytes > r.control.BudgetBytes())
        return RowsRead::OverBudget;
    r.share = r.control.Take(bytes);
    if (!r.share)
        return RowsRead::Cancelled;
    r.band.emplace(r.region, r.size);
    r.row.resize(rowBytes);
    if (passes > 1)
        r.firstRow.resize(rowBytes);
    return r.band->IsNull() ? RowsRead::Broken : RowsRead::Whole;
}

// libpng reports a broken file by a long jump back here: nothing with a destructor lives
// in this frame; the rows and the band belong to the reduction.
RowsRead readRows(Reduction &r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return RowsRead::Broken;
    int passes = 1;
    const RowsRead prepared = prepare(r, passes);
    if (prepared != RowsRead::Whole)
        return prepared;
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            if (r.control.Cancelled())
                return RowsRead::Cancelled;
            if (r.control.WorkDone())
                return RowsRead::Stopped;
            // The first row gathers its pixels over all passes, for a picture that has no
            // other.
            png_read_row(r.png, passes > 1 && y == 0 ? r.firstRow.data() : r.row.data(), nullptr);
            // The last of seven passes holds the odd rows whole.
            if (last && (passes == 1 || y % 2 == 1))
                r.band->AddRow(int(y), r.row.data());
        }
    }
    if (passes > 1 && height == 1)
        r.band->AddRow(0, r.firstRow.data());
    return RowsRead::Whole;
}

} // namespace

DecodedPicture PngReduction::Read(
    const QString &path, const QRect &region, QSize size, const DecodeControl &control)
{
    if (region.isEmpty() || size.isEmpty() || size.width() > region.width()
        || size.height() > region.height())
        return {};
    Reduction r(path, region, size, control);
    if (!r.file)
        return {};
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    if (r.png)
        r.info = png_create_info_struct(r.png);
    if (!r.info)
        return {};
    png_init_io(r.png, r.file.get());
    const RowsRead read = readRows(r);
    const QSize whole(
        int(png_get_image_width(r.png, r.info)), int(png_get_image_height(r.png, r.info)));
    const DecodedPicture described = DecodedPicture::Described(whole, "png");
    switch (read) {
    case RowsRead::Broken:
        return {};
    case RowsRead::Cancelled:
        return DecodedPicture::Cancelled();
    case RowsRead::OverBudget:
        return described;
    case RowsRead::Stopped:
    case RowsRead::Whole:
        break;
    }
    // Stopped before any row of the region was read: a sound picture that could not be
    // shown within its work.
    QImage reduced = r.band->Finish();
    if (reduced.isNull())
        return read == RowsRead::Stopped ? described : DecodedPicture {};
    return { DecodedPicture::Kind::Picture, std::move(reduced), whole, "png" };
}
