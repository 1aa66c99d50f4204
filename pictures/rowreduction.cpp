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

// The sums of a row of the picture for each result column: of each colour channel, and of
// the weights, in that order. A see-through pixel counts by its alpha, and its colours by
// their amount times their alpha, so that what is invisible gives no colour.
template <int channels, bool weighed>
void sumColumns(const std::vector<RowReduction::Tap> &taps, const uchar *row, quint32 *sums)
{
    constexpr int colours = channels == 1 ? 1 : 3;
    for (const RowReduction::Tap &tap : taps) {
        const uchar *pixel = row + size_t(tap.source) * channels;
        quint32 *sum = sums + size_t(tap.target) * (colours + 1);
        const quint32 weight = weighed ? tap.weight * pixel[3] : tap.weight;
        for (int c = 0; c < colours; ++c)
            sum[c] += weight * pixel[c];
        sum[colours] += weight;
    }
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
    myColumnWeights.assign(size_t(size.width()), 0);
    for (const Tap &column : myColumns)
        myColumnWeights[size_t(column.target)] += column.weight;
    const size_t sums = size_t(size.width()) * size_t(colours() + 1);
    myRowSums.assign(sums, 0);
    for (std::vector<quint64> &target : mySums)
        target.assign(sums, 0);
}

qint64 RowReduction::Bytes(QSize size)
{
    // The result, three rows of sums of four numbers a pixel, and the taps of a side of up to
    // samplesPerPixel pixels each.
    return qint64(size.width()) * size.height() * 4 + qint64(size.width()) * 3 * 4 * 8
        + qint64(size.width() + size.height()) * samplesPerPixel * 2 * qint64(sizeof(Tap));
}

void RowReduction::AddRow(int y, const uchar *row)
{
    if (myResult.isNull() || y < myRegion.top() || y > myRegion.bottom())
        return;
    row += size_t(myRegion.left()) * size_t(myChannels);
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
    std::fill(myRowSums.begin(), myRowSums.end(), 0);
    if (myChannels == 1)
        sumColumns<1, false>(myColumns, row, myRowSums.data());
    else if (myWeighed)
        sumColumns<4, true>(myColumns, row, myRowSums.data());
    else
        sumColumns<4, false>(myColumns, row, myRowSums.data());
    for (; myNextRow < myRows.size() && myRows[myNextRow].source == source; ++myNextRow) {
        const Tap &tap = myRows[myNextRow];
        const int slot = tap.target - myTarget;
        std::vector<quint64> &sums = mySums[slot];
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += quint64(myRowSums[i]) * tap.weight;
        myRowWeights[slot] += tap.weight;
    }
}

void RowReduction::copyRow(int y, const uchar *row)
{
    uchar *out = myResult.scanLine(y);
    const size_t bytes = size_t(myRegion.width()) * size_t(myChannels);
    std::memcpy(out, row, bytes);
    if (myWeighed)
        for (size_t at = 0; at < bytes; at += 4)
            for (int c = 0; c < 3; ++c)
                out[at + c] = uchar(out[at + c] * out[at + 3] / 255);
    for (int gap = myRowsDone; gap < y; ++gap)
        std::memcpy(myResult.scanLine(gap), out, size_t(myResult.bytesPerLine()));
    myRowsDone = y + 1;
}

// Writes the sums of the target row into the result, and moves on to the next row. The sum of
// the weights of a pixel is its column's times its row's; of a see-through picture the sums
// hold the colours times their alpha, which is premultiplied colour once divided by it.
void RowReduction::finishRow()
{
    const int colours = this->colours();
    const quint64 *sums = mySums[0].data();
    if (myTarget < myResult.height() && myRowWeights[0] > 0) {
        uchar *out = myResult.scanLine(myTarget);
        for (int x = 0; x < myResult.width(); ++x, sums += colours + 1, out += myChannels) {
            const quint64 total = quint64(myColumnWeights[size_t(x)]) * myRowWeights[0];
            const quint64 divisor = myWeighed ? total * 255 : total;
            for (int c = 0; c < colours; ++c)
                out[c] = uchar((sums[c] + divisor / 2) / divisor);
            if (myChannels == 4)
                out[3] = myWeighed ? uchar((sums[colours] + total / 2) / total) : 0xFF;
        }
        for (int gap = myRowsDone; gap < myTarget; ++gap)
            std::memcpy(myResult.scanLine(gap), myResult.constScanLine(myTarget),
                size_t(myResult.bytesPerLine()));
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
