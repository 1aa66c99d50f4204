/*
 * Tests a preview reader that makes a small picture, a size and a verdict out of a JPEG's scans,
 * with the JPEG library as the measure. The helpers make sound JPEGs from generated pictures, then
 * find segments by their markers and overwrite, insert or cut bytes at known offsets to damage
 * them. Each damaged file goes through the preview reader, and the result is compared with whether
 * the library stops on the same bytes or with the picture it decodes. The later tests count
 * instead what the reading costs in reported work, bytes taken and peak memory. Offsets hold for
 * the exact bytes they were taken from, so each edit starts again from an unchanged copy.
 */
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <initializer_list>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "pictures/jpegscanpreview.h"
#include "pictures/picturerequest.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/qtprinters.h"

using namespace picturefiles;
using Verdict = JpegScanPreview::Verdict;

namespace {

// How a JPEG of the test is written; what is not set is the library's default: sequential,
// YCbCr at 4:2:0, one scan, Huffman coding.
struct Encoding
{
    bool progressive = false;
    std::vector<jpeg_scan_info> scans {}; // a scan script of its own
    int restartInterval = 0; // in MCUs
    // Horizontal and vertical factor of each component, in component order; empty keeps the
    // library's own. There must not be more entries than the picture has components, as they are
    // written straight into the component array.
    std::vector<std::pair<int, int>> sampling {};
    bool rgb = false; // stored as RGB, which Adobe's marker tells
    bool arithmetic = false;
};

// Compresses at quality 90 through libraryJpeg, with the encoding applied in a callback. An 8-bit
// grey picture is stored with one component, any other is converted to three bytes a pixel first.
QByteArray compressed(const QImage &picture, const Encoding &encoding = {})
{
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    const QImage samples = grey ? picture : picture.convertToFormat(QImage::Format_RGB888);
    // The order matters: setting the colour space writes the sampling factors anew, so the test's
    // own factors come after it, and the ready-made progression is built from the components and
    // colour space as they then are.
    const auto configure = [&encoding](jpeg_compress_struct &info) {
        jpeg_set_quality(&info, 90, TRUE);
        if (encoding.rgb)
            jpeg_set_colorspace(&info, JCS_RGB);
        for (std::size_t i = 0; i < encoding.sampling.size(); ++i) {
            info.comp_info[i].h_samp_factor = encoding.sampling[i].first;
            info.comp_info[i].v_samp_factor = encoding.sampling[i].second;
        }
        if (encoding.progressive)
            jpeg_simple_progression(&info);
        // A script of the test's own comes last and so replaces the ready-made progression. The
        // library keeps only the pointer, which stays valid because the encoding outlives this
        // call.
        if (!encoding.scans.empty()) {
            info.scan_info = encoding.scans.data();
            info.num_scans = int(encoding.scans.size());
        }
        info.restart_interval = unsigned(encoding.restartInterval);
        info.arith_code = encoding.arithmetic;
    };
    // The library's row type is not const though it only reads the rows when compressing, hence
    // the cast.
    return libraryJpeg(picture.size(), grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB, configure,
        [&samples](int y) { return const_cast<JSAMPROW>(samples.constScanLine(y)); });
}

// Colours that change smoothly across the picture, in waves of blue, as in a photo seen small.
QImage scene(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Red follows u and green follows v, so a block put in the wrong place shows as a
            // wrong colour.
            const double u = double(x) / size.width();
            const double v = double(y) / size.height();
            // The wave lies between -1 and 1, so blue stays within 28 to 228 and needs no
            // clipping.
            const double wave = std::sin(3 * M_PI * u) * std::cos(2 * M_PI * v);
            line[x] = qRgb(int(255 * u), int(255 * v), 128 + int(100 * wave));
        }
    }
    return picture;
}

// Colours at random, which compress badly: a large file from a small picture.
QImage noise(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // A fixed seed gives the same pixels, and so the same file size, in each run.
    QRandomGenerator random(5);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xFF000000;
    }
    return picture;
}

// Reads the whole JPEG from the device, adding up the work the preview tells of.
JpegScanPreview::Result previewOf(QIODevice &device, QSize bound, qint64 *work = nullptr)
{
    // The callback both reports work and asks whether to stop; answering false each time lets the
    // reading run to its end. Without a counter the work is dropped.
    return JpegScanPreview::Read(device, bound, [work](qint64 samples) {
        if (work)
            *work += samples;
        return false;
    });
}

JpegScanPreview::Result previewOf(const QByteArray &jpeg, QSize bound = { 640, 480 })
{
    QBuffer device;
    device.setData(jpeg);
    device.open(QIODevice::ReadOnly);
    return previewOf(device, bound);
}

// The library's error manager with a place to jump back to. Being derived from it, it can be
// reached again from the error pointer that the library hands to its callbacks.
struct Refusal : jpeg_error_mgr
{
    std::jmp_buf jump;
};

// The library jumps back here when it refuses: nothing with a destructor lives in this frame.
bool decodeRefused(jpeg_decompress_struct &info, Refusal &refusal, const QByteArray &jpeg)
{
    // setjmp gives 0 when first called and 1 when the error callback jumps back, so an error in
    // any call below ends up here as a refusal.
    if (setjmp(refusal.jump))
        return true;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The row comes from the library's own pool, which is released when the caller destroys the
    // decoder, so a jump out of the loop leaks nothing.
    JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * JDIMENSION(info.output_components), 1);
    // Reading each row to the end matters, as some errors only show deep in the data.
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    return false;
}

// Whether the JPEG library stops with an error as it decodes the JPEG whole.
bool libraryRefuses(const QByteArray &jpeg)
{
    // Zeroed, so that destroying it is harmless even if the library refuses before it has set up
    // its memory.
    jpeg_decompress_struct info {};
    Refusal refusal {};
    info.err = jpeg_std_error(&refusal);
    // The library's default handler would end the process, and an error handler must not return.
    // The jump lands in decodeRefused, whose frame is still alive while the library runs.
    refusal.error_exit
        = [](j_common_ptr common) { std::longjmp(static_cast<Refusal *>(common->err)->jump, 1); };
    // Warnings are silenced and do not count as a refusal; only an error reaches the jump.
    refusal.output_message = [](j_common_ptr) {};
    const bool refused = decodeRefused(info, refusal, jpeg);
    jpeg_destroy_decompress(&info);
    return refused;
}

// Takes ints so that values above 0x7F can be written as they are, without a narrowing error in a
// braced list of char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

// Where the nth segment with the marker begins: entropy-coded data holds no such bytes.
qsizetype segmentAt(const QByteArray &jpeg, int marker, int nth = 0)
{
    // Starting at -1 makes the first search begin at offset 0. A marker that is not there gives
    // -1, which callers must not use as an offset.
    qsizetype at = -1;
    for (int i = 0; i <= nth; ++i)
        at = jpeg.indexOf(bytes({ 0xFF, marker }), at + 1);
    return at;
}

// The two bytes after the marker hold the length, high byte first, which counts itself but not the
// marker. With FF C4 00 1F the length is 31, so the segment ends 33 bytes after its start.
qsizetype segmentEnd(const QByteArray &jpeg, qsizetype at)
{
    return at + 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
}

// Where the nth restart marker in the data begins.
qsizetype restartAt(const QByteArray &jpeg, int nth)
{
    qsizetype at = -1;
    // Restart markers count from D0 to D7 and begin again, so they are sought one by one in that
    // order. The marker with nth 9 is the second D1 in the file.
    for (int i = 0; i <= nth; ++i)
        at = jpeg.indexOf(bytes({ 0xFF, 0xD0 + i % 8 }), at + 1);
    return at;
}

// Overwrites as many bytes as it is given, so the file keeps its length and the other offsets stay
// true. The array is taken by value, so the caller's copy does not change.
QByteArray patched(QByteArray jpeg, qsizetype at, const QByteArray &with)
{
    return jpeg.replace(at, with.size(), with);
}

// What follows the insertion moves back by its length, so offsets taken earlier still fit only
// what lies before it.
QByteArray inserted(QByteArray jpeg, qsizetype at, const QByteArray &what)
{
    return jpeg.insert(at, what);
}

QByteArray withoutSegments(QByteArray jpeg, int marker)
{
    // The search starts again from the front after each removal, since the removal has shifted all
    // that follows; it ends when none is left.
    for (qsizetype at = segmentAt(jpeg, marker); at >= 0; at = segmentAt(jpeg, marker))
        jpeg.remove(at, segmentEnd(jpeg, at) - at);
    return jpeg;
}

// Changes only the size in the frame header, not the data. Marker, length and precision take five
// bytes, then come height and width, high byte first: 65500 is written as FF DC.
QByteArray claiming(const QByteArray &jpeg, int frameMarker, QSize size)
{
    const qsizetype frame = segmentAt(jpeg, frameMarker);
    return patched(jpeg, frame + 5,
        bytes(
            { size.height() >> 8, size.height() & 0xFF, size.width() >> 8, size.width() & 0xFF }));
}

// The largest mean difference of a colour channel between two pictures of the same size.
double meanDifference(const QImage &one, const QImage &other)
{
    // One common format lets a grey picture be compared too, as three equal channels.
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    double sums[3] = {};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sums[0] += std::abs(qRed(p) - qRed(q));
            sums[1] += std::abs(qGreen(p) - qGreen(q));
            sums[2] += std::abs(qBlue(p) - qBlue(q));
        }
    // The worst channel counts, not the average of the three, so an error in blue alone is not
    // diluted by a good red and green. The sizes must be equal and not empty.
    return *std::max_element(sums, sums + 3) / (double(a.width()) * a.height());
}

// A device whose reads block until bytes come: a JPEG, then endless junk or the end.
class EndlessDevice final : public QIODevice
{
public:
    EndlessDevice(QByteArray head, bool endless)
        : myHead(std::move(head))
        , myEndless(endless)
    {
        // Without a buffer the device hands out just what the reader asks for, so the count of
        // bytes served is not raised by reading ahead.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // A sequential device has no known size and cannot seek, so the reader has to find the end of
    // the image from the bytes themselves.
    bool isSequential() const override { return true; }
    qint64 served() const { return myServed; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        // The endless kind fills each request in full. The other gives what is left of the head,
        // and 0 once that is used up.
        const qint64 count = myEndless ? most : std::min(most, myHead.size() - myServed);
        for (qint64 i = 0; i < count; ++i, ++myServed)
            data[i] = myServed < myHead.size() ? myHead[myServed] : char(myRandom.bounded(256));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray myHead;
    bool myEndless;
    // Counts the junk too, and serves as the index into the head while that lasts.
    qint64 myServed = 0;
    QRandomGenerator myRandom { 3 };
};

// The process's peak resident memory in kilobytes since the peak was last reset; -1 where
// Linux does not tell it.
qint64 peakKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   12345 kB": six characters of label are cut off, then the first
    // word of the rest is the number.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// Writing 5 to this file makes Linux set the peak back to the present use. False means that a
// later peak may date from before the test.
bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// The preview is made of the blocks' averages: it looks like the picture decoded whole and
// scaled down, whatever the coding, sampling, scans and restart intervals.
TEST(JpegScanPreview, ThePreviewLooksLikeThePictureDecodedWhole)
{
    // Neither side is a multiple of 8 or 16, so the last blocks are only partly picture: with MCUs
    // of 16 pixels, the 51st column holds just 3 pixels of the 803.
    const QImage photo = scene({ 803, 603 });
    // The fields are the number of components, their indices, the first and last coefficient, then
    // the high and low bit positions. Here the DC values are sent without their lowest al bits.
    const auto dcAlone = [](int component, int al) {
        return jpeg_scan_info { 1, { component }, 0, 0, 0, al };
    };
    const auto acAlone = [](int component) {
        return jpeg_scan_info { 1, { component }, 1, 63, 0, 0 };
    };
    // Each refinement adds one bit. Component 0 starts with 4 bits missing, so it needs the passes
    // 4, 3, 2 and 1 to be exact; component 2 starts with none missing and needs no pass.
    const auto refinement = [](int component, int ah) {
        return jpeg_scan_info { 1, { component }, 0, 0, ah, ah - 1 };
    };
    const auto sequential = [](int component) {
        return jpeg_scan_info { 1, { component }, 0, 63, 0, 0 };
    };
    const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    const QImage small = scene({ 400, 300 });
    const struct
    {
        const char *name;
        QImage picture;
        QByteArray jpeg;
        QSize bound;
        // Levels out of 255 allowed in the worst channel. It is wider for the picture that fits
        // its bound, as a block average stands for 8 by 8 pixels there and cannot show what
        // changes inside them.
        double tolerance;
    } cases[] = {
        { "sequential, 4:2:0", photo, compressed(photo), { 96, 96 }, 3 },
        { "progressive, 4:2:0", photo, compressed(photo, { .progressive = true }), { 160, 120 },
            3 },
        { "progressive, 4:4:4, restart intervals", photo,
            compressed(photo,
                { .progressive = true,
                    .restartInterval = 7,
                    .sampling = { { 1, 1 }, { 1, 1 }, { 1, 1 } } }),
            { 100, 100 }, 3 },
        { "sequential, 4:2:2, restart intervals", photo,
            compressed(
                photo, { .restartInterval = 5, .sampling = { { 2, 1 }, { 1, 1 }, { 1, 1 } } }),
            { 96, 96 }, 3 },
        { "unusual sampling", photo,
            compressed(photo, { .sampling = { { 2, 1 }, { 1, 2 }, { 1, 1 } } }), { 96, 96 }, 3 },
        { "DC scans of one component each, AC scans between", photo,
            compressed(photo,
                { .scans = { dcAlone(0, 4), acAlone(0), dcAlone(1, 2), acAlone(1), dcAlone(2, 0),
                      acAlone(2), refinement(0, 4), refinement(0, 3), refinement(0, 2),
                      refinement(0, 1), refinement(1, 2), refinement(1, 1) } }),
            { 96, 96 }, 3 },
        { "sequential scans of one component each", photo,
            compressed(photo, { .scans = { sequential(0), sequential(1), sequential(2) } }),
            { 96, 96 }, 3 },
        { "grey, progressive", grey, compressed(grey, { .progressive = true }), { 96, 96 }, 3 },
        { "stored as RGB", photo, compressed(photo, { .rgb = true }), { 96, 96 }, 3 },
        { "RGB told by the component names alone", photo,
            withoutSegments(compressed(photo, { .rgb = true }), 0xEE), { 96, 96 }, 3 },
        { "no Huffman tables, as in motion JPEG", photo, withoutSegments(compressed(photo), 0xC4),
            { 96, 96 }, 3 },
        { "smaller than the bound", small, compressed(small), { 640, 480 }, 5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JpegScanPreview::Result result = previewOf(c.jpeg, c.bound);
        ASSERT_EQ(result.verdict, Verdict::Picture);
        EXPECT_EQ(result.size, c.picture.size());
        const QSize fitted = PictureRequest::FitWithin(c.picture.size(), c.bound);
        // The comparison below walks both pictures by one size, so a wrong size must end the test
        // here.
        ASSERT_EQ(result.preview.size(), fitted);
        EXPECT_EQ(result.preview.format(),
            c.picture.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8
                                                            : QImage::Format_RGB32);
        // The reference takes its size from the fitted size, not from the preview, so it owes
        // nothing to the code under test.
        const QImage whole = QImage::fromData(c.jpeg, "JPG")
                                 .scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(meanDifference(result.preview, whole), c.tolerance);
    }
}

// The structure decides, as the JPEG library decides it: what it refuses with an error is
// broken, what it decodes (with warnings at most) is not, a cut short file too. Frames that
// only other decoders read are described, and twelve bits a sample are previewed.
TEST(JpegScanPreview, TheVerdictIsTheLibrarysOnTheStructure)
{
    // At 4:2:0 an MCU covers 16 by 16 pixels, so this picture is 4 by 3, or 12, MCUs.
    const QImage small = scene({ 64, 48 });
    const QByteArray sequential = compressed(small);
    const QByteArray progressive = compressed(small, { .progressive = true });
    const QByteArray restarts = compressed(small, { .restartInterval = 2 });
    // From the frame's start, the precision is at 4, the height at 5, the width at 7 and the first
    // component's sampling at 11. Sampling 0x43 gives that component 12 blocks, 14 with the other
    // two, over the 10 that an MCU may hold.
    const qsizetype frame = segmentAt(sequential, 0xC0);
    // From the table's start, the sixteen counts of codes by length begin at 5 and the symbols at
    // 21. Counts of 0, 4 and 2 cannot work: four codes of two bits use up all codes, leaving none
    // for the two of three bits.
    const qsizetype tables = segmentAt(sequential, 0xC4);
    // From the scan's start, pairs of component name and table numbers lie at 5, 7 and 9. With
    // three components the coefficient band follows at 11 and 12 and the bit positions at 13.
    const qsizetype scan = segmentAt(sequential, 0xDA);
    const qsizetype data = segmentEnd(sequential, scan);
    // Halfway between the start of the coded data and the two bytes of the end marker.
    const qsizetype middle = (data + sequential.size() - 2) / 2;
    const qsizetype firstScan = segmentAt(progressive, 0xDA);
    const qsizetype firstData = segmentEnd(progressive, firstScan);
    const qsizetype secondScan = segmentAt(progressive, 0xDA, 1);
    // Twelve MCUs at two to an interval make six intervals with five markers between them, so
    // number 4 is the last. Damage after it has no later restart marker at which decoding could
    // resume.
    const qsizetype lastRestart = restartAt(restarts, 4);
    // Changes the number of the third marker, D2: 1 gives D3, 4 gives D6 and -1 gives D1. Adding 8
    // keeps the remainder from going negative.
    const auto renumbered = [&restarts](int by) {
        const qsizetype at = restartAt(restarts, 2);
        return patched(restarts, at + 1, bytes({ 0xD0 + (2 + by + 8) % 8 }));
    };
    QRandomGenerator random(11);
    QByteArray junk(5000, Qt::Uninitialized);
    for (char &byte : junk)
        byte = char(random.bounded(256));
    const QSize own = small.size();
    // Each row changes one thing in a sound file, so a wrong verdict points at one rule. A broken
    // file is expected to tell no size, even where its frame header was sound.
    const struct
    {
        const char *name;
        QByteArray jpeg;
        Verdict verdict;
        QSize size;
        bool asTheLibrary; // else a deliberate difference
    } cases[] = {
        { "sequential", sequential, Verdict::Picture, own, true },
        { "progressive", progressive, Verdict::Picture, own, true },
        { "stray bytes between segments", inserted(sequential, 2, "abc"), Verdict::Picture, own,
            true },
        { "application segment of no length", inserted(sequential, 2, bytes({ 0xFF, 0xE5, 0, 0 })),
            Verdict::Picture, own, true },
        { "no Huffman tables in a sequential JPEG, as in motion JPEG",
            withoutSegments(sequential, 0xC4), Verdict::Picture, own, true },
        { "unknown marker in the data, restart intervals after it",
            inserted(restarts, restartAt(restarts, 1) + 3, bytes({ 0xFF, 0x05 })), Verdict::Picture,
            own, true },
        { "restart marker numbered one ahead", renumbered(1), Verdict::Picture, own, true },
        { "restart marker numbered four ahead", renumbered(4), Verdict::Picture, own, true },
        { "restart marker numbered one behind", renumbered(-1), Verdict::Picture, own, true },
        { "application segment in the data",
            inserted(sequential, middle, bytes({ 0xFF, 0xE1, 0, 2 })), Verdict::Picture, own,
            true },
        { "cut right after the first scan header", progressive.left(firstData), Verdict::Picture,
            own, true },
        { "cut in the middle of the first scan", progressive.left((firstData + secondScan) / 2),
            Verdict::Picture, own, true },
        { "cut after the first scan", progressive.left(secondScan), Verdict::Picture, own, true },
        { "cut inside a table after the first scan",
            progressive.left(segmentAt(progressive, 0xC4, 2) + 10), Verdict::Broken, {}, true },
        { "junk after the end of image", sequential + junk, Verdict::Picture, own, true },
        { "twelve bits a sample", patched(sequential, frame + 4, bytes({ 12 })), Verdict::Picture,
            own, false },
        { "four colour channels", cmykJpeg({ 40, 30 }, Qt::darkGreen), Verdict::Described,
            { 40, 30 }, true },
        { "arithmetic coding", compressed(small, { .arithmetic = true }), Verdict::Described, own,
            true },
        { "lossless frame", patched(sequential, frame + 1, bytes({ 0xC3 })), Verdict::Described,
            own, false },
        { "garbage after a sound header", garbledJpeg(), Verdict::Broken, {}, true },
        { "second start of image", inserted(sequential, 2, bytes({ 0xFF, 0xD8 })), Verdict::Broken,
            {}, true },
        { "second frame",
            inserted(
                sequential, scan, sequential.mid(frame, segmentEnd(sequential, frame) - frame)),
            Verdict::Broken, {}, true },
        { "reserved marker", inserted(sequential, 2, bytes({ 0xFF, 0x02, 0, 2 })), Verdict::Broken,
            {}, true },
        { "Huffman table segment too short", patched(sequential, tables + 2, bytes({ 0, 16 })),
            Verdict::Broken, {}, true },
        { "Huffman codes that do not fit their lengths",
            patched(sequential, tables + 5, bytes({ 0, 4, 2 })), Verdict::Broken, {}, true },
        { "DC difference of sixteen bits", patched(sequential, tables + 21, bytes({ 16 })),
            Verdict::Broken, {}, true },
        { "Huffman table that was never defined", patched(sequential, scan + 6, bytes({ 0x22 })),
            Verdict::Broken, {}, true },
        { "progressive without Huffman tables", withoutSegments(progressive, 0xC4), Verdict::Broken,
            {}, true },
        { "quantisation table in slot 4",
            patched(sequential, segmentAt(sequential, 0xDB) + 4, bytes({ 4 })), Verdict::Broken, {},
            true },
        { "arithmetic conditioning out of range",
            inserted(sequential, 2, bytes({ 0xFF, 0xCC, 0, 4, 0, 0x0F })), Verdict::Broken, {},
            true },
        { "scan before the frame", patched(sequential, frame + 1, bytes({ 0xE1 })), Verdict::Broken,
            {}, true },
        { "scan of a component the frame lacks", patched(sequential, scan + 5, bytes({ 9 })),
            Verdict::Broken, {}, true },
        { "scan components in reverse",
            patched(sequential, scan + 5,
                sequential.mid(scan + 9, 2) + sequential.mid(scan + 7, 2)
                    + sequential.mid(scan + 5, 2)),
            Verdict::Broken, {}, true },
        { "component twice in a scan", patched(sequential, scan + 5, sequential.mid(scan + 9, 2)),
            Verdict::Broken, {}, true },
        { "MCU of fourteen blocks", patched(sequential, frame + 11, bytes({ 0x43 })),
            Verdict::Broken, {}, true },
        { "DC band reaching into the AC coefficients",
            patched(progressive, firstScan + 12, bytes({ 5 })), Verdict::Broken, {}, true },
        { "refinement by two bits", patched(progressive, firstScan + 13, bytes({ 0x20 })),
            Verdict::Broken, {}, true },
        { "second scan after one of every component",
            inserted(sequential, sequential.size() - 2, sequential.mid(scan, data - scan) + "ab"),
            Verdict::Broken, {}, true },
        { "unknown marker in the data", inserted(sequential, middle, bytes({ 0xFF, 0x05 })),
            Verdict::Broken, {}, true },
        { "unknown marker in the last restart interval",
            inserted(restarts, lastRestart + 3, bytes({ 0xFF, 0x05 })), Verdict::Broken, {}, true },
        { "wider than the library allows", claiming(sequential, 0xC0, { 65501, 48 }),
            Verdict::Broken, {}, true },
        { "segment past the end before the first scan",
            inserted(sequential, 2, bytes({ 0xFF, 0xE1, 0xFF, 0xFF })), Verdict::Broken, {}, true },
        { "cut inside the first scan header", progressive.left(firstScan + 8), Verdict::Broken, {},
            true },
        { "PNG", encoded(small, "png"), Verdict::Broken, {}, true },
        { "nothing", QByteArray(), Verdict::Broken, {}, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JpegScanPreview::Result result = previewOf(c.jpeg);
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.size, c.size);
        // Only a picture comes with a preview; a described file gives its size alone.
        EXPECT_EQ(result.preview.isNull(), c.verdict != Verdict::Picture);
        // Where the two should agree, the library refuses just the broken files. In the rows that
        // differ on purpose it must still refuse, or the row would no longer show a difference.
        if (c.asTheLibrary)
            EXPECT_EQ(libraryRefuses(c.jpeg), c.verdict == Verdict::Broken);
        else
            EXPECT_TRUE(libraryRefuses(c.jpeg));
    }
}

// Blocks that the data never reach stay grey, as in the library's decode, and those before
// them are as in the whole file.
TEST(JpegScanPreview, WhatACutLeavesOutIsGrey)
{
    // Fitted to 32 by 32, each preview pixel stands for one block of 8 by 8 pixels.
    const QByteArray whole = compressed(scene({ 256, 256 }));
    const qsizetype data = segmentEnd(whole, segmentAt(whole, 0xDA));
    // Half of the coded data is kept, headers not counted, so the cut falls well inside the scan.
    const JpegScanPreview::Result cut
        = previewOf(whole.left((data + whole.size()) / 2), { 32, 32 });
    ASSERT_EQ(cut.verdict, Verdict::Picture);
    const QImage full = previewOf(whole, { 32, 32 }).preview;
    // Four preview rows are 32 lines of the picture, the first two rows of MCUs at 4:2:0, which
    // lie before the cut.
    EXPECT_EQ(cut.preview.copy(0, 0, 32, 4), full.copy(0, 0, 32, 4));
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(cut.preview.pixel(x, 31), qRgb(128, 128, 128)) << x;
}

// Restart markers lost, misnumbered or mixed with other markers are followed as the library
// follows them, so each row of blocks is where its decode puts it, or grey where it leaves
// the row out. Each interval here is one row of blocks.
TEST(JpegScanPreview, RestartsOutOfStepAreFollowedAsByTheLibrary)
{
    const QImage grey = scene({ 256, 256 }).convertToFormat(QImage::Format_Grayscale8);
    // Grey has one block to an MCU and 256 pixels are 32 blocks, so each interval is one row and
    // 31 markers part the 32 rows.
    const QByteArray rows = compressed(grey, { .restartInterval = 32 });
    // The marker with nth 9 is a D1 and stands between rows 9 and 10, counted from 0. One ahead
    // makes it D2, four ahead D5 and one behind D0.
    const auto renumbered = [&rows](int by) {
        return patched(rows, restartAt(rows, 9) + 1, bytes({ 0xD0 + (9 + by + 8) % 8 }));
    };
    // The lost case drops the marker together with the row after it, up to the next marker. The
    // last two cases put their bytes five before the marker, inside the data of row 9.
    const struct
    {
        const char *name;
        QByteArray jpeg;
    } cases[] = {
        { "one ahead", renumbered(1) },
        { "two ahead", renumbered(2) },
        { "four ahead", renumbered(4) },
        { "one behind", renumbered(-1) },
        { "lost", rows.left(restartAt(rows, 9)) + rows.mid(restartAt(rows, 10)) },
        { "unknown marker in an interval",
            inserted(rows, restartAt(rows, 9) - 5, bytes({ 0xFF, 0x05 })) },
        { "application segment in an interval",
            inserted(rows, restartAt(rows, 9) - 5, bytes({ 0xFF, 0xE1, 0, 2 })) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JpegScanPreview::Result result = previewOf(c.jpeg, { 32, 32 });
        ASSERT_EQ(result.verdict, Verdict::Picture);
        const QImage decoded = QImage::fromData(c.jpeg, "JPG")
                                   .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Rows are compared one at a time, since a single row in the wrong place would hardly move
        // the mean of the whole picture.
        for (int y = 0; y < 32; ++y)
            EXPECT_LE(
                meanDifference(result.preview.copy(0, y, 32, 1), decoded.copy(0, y, 32, 1)), 2)
                << "row " << y;
    }
}

// A frame that claims the largest size the library allows, over a few blocks of data, is
// previewed in memory for the preview and with the work of its data: nothing is kept or done
// for each block that the data do not hold.
TEST(JpegScanPreview, AClaimOfAHugeSizeCostsOnlyThePreview)
{
    // The claimed size means 8188 blocks each way, about 67 million for one component. At two
    // bytes each they would take some 128 MiB, twice what the test allows.
    const QByteArray huge
        = claiming(compressed(scene({ 64, 48 }), { .progressive = true }), 0xC2, { 65500, 65500 });
    // The peak is reset after the file is made and before the reading, so that compressing does
    // not count towards it.
    const bool measured = resetPeak();
    const qint64 before = peakKilobytes();
    QBuffer device;
    device.setData(huge);
    device.open(QIODevice::ReadOnly);
    qint64 work = 0;
    const JpegScanPreview::Result result = previewOf(device, { 640, 480 }, &work);
    // The blocks of a 64 by 48 picture in three colours, some of them in two passes.
    EXPECT_LT(work, 64 * 48 * 3 * 2);
    EXPECT_EQ(result.verdict, Verdict::Picture);
    EXPECT_EQ(result.size, QSize(65500, 65500));
    EXPECT_EQ(result.preview.size(), QSize(480, 480));
    // Only the memory check is left out where it cannot be measured; the checks above have run by
    // then.
    if (!measured || before < 0)
        GTEST_SKIP() << "Linux does not tell the peak memory here";
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

// Reading stops where the caller says, in the header, between scans and inside one, and the
// JPEG is judged by what was read: a sound frame is described, a begun scan previewed.
TEST(JpegScanPreview, AStopEndsTheReadingAndWhatWasReadIsJudged)
{
    // Noise makes the scans long enough that the second question comes while one is still being
    // read.
    const QImage photo = noise({ 1200, 900 });
    QByteArray commented = compressed(scene({ 64, 48 }));
    const QByteArray comment = bytes({ 0xFF, 0xFE, 0xFD, 0xE8 }) + QByteArray(65000, 'c');
    // Put before the scan header, the two comments part the frame from the scan, so a stop among
    // them finds a known size but no scan begun.
    commented.insert(segmentAt(commented, 0xDA), comment + comment);
    const qint64 piece = 64 * 1024;
    const struct
    {
        const char *name;
        QByteArray jpeg;
        int answersNo; // before the caller says to stop
        Verdict verdict;
        QSize size;
        // The furthest the device may have been read: nothing if the first answer is to stop, one
        // piece if the second is.
        qint64 mostRead;
    } cases[] = {
        { "at once", compressed(photo, { .progressive = true }), 0, Verdict::Broken, {}, 0 },
        { "in a long comment after the frame", commented, 1, Verdict::Described, { 64, 48 },
            piece },
        { "in the AC scans", compressed(photo, { .progressive = true }), 1, Verdict::Picture,
            photo.size(), piece },
        { "in a sequential scan", compressed(photo), 1, Verdict::Picture, photo.size(), piece },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A reader that ignored the stop would run far past one piece in a file this long, so the
        // check on the position means something.
        ASSERT_GT(c.jpeg.size(), 2 * piece);
        QBuffer device;
        device.setData(c.jpeg);
        device.open(QIODevice::ReadOnly);
        int asked = 0;
        // The count rises with each question: with 0 the first answer is already to stop, with 1
        // the first is to go on and the second to stop.
        const JpegScanPreview::Result result = JpegScanPreview::Read(
            device, { 160, 120 }, [&asked, &c](qint64) { return asked++ >= c.answersNo; });
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.size, c.size);
        EXPECT_LE(device.pos(), c.mostRead);
    }
}

// Neither thousands of scans over a huge claimed size nor endless bytes after the end of
// image keep the reading long: each scan costs what its data hold, and reading ends at the end
// of image.
TEST(JpegScanPreview, HostileFilesEndQuickly)
{
    const QByteArray progressive = compressed(scene({ 64, 48 }), { .progressive = true });
    // A whole scan header with no data after it: one component, DC alone, refining from bit 1 to
    // bit 0. Each copy adds just ten bytes to the file.
    const QByteArray refinement = bytes({ 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0, 0x10 });
    QByteArray scans = progressive;
    // Inserted before the two bytes of the end marker, so the scans still belong to the image.
    scans.insert(scans.size() - 2, refinement.repeated(5000));
    // The library must take the file at its small size, or a picture would be the wrong verdict to
    // expect below.
    ASSERT_FALSE(libraryRefuses(scans));
    const struct
    {
        const char *name;
        QByteArray jpeg;
        bool endless; // junk follows the end of image
    } cases[] = {
        { "five thousand scans over a huge size", claiming(scans, 0xC2, { 65500, 65500 }), false },
        { "endless junk after the end of image", progressive, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EndlessDevice device(c.jpeg, c.endless);
        qint64 work = 0;
        const JpegScanPreview::Result result = previewOf(device, { 160, 120 }, &work);
        // The same limit as for the small picture alone: neither the 5000 empty scans nor the
        // claimed size may add work for blocks that have no data.
        EXPECT_LT(work, 64 * 48 * 3 * 2);
        EXPECT_EQ(result.verdict, Verdict::Picture);
        // One piece of 64 KiB may be read beyond the JPEG, as a reader that takes whole pieces
        // cannot know beforehand where the image ends.
        EXPECT_LE(device.served(), c.jpeg.size() + 64 * 1024);
    }
}
