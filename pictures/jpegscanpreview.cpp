#include "pictures/jpegscanpreview.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "pictures/picturerequest.h"

namespace {

// Marker codes (T.81 Table B.1).
constexpr int startOfFrame = 0xC0;
constexpr int lastFrame = 0xCF;
constexpr int huffmanTablesMarker = 0xC4;
constexpr int reservedFrame = 0xC8;
constexpr int arithmeticConditioningMarker = 0xCC;
constexpr int firstRestart = 0xD0;
constexpr int lastRestart = 0xD7;
constexpr int startOfImage = 0xD8;
constexpr int startOfScan = 0xDA;
constexpr int quantisationTablesMarker = 0xDB;
constexpr int numberOfLines = 0xDC;
constexpr int restartIntervalMarker = 0xDD;
constexpr int app0 = 0xE0;
constexpr int app14 = 0xEE;
constexpr int lastApp = 0xEF;
constexpr int comment = 0xFE;
constexpr int temporary = 0x01;

// The JPEG library's limits.
constexpr int maxSide = 65500;
constexpr int maxComponents = 10;
constexpr int maxComponentsInScan = 4;
constexpr int maxBlocksInMcu = 10;
constexpr int tableSlots = 4;

int word(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
}

int divideUp(int dividend, int divisor)
{
    return (dividend + divisor - 1) / divisor;
}

// What the JPEG library accepts of a progressive scan's band and successive approximation
// (T.81 G.1.1.1.1): a DC band alone, an AC band of one component, a refinement by one bit.
bool progressionSound(int components, int ss, int se, int ah, int al)
{
    if (ss == 0 ? se != 0 : ss > se || se > 63 || components != 1)
        return false;
    return (ah == 0 || al == ah - 1) && al <= 13;
}

} // namespace

JpegScanPreview::JpegScanPreview(
    QIODevice &device, QSize bound, const JpegScanSource::ShouldStop &shouldStop)
    : mySource(device, shouldStop)
    , myBound(bound)
{ }

JpegScanPreview::Result JpegScanPreview::Read(
    QIODevice &device, QSize bound, const JpegScanSource::ShouldStop &shouldStop)
{
    JpegScanPreview preview(device, bound, shouldStop);
    return preview.run();
}

JpegScanPreview::Result JpegScanPreview::run()
{
    if (mySource.Byte() != 0xFF || mySource.Byte() != startOfImage)
        return {};
    for (;;) {
        const int marker = myPending != 0 ? std::exchange(myPending, 0) : mySource.NextMarker();
        switch (segment(marker)) {
        case Step::Next:
            break;
        case Step::End:
            return judge();
        case Step::Described:
            return { Verdict::Described, {}, mySize };
        case Step::Broken:
            // What follows a stop is no part of the file.
            return mySource.Stopped() ? judge() : Result {};
        }
    }
}

// The library refuses a JPEG that ends before its first scan, while one stopped there may be
// a picture.
JpegScanPreview::Result JpegScanPreview::judge() const
{
    if (myFrameMarker == 0 || (myScans == 0 && !mySource.Stopped()))
        return {};
    if (!previewable() || !myDcBegun)
        return { Verdict::Described, {}, mySize };
    return { Verdict::Picture, myGrid ? myGrid->Image(myColour) : QImage(), mySize };
}

JpegScanPreview::Step JpegScanPreview::segment(int marker)
{
    switch (marker) {
    case JpegScanSource::EndOfImage:
        return Step::End;
    case huffmanTablesMarker:
        return huffmanTables();
    case arithmeticConditioningMarker:
        return arithmeticConditioning();
    case startOfScan:
        return scan();
    case quantisationTablesMarker:
        return quantisationTables();
    case restartIntervalMarker:
        return restartInterval();
    case numberOfLines:
    case comment:
        return application(marker);
    case temporary:
        return Step::Next;
    case startOfImage: // a second one
    case reservedFrame:
        return Step::Broken;
    }
    if (marker >= startOfFrame && marker <= lastFrame)
        return frame(marker);
    if (marker >= app0 && marker <= lastApp)
        return application(marker);
    // A stray restart marker is passed; the library knows no other marker.
    return marker >= firstRestart && marker <= lastRestart ? Step::Next : Step::Broken;
}

// A segment's contents after its length. The library refuses a segment that it parses when its
// length is too short even for itself; one that it passes over it just passes.
JpegScanPreview::Step JpegScanPreview::read(QByteArray &bytes, bool checked)
{
    const int high = mySource.Byte();
    const int length = high << 8 | mySource.Byte();
    if (checked && length < 2)
        return Step::Broken;
    mySource.Read(bytes, std::max(0, length - 2));
    return Step::Next;
}

// Sequential and progressive Huffman frames are previewed; the other kinds (lossless,
// hierarchical, arithmetic) are only described.
JpegScanPreview::Step JpegScanPreview::frame(int marker)
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    if (myFrameMarker != 0 || bytes.size() < 6)
        return Step::Broken;
    const int precision = quint8(bytes[0]);
    const bool previewed = marker <= progressiveMarker;
    const bool precisionSound
        = previewed ? precision == 8 || precision == 12 : precision >= 2 && precision <= 16;
    mySize = QSize(word(bytes, 3), word(bytes, 1));
    if (!precisionSound || mySize.isEmpty() || mySize.width() > maxSide || mySize.height() > maxSide
        || !frameComponents(QByteArrayView(bytes).sliced(5)) || !samplingDivides())
        return Step::Broken;
    myFrameMarker = marker;
    myPrecision = precision;
    if (!previewed)
        return Step::Described;
    makeGrid();
    return Step::Next;
}

bool JpegScanPreview::frameComponents(QByteArrayView bytes)
{
    const int count = quint8(bytes[0]);
    if (count == 0 || count > maxComponents || bytes.size() != 1 + 3 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const int sampling = quint8(bytes[2 + 3 * i]);
        const Component component { quint8(bytes[1 + 3 * i]), sampling >> 4, sampling & 15,
            quint8(bytes[3 + 3 * i]), std::nullopt, false };
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
            return false;
        myComponents.push_back(component);
    }
    return true;
}

bool JpegScanPreview::samplingDivides() const
{
    const QSize most = maxSampling();
    return std::all_of(myComponents.begin(), myComponents.end(),
        [most](const Component &c) { return most.width() % c.h == 0 && most.height() % c.v == 0; });
}

QSize JpegScanPreview::maxSampling() const
{
    QSize most(1, 1);
    for (const Component &component : myComponents)
        most = most.expandedTo(QSize(component.h, component.v));
    return most;
}

// T.81 A.1.1: a component's samples cover the picture at its share of the largest sampling.
QSize JpegScanPreview::samplesOf(const Component &component) const
{
    const QSize most = maxSampling();
    return { divideUp(mySize.width() * component.h, most.width()),
        divideUp(mySize.height() * component.v, most.height()) };
}

void JpegScanPreview::makeGrid()
{
    const QSize preview = PictureRequest::FitWithin(mySize, myBound);
    if (!previewable() || preview.isEmpty())
        return;
    QList<QSize> samples;
    for (const Component &component : myComponents)
        samples.append(samplesOf(component));
    myGrid = std::make_unique<JpegDcGrid>(preview, samples, myPrecision);
}

JpegScanPreview::Step JpegScanPreview::huffmanTables()
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    QByteArrayView rest(bytes);
    while (rest.size() > 16) {
        const int index = quint8(rest[0]);
        std::array<quint8, 16> counts;
        std::copy_n(rest.begin() + 1, 16, counts.begin());
        const int total = std::accumulate(counts.begin(), counts.end(), 0);
        rest = rest.sliced(17);
        const bool ac = index & 0x10;
        const int slot = index & ~0x10;
        if (total > 256 || total > rest.size() || slot >= tableSlots)
            return Step::Broken;
        (ac ? myAcTables : myDcTables)[std::size_t(slot)].emplace(counts, rest.first(total), !ac);
        rest = rest.sliced(total);
    }
    return rest.isEmpty() ? Step::Next : Step::Broken;
}

// The library reads every table whole, as 64 steps of one or two bytes.
JpegScanPreview::Step JpegScanPreview::quantisationTables()
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const int slot = quint8(rest[0]) & 15;
        const bool wide = quint8(rest[0]) >> 4 != 0;
        const qsizetype size = 1 + (wide ? 128 : 64);
        if (slot >= tableSlots || rest.size() < size)
            return Step::Broken;
        myDcSteps[std::size_t(slot)] = wide ? word(rest, 1) : quint8(rest[1]);
        rest = rest.sliced(size);
    }
    return Step::Next;
}

JpegScanPreview::Step JpegScanPreview::restartInterval()
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    if (bytes.size() != 2)
        return Step::Broken;
    myRestartInterval = word(bytes, 0);
    return Step::Next;
}

// Arithmetic conditioning is not used here, but the library checks it in any JPEG.
JpegScanPreview::Step JpegScanPreview::arithmeticConditioning()
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    if (bytes.size() % 2 != 0)
        return Step::Broken;
    for (qsizetype at = 0; at < bytes.size(); at += 2) {
        const int index = quint8(bytes[at]);
        const int value = quint8(bytes[at + 1]);
        // A DC table's lower bound may not pass its upper one; an AC table's value goes unchecked.
        if (index >= 32 || (index < 16 && (value & 15) > value >> 4))
            return Step::Broken;
    }
    return Step::Next;
}

// Application segments before the first scan tell the colours: JFIF's or Adobe's.
JpegScanPreview::Step JpegScanPreview::application(int marker)
{
    QByteArray bytes;
    if (const Step step = read(bytes, false); step != Step::Next)
        return step;
    if (myScans > 0)
        return Step::Next;
    if (marker == app0 && bytes.size() >= 14 && bytes.startsWith(QByteArrayView("JFIF\0", 5)))
        mySawJfif = true;
    if (marker == app14 && bytes.size() >= 12 && bytes.startsWith("Adobe"))
        myAdobeTransform = quint8(bytes[11]);
    return Step::Next;
}

JpegScanPreview::Step JpegScanPreview::scan()
{
    QByteArray bytes;
    if (const Step step = read(bytes, true); step != Step::Next)
        return step;
    const int count = bytes.isEmpty() ? 0 : quint8(bytes[0]);
    if (myFrameMarker == 0 || count < 1 || count > maxComponentsInScan
        || bytes.size() != 2 * count + 4)
        return Step::Broken;
    const int ss = quint8(bytes[1 + 2 * count]);
    const int se = quint8(bytes[2 + 2 * count]);
    const int ah = quint8(bytes[3 + 2 * count]) >> 4;
    const int al = quint8(bytes[3 + 2 * count]) & 15;
    if (progressive() && !progressionSound(count, ss, se, ah, al))
        return Step::Broken;
    using Pass = JpegScanDecoder::Pass;
    JpegScanDecoder::Scan scan;
    // An AC band gives a preview nothing.
    scan.pass = !progressive() ? Pass::Sequential
        : ss != 0              ? Pass::Skip
        : ah == 0              ? Pass::DcFirst
                               : Pass::DcRefine;
    scan.shift = progressive() ? al : 0;
    if (!scanComponents(bytes, scan))
        return Step::Broken;
    if (myScans == MostScans)
        return Step::End;
    // A sequential JPEG whose first scan holds every component has no other scan.
    if (myScans++ == 0) {
        myMultiScan = count < int(myComponents.size()) || progressive();
        myColour = colour();
    } else if (!myMultiScan) {
        return Step::Broken;
    }
    takeDc(scan);
    const QSize most = maxSampling();
    scan.restartInterval = myRestartInterval;
    scan.mcusWide = divideUp(mySize.width(), 8 * most.width());
    scan.mcusHigh = divideUp(mySize.height(), 8 * most.height());
    myPending = JpegScanDecoder(mySource, myGrid.get(), scan).Run();
    return Step::Next;
}

// The library finds a scan's component at its place in the scan or after it, among the frame's
// first four, once in the scan, and takes its quantisation steps when it first appears.
bool JpegScanPreview::scanComponents(QByteArrayView bytes, JpegScanDecoder::Scan &scan)
{
    const int count = quint8(bytes[0]);
    const int searched = std::min(int(myComponents.size()), maxComponentsInScan);
    int blocksInMcu = 0;
    for (int i = 0; i < count; ++i) {
        int at = i;
        while (at < searched && myComponents[std::size_t(at)].id != quint8(bytes[1 + 2 * i]))
            ++at;
        const auto same = [at](const JpegScanDecoder::Component &c) { return c.plane == at; };
        if (at == searched || std::any_of(scan.components.begin(), scan.components.end(), same))
            return false;
        Component &framed = myComponents[std::size_t(at)];
        if (!framed.step && (framed.table >= tableSlots || !myDcSteps[std::size_t(framed.table)]))
            return false;
        if (!framed.step)
            framed.step = myDcSteps[std::size_t(framed.table)];
        const QSize samples = samplesOf(framed);
        JpegScanDecoder::Component component { at, framed.h, framed.v, divideUp(samples.width(), 8),
            divideUp(samples.height(), 8), nullptr, nullptr, *framed.step, false };
        if (!scanTables(quint8(bytes[2 + 2 * i]), scan.pass, component))
            return false;
        blocksInMcu += framed.h * framed.v;
        scan.components.push_back(component);
    }
    return count == 1 || blocksInMcu <= maxBlocksInMcu;
}

// The tables that the library builds for the scan: DC ones for DC values, AC ones for AC bands
// (passed over as yet only if they are AC bands).
bool JpegScanPreview::scanTables(
    int selectors, JpegScanDecoder::Pass pass, JpegScanDecoder::Component &component) const
{
    using Pass = JpegScanDecoder::Pass;
    if (pass == Pass::Sequential || pass == Pass::DcFirst) {
        component.dc = table(true, selectors >> 4);
        if (!component.dc)
            return false;
    }
    if (pass == Pass::Sequential || pass == Pass::Skip) {
        component.ac = table(false, selectors & 15);
        if (!component.ac)
            return false;
    }
    return true;
}

// The library takes the standard tables for a sequential JPEG that defines none, as motion
// JPEG frames do, but not for a progressive one.
const JpegHuffmanTable *JpegScanPreview::table(bool dc, int slot) const
{
    if (slot >= tableSlots)
        return nullptr;
    const std::optional<JpegHuffmanTable> &defined
        = (dc ? myDcTables : myAcTables)[std::size_t(slot)];
    const JpegHuffmanTable *found = defined ? &*defined
        : !progressive() && slot < 2        ? &JpegHuffmanTable::Standard(dc, slot)
                                            : nullptr;
    return found && found->IsSound() ? found : nullptr;
}

// A component's DC values come from its first pass (a second one is a broken progression,
// which the library only warns about) and the refinements after it.
void JpegScanPreview::takeDc(JpegScanDecoder::Scan &scan)
{
    using Pass = JpegScanDecoder::Pass;
    bool adds = false;
    for (JpegScanDecoder::Component &component : scan.components) {
        Component &framed = myComponents[std::size_t(component.plane)];
        if (scan.pass == Pass::DcRefine) {
            component.adds = framed.dcTaken;
        } else if (scan.pass != Pass::Skip) {
            component.adds = !framed.dcTaken;
            framed.dcTaken = true;
            myDcBegun = true;
        }
        component.adds = component.adds && myGrid;
        adds = adds || component.adds;
    }
    if (!adds)
        scan.pass = Pass::Skip;
}

// As the library tells the colours of three components.
JpegDcGrid::Colour JpegScanPreview::colour() const
{
    if (myComponents.size() != 3)
        return JpegDcGrid::Colour::Grey;
    if (mySawJfif)
        return JpegDcGrid::Colour::YCbCr;
    if (myAdobeTransform)
        return *myAdobeTransform == 0 ? JpegDcGrid::Colour::Rgb : JpegDcGrid::Colour::YCbCr;
    const bool named
        = myComponents[0].id == 'R' && myComponents[1].id == 'G' && myComponents[2].id == 'B';
    return named ? JpegDcGrid::Colour::Rgb : JpegDcGrid::Colour::YCbCr;
}
