#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>

#include "pictures/jpegdcgrid.h"
#include "pictures/jpeghuffmantable.h"
#include "pictures/jpegscandecoder.h"
#include "pictures/jpegscansource.h"

class QIODevice;

// Tells whether a JPEG is a picture by walking its markers as the JPEG library does, and
// previews it from the DC values of its first scans (a block's DC value is its average), in
// memory that follows the preview's size whatever size the file claims. The JPEG library
// holds every coefficient of a progressive JPEG while it decodes it, which for a large photo
// is more memory than a decode may take; this keeps such a picture and shows it.
class JpegScanPreview final
{
public:
    // More scans than any encoder writes: a JPEG is judged by those before them, as the JPEG
    // reduction judges it.
    static constexpr int MostScans = 100;

    enum class Verdict {
        Picture, // with a preview
        Described, // a sound frame and no preview: four channels, arithmetic or lossless coding
        Broken, // what the JPEG library refuses with an error
    };

    struct Result
    {
        Verdict verdict = Verdict::Broken;
        // Of a picture, fitted within the bound (never enlarged); Format_RGB32 or, for a grey
        // picture, Format_Grayscale8; null when the bound is empty.
        QImage preview;
        QSize size; // the picture's own, of a picture or a described one
    };

    // Reads the JPEG from the device's position on, in large pieces and never seeking, to its
    // end of image at the most. shouldStop is asked at each piece and every few thousand
    // blocks; once it says so, the JPEG is judged by what was read until then. A JPEG cut short
    // is judged as the library judges it: a picture once its first scan has begun, unless the
    // cut leaves a segment that the library refuses. Sequential and progressive Huffman JPEGs
    // of 8 or 12 bits, grey or in three colours, are previewed. Reading ends at the header of
    // the scan after MostScans; sampling factors that do not divide the largest ones make no
    // picture, as the library refuses them at the picture's own size.
    static Result Read(
        QIODevice &device, QSize bound, const JpegScanSource::ShouldStop &shouldStop);

private:
    enum class Step { Next, End, Described, Broken };

    struct Component
    {
        int id = 0;
        int h = 1;
        int v = 1;
        int table = 0; // of its quantisation steps
        std::optional<qint64> step; // of its DC values, taken as its first scan begins
        bool dcTaken = false; // its DC values have had their first pass
    };

    JpegScanPreview(QIODevice &device, QSize bound, const JpegScanSource::ShouldStop &shouldStop);
    Q_DISABLE_COPY_MOVE(JpegScanPreview)

    Result run();
    Result judge() const;
    Step segment(int marker);
    Step read(QByteArray &bytes, bool checked);
    Step frame(int marker);
    bool frameComponents(QByteArrayView bytes);
    bool samplingDivides() const;
    QSize maxSampling() const;
    QSize samplesOf(const Component &component) const;
    void makeGrid();
    Step huffmanTables();
    Step quantisationTables();
    Step restartInterval();
    Step arithmeticConditioning();
    Step application(int marker);
    Step scan();
    bool scanComponents(QByteArrayView bytes, JpegScanDecoder::Scan &scan);
    bool scanTables(
        int selectors, JpegScanDecoder::Pass pass, JpegScanDecoder::Component &component) const;
    void takeDc(JpegScanDecoder::Scan &scan);
    JpegDcGrid::Colour colour() const;
    const JpegHuffmanTable *table(bool dc, int slot) const;
    bool progressive() const { return myFrameMarker == progressiveMarker; }
    bool previewable() const { return myComponents.size() == 1 || myComponents.size() == 3; }

    static constexpr int progressiveMarker = 0xC2;

    JpegScanSource mySource;
    QSize myBound;
    int myPending = 0; // the marker that ended a scan
    int myFrameMarker = 0;
    QSize mySize;
    int myPrecision = 8;
    std::vector<Component> myComponents;
    std::unique_ptr<JpegDcGrid> myGrid;
    std::array<std::optional<JpegHuffmanTable>, 4> myDcTables;
    std::array<std::optional<JpegHuffmanTable>, 4> myAcTables;
    std::array<std::optional<qint64>, 4> myDcSteps;
    int myRestartInterval = 0;
    bool mySawJfif = false;
    std::optional<int> myAdobeTransform;
    int myScans = 0;
    bool myMultiScan = false;
    bool myDcBegun = false;
    JpegDcGrid::Colour myColour = JpegDcGrid::Colour::Grey;
};
