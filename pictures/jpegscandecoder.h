#pragma once

#include <array>
#include <vector>

#include <QtGlobal>

class JpegDcGrid;
class JpegHuffmanTable;
class JpegScanSource;

// Reads the entropy-coded data of one scan of a JPEG up to the marker that ends it, the way
// the JPEG library does: through restart markers, lost or misnumbered ones too, and past
// corrupt data, which leaves the rest of its restart interval grey. Of the data it decodes only
// what a preview takes, the DC values of a first DC pass or the bits of a DC refinement, with
// the AC codes of a sequential scan since only they lead to the next block; other scans are
// passed over from marker to marker.
class JpegScanDecoder final
{
public:
    enum class Pass { Sequential, DcFirst, DcRefine, Skip };

    struct Component
    {
        int plane = 0; // its place in the frame, and its plane of the grid
        int h = 1;
        int v = 1;
        int blocksWide = 0;
        int blocksHigh = 0;
        const JpegHuffmanTable *dc = nullptr;
        const JpegHuffmanTable *ac = nullptr;
        qint64 step = 1; // the quantisation step of its DC values
        bool adds = false; // whether its DC values go to the grid
    };

    struct Scan
    {
        std::vector<Component> components;
        Pass pass = Pass::Skip;
        int shift = 0; // the bit of the DC values that a progressive pass gives
        int restartInterval = 0; // MCUs between restart markers; 0 for none
        int mcusWide = 1; // of a scan of several components
        int mcusHigh = 1;
    };

    // grid may be null when no component adds to it.
    JpegScanDecoder(JpegScanSource &source, JpegDcGrid *grid, const Scan &scan);
    Q_DISABLE_COPY_MOVE(JpegScanDecoder)

    // Reads the scan and returns the code of the marker that ends it.
    int Run();

private:
    bool restart();
    void readInterval(qint64 first, qint64 end);
    void readMcu(qint64 mcu);
    void readBlock(int index, int x, int y);
    void skipAc(const JpegHuffmanTable &table);
    int decode(const JpegHuffmanTable &table);
    int bits(int count);
    quint32 peek16();
    void drop(int count);
    void fillBits();
    int dataByte();

    JpegScanSource &mySource;
    JpegDcGrid *myGrid;
    const Scan &myScan;
    std::array<qint64, 4> myPredictions {};
    qint64 myMcusRead = 0;
    int myBlocksInMcu = 1;
    int myPending = 0; // a marker met in the data and not yet dealt with
    int myNextRestart = 0;
    quint64 myBits = 0; // the next bits of data, the first one highest
    int myBitCount = 0;
    bool myOutOfData = false; // the interval's data ended before its blocks did
};
