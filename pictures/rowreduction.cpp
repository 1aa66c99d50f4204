#include "pictures/rowreduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// More samples than this along a side of each result pixel add nothing that shows: the rest
// are skipped, which keeps a huge picture's reduction cheap.
constexpr int samplesPerPixel = 4;
constexpr quint32 wholePixel = 256;
constexpr uchar grey = 0x80;

QImage::Format resultFormat(QImage::Format rows)
{
    return rows == QImage::Format_RGBA8888 ? QImage::Format_RGBA8888_Premultiplied : rows;
}

// The taps that take a line of length pixels down to count pixels, in the order of their
// source pixels: each result pixel covers length / count of them, the ones at its ends in part.
std::vector<RowReduction::Tap> tapsOf(int length, int count)
{
    std::vector<RowReduction::Tap> taps;
    const int step = length / (count * samplesPerPixel);
    if (step > 1) {
        for (int source = 0; source < length; source += step)
            taps.push_back({ source, int(qint64(source) * count / length), wholePixel });
        return taps;
    }
    const double span = double(length) / count;
    for (int source = 0; source < length; ++source) {
        const int first = int(source / span);
        for (int target = first; target < count && target * span < source + 1; ++target) {
            const double covered = std::min(source + 1.0, (target + 1) * span)
                - std::max(double(source), target * span);
            const auto weight = quint32(std::lround(covered * wholePixel));
            if (weight > 0)
                taps.push_back({ source, target, weight });
        }
    }
    return taps;
}

} // namespace

RowReduction::RowReduction(const QRect &region, QSize size, QImage::Format rows)
    : myRegion(region)
    , myResult(size, resultFormat(rows))
    , myChannels(rows == QImage::Format_Grayscale8 ? 1 : 4)
    , myWeighed(rows == QImage::Format_RGBA8888)
    , myCopied(region.size() == size)
{
    if (myResult.isNull() || myCopied)
        return;
    myColumns = tapsOf(region.width(), size.width());
    myRows = tapsOf(region.height(), size.height());
    for (std::vector<quint64> &sums : mySums)
        sums.assign(size_t(size.width()) * size_t(myChannels + 1), 0);
}

qint64 RowReduction::Bytes(QSize size)
{
    // The result, two rows of sums of five numbers a pixel, and the taps of a side of up to
    // samplesPerPixel pixels each.
    return qint64(size.width()) * size.height() * 4 + qint64(size.width()) * 2 * 5 * 8
        + qint64(size.width() + size.height()) * samplesPerPixel * 2 * qint64(sizeof(Tap));
}

void RowReduction::AddRow(int y, const uchar *row)
{
    if (myResult.isNull() || y < myRegion.top() || y > myRegion.bottom())
        return;
    if (myCopied) {
        copyRow(y - myRegion.top(), row);
        return;
    }
    const int source = y - myRegion.top();
    while (myNextRow < myRows.size() && myRows[myNextRow].source < source)
        ++myNextRow;
    if (myNextRow == myRows.size() || myRows[myNextRow].source != source)
        return;
    // A row of the picture goes into one result row, or two next to each other: the rows
    // before the first of them are whole.
    while (myTarget < myRows[myNextRow].target)
        finishRow();
    for (; myNextRow < myRows.size() && myRows[myNextRow].source == source; ++myNextRow)
        add(myRows[myNextRow], row);
}

void RowReduction::copyRow(int y, const uchar *row)
{
    uchar *out = myResult.scanLine(y);
    const size_t bytes = size_t(myRegion.width()) * size_t(myChannels);
    std::memcpy(out, row + size_t(myRegion.left()) * size_t(myChannels), bytes);
    if (myWeighed)
        for (size_t at = 0; at < bytes; at += 4)
            for (int c = 0; c < 3; ++c)
                out[at + c] = uchar(out[at + c] * out[at + 3] / 255);
    for (int gap = myRowsDone; gap < y; ++gap)
        std::memcpy(myResult.scanLine(gap), out, size_t(myResult.bytesPerLine()));
    myRowsDone = y + 1;
}

// Adds a row of the picture to the result row of the tap, this one or the next.
void RowReduction::add(const Tap &tap, const uchar *row)
{
    const int slot = tap.target - myTarget;
    std::vector<quint64> &sums = mySums[slot];
    myRowWeights[slot] += tap.weight;
    const int stride = myChannels + 1;
    for (const Tap &column : myColumns) {
        const uchar *pixel = row + size_t(myRegion.left() + column.source) * size_t(myChannels);
        quint64 *sum = &sums[size_t(column.target) * size_t(stride)];
        const quint64 weight = quint64(tap.weight) * column.weight;
        const quint64 alpha = myWeighed ? pixel[3] : 255;
        for (int c = 0; c < myChannels; ++c)
            sum[c] += weight * pixel[c] * (myWeighed && c < 3 ? alpha : 1);
        sum[myChannels] += weight;
    }
}

// Writes the sums of the target row into the result, and moves on to the next row.
void RowReduction::finishRow()
{
    if (myRowWeights[0] > 0) {
        uchar *out = myResult.scanLine(myTarget);
        const int stride = myChannels + 1;
        for (int x = 0; x < myResult.width(); ++x) {
            const quint64 *sum = &mySums[0][size_t(x) * size_t(stride)];
            const quint64 total = sum[myChannels];
            for (int c = 0; c < myChannels; ++c) {
                const quint64 divisor = myWeighed && c < 3 ? total * 255 : total;
                out[x * myChannels + c] = uchar((sum[c] + divisor / 2) / divisor);
            }
        }
        for (int gap = myRowsDone; gap < myTarget; ++gap)
            std::memcpy(myResult.scanLine(gap), out, size_t(myResult.bytesPerLine()));
        myRowsDone = myTarget + 1;
    }
    std::swap(mySums[0], mySums[1]);
    std::fill(mySums[1].begin(), mySums[1].end(), 0);
    myRowWeights[0] = std::exchange(myRowWeights[1], 0);
    ++myTarget;
}

QImage RowReduction::Finish()
{
    if (!myCopied)
        while (myTarget < myResult.height())
            finishRow();
    if (myRowsDone == 0)
        return {};
    for (int y = myRowsDone; y < myResult.height(); ++y) {
        uchar *out = myResult.scanLine(y);
        std::memset(out, grey, size_t(myResult.bytesPerLine()));
        if (myChannels == 4)
            for (int x = 0; x < myResult.width(); ++x)
                out[x * 4 + 3] = 0xFF; // opaque, in either order of the channels
    }
    return std::move(myResult);
}
