#include "pictures/rowreduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// More samples than this along a side of each result pixel add nothing that shows: the rest
// are skipped, which keeps a huge picture's reduction cheap.
constexpr int samplesPerPixel = 4;
// The weights of the taps of one result pixel along a side add up to this, so that a pixel's
// sums divide by a power of two: a division costs tens of multiplications.
constexpr quint32 unity = 1 << 16;
constexpr int unityBits = 32; // of a whole pixel, across and down
// A region of up to this many times the result's pixels is kept whole: a decoder reduced by an
// eighth gives at most twice the size each way, except at its smallest eighth.
constexpr qint64 mostWhole = 4;
constexpr uchar grey = 0x80;

QImage::Format resultFormat(QImage::Format rows)
{
    return rows == QImage::Format_RGBA8888 ? QImage::Format_RGBA8888_Premultiplied : rows;
}

// Makes the weights of each result pixel's taps add up to unity, the last tap taking what
// rounding leaves.
void normalise(std::vector<RowReduction::Tap> &taps, int count)
{
    std::vector<quint64> totals(size_t(count), 0);
    for (const RowReduction::Tap &tap : taps)
        totals[size_t(tap.target)] += tap.weight;
    std::vector<quint32> given(size_t(count), 0);
    std::vector<RowReduction::Tap *> last(size_t(count), nullptr);
    for (RowReduction::Tap &tap : taps) {
        tap.weight = quint32(tap.weight * quint64(unity) / totals[size_t(tap.target)]);
        given[size_t(tap.target)] += tap.weight;
        last[size_t(tap.target)] = &tap;
    }
    for (size_t target = 0; target < last.size(); ++target)
        if (last[target])
            last[target]->weight += unity - given[target];
}

// The taps that take a line of length pixels down to count pixels, in the order of their
// source pixels: each result pixel covers length / count of them, the ones at its ends in part.
std::vector<RowReduction::Tap> tapsOf(int length, int count)
{
    std::vector<RowReduction::Tap> taps;
    const int step = length / (count * samplesPerPixel);
    if (step > 1) {
        for (int source = 0; source < length; source += step)
            taps.push_back({ source, int(qint64(source) * count / length), 1 });
    } else {
        const double span = double(length) / count;
        for (int source = 0; source < length; ++source) {
            const int first = int(source / span);
            for (int target = first; target < count && target * span < source + 1; ++target) {
                const double covered = std::min(source + 1.0, (target + 1) * span)
                    - std::max(double(source), target * span);
                const auto weight = quint32(std::lround(covered * unity));
                if (weight > 0)
                    taps.push_back({ source, target, weight });
            }
        }
    }
    normalise(taps, count);
    return taps;
}

// The sums of a row of the picture for each result column, of each colour channel, from the
// taps of each column in turn (their result columns never go back). A see-through pixel counts
// by its alpha, which is summed too, and its colours by their amount times their alpha, so that
// what is invisible gives no colour; 255 by 255 by unity still fits 32 bits.
template <int channels, bool weighed>
void sumColumns(const std::vector<RowReduction::Tap> &taps, const std::vector<size_t> &starts,
    const uchar *row, quint32 *sums)
{
    constexpr int colours = channels == 1 ? 1 : 3;
    constexpr int stride = weighed ? colours + 1 : colours;
    for (size_t column = 0; column + 1 < starts.size(); ++column, sums += stride) {
        quint32 sum[stride] = {};
        for (size_t k = starts[column]; k < starts[column + 1]; ++k) {
            const uchar *pixel = row + size_t(taps[k].source) * channels;
            const quint32 weight = weighed ? taps[k].weight * pixel[3] : taps[k].weight;
            for (int c = 0; c < colours; ++c)
                sum[c] += weight * pixel[c];
            if (weighed)
                sum[colours] += weight;
        }
        std::copy_n(sum, stride, sums);
    }
}

// A result row from its sums. A row that every row of the picture it covers reached weighs a
// whole pixel, and its sums are its levels shifted; one that some of them missed (an interlaced
// picture's last pass, a decode cut short) is scaled by what reached it. Colours that alpha
// weighed are premultiplied once divided by 255 as well.
template <int channels, bool weighed>
void writeRow(const quint64 *sums, int width, quint64 rowWeight, uchar *out)
{
    constexpr int colours = channels == 1 ? 1 : 3;
    constexpr int stride = weighed ? colours + 1 : colours;
    const bool whole = rowWeight == unity && !weighed;
    const double scale = 1.0 / (double(unity) * double(rowWeight));
    for (int x = 0; x < width; ++x, sums += stride, out += channels) {
        for (int c = 0; c < colours; ++c)
            out[c] = whole ? uchar((sums[c] + (quint64(1) << (unityBits - 1))) >> unityBits)
                           : uchar(double(sums[c]) * (weighed ? scale / 255 : scale) + 0.5);
        if (channels == 4)
            out[3] = weighed ? uchar(double(sums[colours]) * scale + 0.5) : 0xFF;
    }
}

} // namespace

RowReduction::RowReduction(const QRect &region, QSize size, QImage::Format rows)
    : myRegion(region)
    , myChannels(rows == QImage::Format_Grayscale8 ? 1 : 4)
    , myWeighed(rows == QImage::Format_RGBA8888)
    , myWhole(qint64(region.width()) * region.height()
          <= mostWhole * qint64(size.width()) * size.height())
{
    if (myWhole) {
        myRegionPicture = QImage(region.size(), rows);
        myResult = QImage(size, resultFormat(rows)); // only its size and format until the end
        return;
    }
    myResult = QImage(size, resultFormat(rows));
    if (myResult.isNull())
        return;
    myColumns = tapsOf(region.width(), size.width());
    myColumnStarts.assign(size_t(size.width()) + 1, myColumns.size());
    for (size_t k = myColumns.size(); k-- > 0;)
        myColumnStarts[size_t(myColumns[k].target)] = k;
    myRows = tapsOf(region.height(), size.height());
    const size_t sums = size_t(size.width()) * size_t(stride());
    myRowSums.assign(sums, 0);
    for (std::vector<quint64> &target : mySums)
        target.assign(sums, 0);
}

qint64 RowReduction::Bytes(QSize size)
{
    // A region kept whole, the result and Qt's scaling of it, or else the result, three rows of
    // sums of four numbers a pixel, and the taps of a side of up to samplesPerPixel pixels each.
    return qint64(size.width()) * size.height() * 4 * (mostWhole + 2)
        + qint64(size.width()) * 3 * 4 * 8
        + qint64(size.width() + size.height()) * samplesPerPixel * 2 * qint64(sizeof(Tap));
}

void RowReduction::AddRow(int y, const uchar *row)
{
    if (IsNull() || y < myRegion.top() || y > myRegion.bottom())
        return;
    row += size_t(myRegion.left()) * size_t(myChannels);
    if (myWhole) {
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
    if (myChannels == 1)
        sumColumns<1, false>(myColumns, myColumnStarts, row, myRowSums.data());
    else if (myWeighed)
        sumColumns<4, true>(myColumns, myColumnStarts, row, myRowSums.data());
    else
        sumColumns<4, false>(myColumns, myColumnStarts, row, myRowSums.data());
    for (; myNextRow < myRows.size() && myRows[myNextRow].source == source; ++myNextRow) {
        const Tap &tap = myRows[myNextRow];
        const int slot = tap.target - myTarget;
        quint64 *sums = mySums[slot].data();
        const size_t count = mySums[slot].size();
        // The first row to reach a result row sets its sums.
        if (myRowWeights[slot] == 0)
            for (size_t i = 0; i < count; ++i)
                sums[i] = quint64(myRowSums[i]) * tap.weight;
        else
            for (size_t i = 0; i < count; ++i)
                sums[i] += quint64(myRowSums[i]) * tap.weight;
        myRowWeights[slot] += tap.weight;
    }
}

void RowReduction::copyRow(int y, const uchar *row)
{
    uchar *out = myRegionPicture.scanLine(y);
    std::memcpy(out, row, size_t(myRegion.width()) * size_t(myChannels));
    for (int gap = myRowsDone; gap < y; ++gap)
        std::memcpy(myRegionPicture.scanLine(gap), out, size_t(myRegionPicture.bytesPerLine()));
    myRowsDone = y + 1;
}

// The region kept whole, as Qt's readers scale a picture: smoothly, in premultiplied colour.
QImage RowReduction::scaledWhole()
{
    QImage whole = std::move(myRegionPicture).convertToFormat(myResult.format());
    if (whole.size() == myResult.size())
        return whole;
    return whole.scaled(myResult.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(myResult.format());
}

// Writes the sums of the target row into the result, and moves on to the next row.
void RowReduction::finishRow()
{
    if (myTarget < myResult.height() && myRowWeights[0] > 0) {
        const quint64 *sums = mySums[0].data();
        uchar *out = myResult.scanLine(myTarget);
        const int width = myResult.width();
        if (myChannels == 1)
            writeRow<1, false>(sums, width, myRowWeights[0], out);
        else if (myWeighed)
            writeRow<4, true>(sums, width, myRowWeights[0], out);
        else
            writeRow<4, false>(sums, width, myRowWeights[0], out);
        for (int gap = myRowsDone; gap < myTarget; ++gap)
            std::memcpy(myResult.scanLine(gap), myResult.constScanLine(myTarget),
                size_t(myResult.bytesPerLine()));
        myRowsDone = myTarget + 1;
    }
    // The next row's sums are set by the first row that reaches it.
    std::swap(mySums[0], mySums[1]);
    myRowWeights[0] = std::exchange(myRowWeights[1], 0);
    ++myTarget;
}

QImage RowReduction::Finish()
{
    QImage &made = myWhole ? myRegionPicture : myResult;
    if (!myWhole)
        while (myTarget < myResult.height())
            finishRow();
    if (myRowsDone == 0)
        return {};
    for (int y = myRowsDone; y < made.height(); ++y) {
        uchar *out = made.scanLine(y);
        std::memset(out, grey, size_t(made.bytesPerLine()));
        if (myChannels == 4)
            for (int x = 0; x < made.width(); ++x)
                out[x * 4 + 3] = 0xFF; // opaque, in either order of the channels
    }
    return myWhole ? scaledWhole() : std::move(myResult);
}
