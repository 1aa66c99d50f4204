#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include <QImageReader>

#include <gtest/gtest.h>

#include "pictures/decodecontrol.h"
#include "pictures/picturedecoder.h"
#include "pictures/picturerequest.h"
#include "pictures/picturetest.h"
#include "tests/pictures/decoderchildren.h"
#include "tests/pictures/hostilefiles.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/qtprinters.h"

using namespace std::chrono_literals;
using namespace picturefiles;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// Each test has decoder processes of its own.
class DecoderProcessesTest : public PictureFolder
{
protected:
    // Starts decoding an MNG whose loops never end, on a thread of its own.
    std::future<DecodedPicture> startEndless(std::stop_token cancel = {})
    {
        const QString path = write("endless.mng", hostilefiles::endlessMng());
        return std::async(std::launch::async, [this, path, cancel] {
            return PictureDecoder::Fitted(path, { 640, 480 }, { budget, cancel, {} });
        });
    }

    // A small GIF, decoded at its own size.
    DecodedPicture squares(const DecodeControl &control)
    {
        return PictureDecoder::Fitted(
            write("squares.gif", gifOfSquares({ 40, 40 })), { 640, 480 }, control);
    }

    // A watchdog against a hang, not a measure of speed: a decode that never ended would
    // hold the test's frame, so the process ends instead.
    static DecodedPicture result(std::future<DecodedPicture> &decode)
    {
        if (decode.wait_for(60s) != std::future_status::ready) {
            std::fputs("watchdog: the decode did not end\n", stderr);
            std::abort();
        }
        return decode.get();
    }

    MemoryBudget budget { 512 * megabyte };
    decoderchildren::OwnJudge own;
};

// What Qt's reader makes of the file in this process, fitted within the bound.
QImage readHere(const QString &path, QSize bound)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize fitted = PictureRequest::FitWithin(reader.size(), bound);
    if (fitted != reader.size())
        reader.setScaledSize(fitted);
    return reader.read();
}

} // namespace

// The formats that Qt's readers decode come from the decoder processes as the readers make
// them in this process, at their own size and reduced: colour tables, alpha and all.
TEST_F(DecoderProcessesTest, EveryOtherFormatDecodesAsQtsReaderMakesIt)
{
    QImage photo(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 3 ? 255 : 128));
    QImage icon = photo.scaled(48, 48);
    const struct
    {
        const char *name;
        QByteArray content;
        QByteArray format;
    } cases[] = {
        { "squares.gif", gifOfSquares({ 300, 200 }), "gif" },
        { "palette.bmp", encoded(photo.convertToFormat(QImage::Format_Indexed8), "bmp"), "bmp" },
        { "photo.bmp", encoded(photo.convertToFormat(QImage::Format_RGB32), "bmp"), "bmp" },
        { "photo.tif", encoded(photo, "tiff"), "tiff" },
        { "photo.webp", encoded(photo, "webp", 90), "webp" },
        { "icon.ico", encoded(icon, "ico"), "ico" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.content);
        for (const QSize bound : { QSize(640, 480), QSize(75, 75) }) {
            const DecodedPicture decoded = PictureDecoder::Fitted(path, bound, { budget, {}, {} });
            ASSERT_EQ(decoded.kind, DecodedPicture::Kind::Picture);
            EXPECT_EQ(decoded.format, c.format);
            const QImage expected = readHere(path, bound);
            EXPECT_EQ(decoded.image.format(), expected.format());
            EXPECT_EQ(decoded.image, expected);
        }
        const QImage middle = PictureDecoder::Centre(path, { 40, 30 }, { budget, {}, {} }).image;
        ASSERT_EQ(middle.size(), QSize(40, 30));
        const QImage whole = readHere(path, { 640, 480 });
        EXPECT_EQ(middle,
            whole.copy(
                QRect(QPoint(whole.width() / 2 - 20, whole.height() / 2 - 15), middle.size())));
    }
    EXPECT_EQ(budget.InUse(), 0);
}

// JPEG and PNG are tested in this process: a run of them makes no decoder process.
TEST_F(DecoderProcessesTest, JpegAndPngMakeNoDecoderProcess)
{
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    for (const auto &[name, content] : { std::pair { "photo.jpg", encoded(photo, "jpeg") },
             std::pair { "photo.png", encoded(photo, "png") },
             std::pair { "huge.png", hugePng(Qt::red, 4000) } }) {
        SCOPED_TRACE(name);
        const QString path = write(name, content);
        EXPECT_EQ(PictureTest::Examine(path, { 640, 480 }, { budget, {}, {} }).verdict,
            PictureTest::Verdict::Picture);
    }
    EXPECT_TRUE(own.Decoders().empty());
}

// A decoder that loops without reading ends at its work bound, by the operating system: a
// picture whose size its reader could not tell is no picture. Its process is replaced, and
// the next decode is served.
TEST_F(DecoderProcessesTest, AReaderThatLoopsEndsAtItsWorkBoundAndIsReplaced)
{
    std::future<DecodedPicture> decode = startEndless();
    const pid_t looping = own.Looping();
    EXPECT_GT(looping, 0);
    EXPECT_EQ(result(decode).kind, DecodedPicture::Kind::NoPicture);
    EXPECT_EQ(own.Decoders().count(looping), 0);
    EXPECT_EQ(budget.InUse(), 0);
    const DecodedPicture next = squares({ budget, {}, {} });
    EXPECT_EQ(next.kind, DecodedPicture::Kind::Picture);
    EXPECT_EQ(next.image.size(), QSize(40, 40));
}

// A cancel, or the end of the program, ends the wait for a decoder at once: the decoder is
// killed and the decode judges nothing. The end lets the machinery's pools be waited for.
TEST_F(DecoderProcessesTest, ACancelOrTheEndKillsTheDecoderAtOnce)
{
    std::stop_source cancel;
    std::future<DecodedPicture> cancelled = startEndless(cancel.get_token());
    pid_t looping = own.Looping();
    ASSERT_GT(looping, 0);
    cancel.request_stop();
    EXPECT_EQ(result(cancelled).kind, DecodedPicture::Kind::Cancelled);
    EXPECT_EQ(own.Decoders().count(looping), 0);

    std::promise<DecodedPicture> ended;
    std::future<DecodedPicture> atTheEnd = ended.get_future();
    ASSERT_TRUE(own.machinery.Run(own.machinery.Decoding(), [&] {
        ended.set_value(PictureDecoder::Fitted(
            folder.filePath("endless.mng"), { 640, 480 }, DecodeControl::ForProgram()));
    }));
    looping = own.Looping();
    ASSERT_GT(looping, 0);
    own.machinery.Stop();
    EXPECT_EQ(result(atTheEnd).kind, DecodedPicture::Kind::Cancelled);
    EXPECT_TRUE(own.Decoders().empty());
    EXPECT_EQ(squares(DecodeControl::ForProgram()).kind, DecodedPicture::Kind::Cancelled);
    EXPECT_EQ(budget.InUse(), 0);
}

// A decoder that crashes on a file gives no picture; the program goes on, and the next
// decode is served by a new decoder.
TEST_F(DecoderProcessesTest, ADecoderThatCrashesGivesNoPictureAndTheNextDecodeWorks)
{
    std::future<DecodedPicture> decode = startEndless();
    const pid_t looping = own.Looping();
    ASSERT_GT(looping, 0);
    ::kill(looping, SIGSEGV);
    EXPECT_EQ(result(decode).kind, DecodedPicture::Kind::NoPicture);
    const DecodedPicture next = squares({ budget, {}, {} });
    EXPECT_EQ(next.kind, DecodedPicture::Kind::Picture);
    EXPECT_EQ(next.image.size(), QSize(40, 40));
    EXPECT_EQ(budget.InUse(), 0);
}
