#include "pictures/jpegscandecoder.h"

#include <algorithm>

#include "pictures/jpegdcgrid.h"
#include "pictures/jpeghuffmantable.h"
#include "pictures/jpegscansource.h"

namespace {

constexpr int firstRestart = 0xD0;
constexpr int lastRestart = 0xD7;
// The JPEG library takes a code below the first frame marker's for stray data, not a marker.
constexpr int firstMarkerKnown = 0xC0;
// MCUs between two questions to the caller whether to stop.
constexpr qint64 pollMcus = 4096;
constexpr qint64 samplesPerBlock = 64;

// A difference's bits as a number: the lower half of their range stands for the negative ones
// (T.81 F.2.2.1).
int extend(int value, int count)
{
    return value < 1 << (count - 1) ? value - (1 << count) + 1 : value;
}

} // namespace

JpegScanDecoder::JpegScanDecoder(JpegScanSource &source, JpegDcGrid *grid, const Scan &scan)
    : mySource(source)
    , myGrid(grid)
    , myScan(scan)
{ }

int JpegScanDecoder::Run()
{
    const Component &first = myScan.components.front();
    const qint64 mcus = myScan.components.size() == 1 ? qint64(first.blocksWide) * first.blocksHigh
                                                      : qint64(myScan.mcusWide) * myScan.mcusHigh;
    const qint64 interval = myScan.restartInterval > 0 ? myScan.restartInterval : mcus;
    myBlocksInMcu = 0;
    for (const Component &component : myScan.components)
        myBlocksInMcu += myScan.components.size() == 1 ? 1 : component.h * component.v;
    for (qint64 start = 0; start < mcus; start += interval) {
        if (start > 0 && !restart())
            break;
        if (myPending == 0)
            readInterval(start, std::min(mcus, start + interval));
    }
    mySource.PollStop(myMcusRead % pollMcus * myBlocksInMcu * samplesPerBlock);
    return myPending != 0 ? myPending : mySource.NextMarker();
}

// Finds where the next restart interval begins, as the JPEG library resynchronises: a marker it
// does not know is passed, and so is a restart marker one or two behind; one or two ahead
// stands for the intervals lost before it, one further off is dropped, and any other marker
// ends the scan's data. False when it does.
bool JpegScanDecoder::restart()
{
    myBits = 0;
    myBitCount = 0;
    myOutOfData = false;
    myPredictions = {};
    int marker = myPending != 0 ? myPending : mySource.NextMarker();
    myPending = 0;
    const int expected = firstRestart + myNextRestart;
    myNextRestart = (myNextRestart + 1) % 8;
    for (;;) {
        if (marker == expected)
            return true;
        if (marker < firstMarkerKnown) {
            marker = mySource.NextMarker();
            continue;
        }
        if (marker < firstRestart || marker > lastRestart) {
            myPending = marker;
            return false;
        }
        const int ahead = (marker - expected + 8) % 8;
        if (ahead <= 2)
            myPending = marker;
        if (ahead < 6)
            return true;
        marker = mySource.NextMarker();
    }
}

void JpegScanDecoder::readInterval(qint64 first, qint64 end)
{
    if (myScan.pass == Pass::Skip) {
        myPending = mySource.NextMarker();
        return;
    }
    // Blocks after the data's end are left out: the library leaves them zero, which is grey.
    for (qint64 mcu = first; mcu < end && !myOutOfData; ++mcu) {
        if (++myMcusRead % pollMcus == 0)
            mySource.PollStop(pollMcus * myBlocksInMcu * samplesPerBlock);
        readMcu(mcu);
    }
}

void JpegScanDecoder::readMcu(qint64 mcu)
{
    if (myScan.components.size() == 1) {
        const Component &only = myScan.components.front();
        readBlock(0, int(mcu % only.blocksWide), int(mcu / only.blocksWide));
        return;
    }
    const int x = int(mcu % myScan.mcusWide);
    const int y = int(mcu / myScan.mcusWide);
    for (std::size_t index = 0; index < myScan.components.size(); ++index) {
        const Component &component = myScan.components[index];
        for (int row = 0; row < component.v; ++row)
            for (int column = 0; column < component.h; ++column)
                readBlock(int(index), x * component.h + column, y * component.v + row);
    }
}

void JpegScanDecoder::readBlock(int index, int x, int y)
{
    const Component &component = myScan.components[std::size_t(index)];
    qint64 dc = 0;
    if (myScan.pass == Pass::DcRefine) {
        dc = bits(1);
    } else {
        const int count = decode(*component.dc);
        qint64 &prediction = myPredictions[std::size_t(index)];
        prediction += count > 0 ? extend(bits(count), count) : 0;
        dc = prediction;
        if (myScan.pass == Pass::Sequential)
            skipAc(*component.ac);
    }
    // Blocks that pad an MCU past the component's edge belong to no place of the picture.
    if (component.adds && x < component.blocksWide && y < component.blocksHigh) {
        // The library keeps coefficients in 16 bits.
        const qint16 coefficient = qint16(dc * (1 << myScan.shift));
        myGrid->Add(component.plane, x, y, coefficient * component.step);
    }
}

// T.81 F.2.2.2: runs of zeros and coefficients, to the end of the block or its 63rd.
void JpegScanDecoder::skipAc(const JpegHuffmanTable &table)
{
    for (int k = 1; k < 64; ++k) {
        const int symbol = decode(table);
        const int run = symbol >> 4;
        const int size = symbol & 15;
        if (size == 0 && run != 15)
            return;
        k += run;
        bits(size);
    }
}

int JpegScanDecoder::decode(const JpegHuffmanTable &table)
{
    const JpegHuffmanTable::Code code = table.Decode(peek16());
    drop(code.length);
    return code.symbol;
}

int JpegScanDecoder::bits(int count)
{
    if (count == 0)
        return 0;
    const int value = int(peek16() >> (16 - count));
    drop(count);
    return value;
}

quint32 JpegScanDecoder::peek16()
{
    if (myBitCount < 16)
        fillBits();
    return quint32(myBits >> 48);
}

// Bits taken past the data's end read as zeros, as in the library.
void JpegScanDecoder::drop(int count)
{
    if (count > myBitCount) {
        myOutOfData = true;
        myBits = 0;
        myBitCount = 0;
        return;
    }
    myBits <<= count;
    myBitCount -= count;
}

void JpegScanDecoder::fillBits()
{
    while (myBitCount <= 56 && myPending == 0) {
        const int byte = dataByte();
        if (byte < 0)
            return;
        myBits |= quint64(byte) << (56 - myBitCount);
        myBitCount += 8;
    }
}

// The next byte of data, or -1 at the marker that ends the data (T.81 F.1.2.3: a 0xFF byte of
// data is followed by a stuffed zero, and fill bytes may precede a marker).
int JpegScanDecoder::dataByte()
{
    int byte = mySource.Byte();
    if (byte != 0xFF)
        return byte;
    do
        byte = mySource.Byte();
    while (byte == 0xFF);
    if (byte == 0)
        return 0xFF;
    myPending = byte;
    return -1;
}
