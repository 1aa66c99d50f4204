/*
 * Turns summed block DC values into a small preview image. The constructor fixes, for each
 * component, which cell every block column and row falls in; Add uses those maps to accumulate,
 * and Image reads the sums without changing them. There each cell becomes an average level, which
 * is blended between cell centres for every preview pixel and then converted to colour. Image may
 * thus be called after only part of the blocks were added.
 */
#include "pictures/jpegdcgrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The cell that each block along one side of a component falls in: the one that holds the
// block's centre. A cell is never narrower than a block, so that each holds one or more.
std::vector<int> cellsOf(int samples, int cells)
{
    std::vector<int> cellOf(std::size_t((samples + 7) / 8));
    // With 20 samples and 2 cells the three blocks have centres 4, 12 and 20, which give 0, 1 and
    // 2; the bound brings the last, partly filled block back into cell 1.
    for (std::size_t block = 0; block < cellOf.size(); ++block)
        cellOf[block] = std::min(cells - 1, int((qint64(block) * 8 + 4) * cells / samples));
    return cellOf;
}

std::vector<int> countsOf(const std::vector<int> &cellOf, int cells)
{
    std::vector<int> counts(std::size_t(cells), 0);
    for (const int cell : cellOf)
        ++counts[std::size_t(cell)];
    return counts;
}

// Where each pixel of the preview falls between two cells along one side, taking the cells'
// centres: a plane with fewer cells than the preview has pixels is spread smoothly over them.
struct Axis
{
    Axis(int pixels, int cells)
    {
        for (int p = 0; p < pixels; ++p) {
            // For 4 pixels over 2 cells this gives 0, 0.25, 0.75 and 1: the clamp holds pixels
            // outside the outermost cell centres at the edge cell's level.
            const double at = std::clamp((p + 0.5) * cells / pixels - 0.5, 0.0, double(cells - 1));
            low.push_back(int(at));
            high.push_back(std::min(int(at) + 1, cells - 1));
            weight.push_back(float(at - int(at)));
        }
    }

    std::vector<int> low;
    std::vector<int> high;
    std::vector<float> weight;
};

struct Sampler
{
    float at(int x, int y) const
    {
        const auto row = [this, x](int r) {
            const float *cells = levels.data() + std::size_t(r) * width;
            return cells[across.low[x]]
                + (cells[across.high[x]] - cells[across.low[x]]) * across.weight[x];
        };
        // Blends across within the two nearest cell rows, then down between the two results.
        const float top = row(down.low[y]);
        return top + (row(down.high[y]) - top) * down.weight[y];
    }

    std::vector<float> levels;
    int width;
    Axis across;
    Axis down;
};

uchar level(float value)
{
    // Clamped before the cast, since interpolated colours can leave the byte range and would wrap:
    // 256 would turn to 0.
    return uchar(std::clamp(std::lround(value), 0L, 255L));
}

// JFIF's conversion, with the full range of eight bits.
QRgb rgbOf(float y, float cb, float cr)
{
    cb -= 128;
    cr -= 128;
    return qRgb(
        level(y + 1.402f * cr), level(y - 0.344136f * cb - 0.714136f * cr), level(y + 1.772f * cb));
}

} // namespace

JpegDcGrid::JpegDcGrid(QSize preview, const QList<QSize> &samples, int precision)
    : myPreview(preview)
    , myPrecision(precision)
{
    for (const QSize componentSamples : samples) {
        Plane plane;
        // Rounds down to whole blocks, so that 20 samples give at most 2 cells and no cell is left
        // without a block; a side under 8 samples still gets one.
        plane.size = QSize(componentSamples.width() / 8, componentSamples.height() / 8)
                         .expandedTo(QSize(1, 1))
                         .boundedTo(preview);
        plane.columns = cellsOf(componentSamples.width(), plane.size.width());
        plane.rows = cellsOf(componentSamples.height(), plane.size.height());
        plane.sums.assign(std::size_t(plane.size.width()) * plane.size.height(), 0);
        myPlanes.push_back(std::move(plane));
    }
}

std::vector<float> JpegDcGrid::levels(const Plane &plane) const
{
    const std::vector<int> across = countsOf(plane.columns, plane.size.width());
    const std::vector<int> down = countsOf(plane.rows, plane.size.height());
    // Needs a precision of at least 8, or the shift below is negative. At 12 bits the level shift
    // is 2048 and the scale 1/16.
    const double shift = 1 << (myPrecision - 1);
    const double toEightBits = 1.0 / (1 << (myPrecision - 8));
    std::vector<float> levels(plane.sums.size());
    for (int y = 0; y < plane.size.height(); ++y)
        for (int x = 0; x < plane.size.width(); ++x) {
            const std::size_t cell = std::size_t(y) * plane.size.width() + x;
            // Columns and rows are mapped independently, so a cell's block count is the product of
            // both. At 12 bits, a sum of 16384 over 2 blocks adds 1024 to 2048, which scales to
            // 192.
            const double blocks = double(across[std::size_t(x)]) * down[std::size_t(y)];
            levels[cell] = float((shift + plane.sums[cell] / (8 * blocks)) * toEightBits);
        }
    return levels;
}

QImage JpegDcGrid::Image(Colour colour) const
{
    if (myPreview.isEmpty())
        return {};
    std::vector<Sampler> planes;
    // Averages are worked out once per plane here, leaving only interpolation for the pixel loop.
    for (const Plane &plane : myPlanes)
        planes.push_back(
            { levels(plane), plane.size.width(), Axis(myPreview.width(), plane.size.width()),
                Axis(myPreview.height(), plane.size.height()) });
    QImage preview(
        myPreview, colour == Colour::Grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated.
    if (preview.isNull())
        return {};
    for (int y = 0; y < preview.height(); ++y) {
        uchar *line = preview.scanLine(y);
        for (int x = 0; x < preview.width(); ++x) {
            if (colour == Colour::Grey) {
                line[x] = level(planes[0].at(x, y));
                continue;
            }
            // Both colour forms read three planes, so the grid must have been made with at least
            // three components; grey reads only the first.
            const std::array<float, 3> v { planes[0].at(x, y), planes[1].at(x, y),
                planes[2].at(x, y) };
            reinterpret_cast<QRgb *>(line)[x] = colour == Colour::Rgb
                ? qRgb(level(v[0]), level(v[1]), level(v[2]))
                : rgbOf(v[0], v[1], v[2]);
        }
    }
    return preview;
}
