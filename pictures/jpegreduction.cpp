#include "pictures/jpegreduction.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without declaring it
#include <cstring>

#include <QByteArray>
#include <QIODevice>
#include <QtMath>

#include <jpeglib.h>

#include "pictures/decodecontrol.h"
#include "pictures/jpegscanpreview.h"
#include "pictures/picturedecoder.h"
#include "pictures/prefixeddevice.h"

namespace {

// Large enough that the library stays on its fast path, which it takes only while some 3 KB
// of compressed data are at hand, for nearly all of the file.
constexpr qint64 pieceBytes = 64 * 1024;
// What the library holds besides the picture and its coefficients: tables, and rows of
// samples for each channel.
constexpr qint64 libraryBytes = 1024 * 1024;
constexpr qint64 rowBytesPerSample = 64;

// Qt's 32-bit pixels, whose bytes run blue, green, red on a little-endian machine.
constexpr J_COLOR_SPACE rgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

const QByteArray jpegStart = QByteArrayLiteral("\xFF\xD8\xFF");

struct Source : jpeg_source_mgr
{
    QIODevice *device = nullptr;
    const DecodeControl *control = nullptr;
    QByteArray piece;
    // What the decode has read of the device so far, kept until it knows that the whole
    // decode fits the budget, so that the first scans can be read again otherwise.
    QByteArray taken;
    bool keeping = true;
    bool ended = false; // from now on the library is told that the data end here
};

struct Errors : jpeg_error_mgr
{
    std::jmp_buf jump;
    bool cancelled = false;
};

struct Progress : jpeg_progress_mgr
{
    Source *source = nullptr;
    const DecodeControl *control = nullptr;
};

// A picture cut short or with damaged blocks is decoded as far as it goes, as Qt does; only
// an error ends the decode.
void ignoreWarning(j_common_ptr) { }

void fail(j_common_ptr info)
{
    std::longjmp(static_cast<Errors *>(info->err)->jump, 1);
}

void cancel(j_common_ptr info)
{
    static_cast<Errors *>(info->err)->cancelled = true;
    fail(info);
}

void startSource(j_decompress_ptr) { }

void endSource(j_decompress_ptr) { }

boolean fillSource(j_decompress_ptr info)
{
    // At the end the library is given an end-of-image marker, so that a short file decodes
    // as far as it reaches.
    static const JOCTET end[] = { 0xFF, JPEG_EOI };
    auto *source = static_cast<Source *>(info->src);
    if (source->control->Cancelled())
        cancel(reinterpret_cast<j_common_ptr>(info));
    const qint64 got
        = source->ended ? 0 : source->device->read(source->piece.data(), source->piece.size());
    if (got > 0) {
        if (source->keeping)
            source->taken.append(source->piece.constData(), got);
        source->next_input_byte = reinterpret_cast<const JOCTET *>(source->piece.constData());
        source->bytes_in_buffer = size_t(got);
    } else {
        source->next_input_byte = end;
        source->bytes_in_buffer = sizeof end;
    }
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    jpeg_source_mgr *source = info->src;
    if (count <= 0)
        return;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillSource(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

// Between two rows of blocks: a stop ends the decode; scans past the most that any encoder
// writes, or work past its bound, end the data, so that what was decoded is shown.
void monitor(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    const auto *progress = static_cast<Progress *>(info->progress);
    if (progress->control->Cancelled())
        cancel(common);
    Source *source = progress->source;
    if (!source->ended
        && (info->input_scan_number > JpegReduction::MostScans || progress->control->WorkDone())) {
        source->ended = true;
        source->bytes_in_buffer = 0;
    }
}

enum class Decoded { Picture, Broken, Cancelled, FromFirstScans, LeftToQt };

struct Decode
{
    jpeg_decompress_struct info {};
    Errors errors {};
    Progress progress {};
    Source source;
    MemoryBudget::Share share;
    QImage picture;
    QSize fitted;
    qint64 previewBytes = 0; // of a preview from the first scans
};

// What the decode holds at its peak: the reduced picture, its fitted copy, the library's
// rows and, of a picture of several scans, every coefficient of the whole picture.
qint64 decodeBytes(j_decompress_ptr info, QSize fitted)
{
    qint64 bytes = qint64(info->output_width) * info->output_height * 4
        + qint64(fitted.width()) * fitted.height() * 4 + libraryBytes
        + qint64(info->output_width) * info->num_components * rowBytesPerSample;
    if (jpeg_has_multiple_scans(info)) {
        for (int c = 0; c < info->num_components; ++c) {
            const jpeg_component_info &component = info->comp_info[c];
            bytes += qint64(component.width_in_blocks) * component.height_in_blocks
                * qint64(sizeof(JBLOCK));
        }
    }
    return bytes;
}

// What a preview from the first scans holds: the preview, and for each channel sums and
// values on a grid no finer than the preview and no finer than the channel's blocks.
qint64 previewBytes(j_decompress_ptr info, QSize fitted)
{
    const qint64 pixels = qint64(fitted.width()) * fitted.height();
    const qint64 blocks = qint64(info->image_width / 8 + 1) * (info->image_height / 8 + 1);
    return pixels * 4 + std::min(pixels, blocks) * info->num_components * 16 + libraryBytes;
}

// Sets the reduction: the smallest eighth that covers the fitted size.
void reduce(j_decompress_ptr info, QSize fitted)
{
    const double factor = qMin(
        double(info->image_width) / fitted.width(), double(info->image_height) / fitted.height());
    info->scale_num = qBound(1, qCeil(8 / factor), 8);
    info->scale_denom = 8;
    info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : rgb32Order;
    jpeg_calc_output_dimensions(info);
}

// Rows that the decode did not reach, when its work ended it, stay grey.
void readRows(Decode &d)
{
    jpeg_decompress_struct &info = d.info;
    while (info.output_scanline < info.output_height) {
        if (d.progress.control->WorkDone()) {
            for (int y = int(info.output_scanline); y < d.picture.height(); ++y)
                std::memset(d.picture.scanLine(y), 0x80, size_t(d.picture.bytesPerLine()));
            return;
        }
        JSAMPROW row = d.picture.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
}

// The library reports broken data by a long jump back here: nothing with a destructor lives
// in this frame; the picture belongs to the caller, which also destroys the decompressor.
Decoded decode(Decode &d, QSize bound, const DecodeControl &control)
{
    jpeg_decompress_struct &info = d.info;
    if (setjmp(d.errors.jump))
        return d.errors.cancelled ? Decoded::Cancelled : Decoded::Broken;
    jpeg_create_decompress(&info);
    info.src = &d.source;
    info.progress = &d.progress;
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3)
        return Decoded::LeftToQt;
    d.fitted
        = PictureDecoder::FitWithin(QSize(int(info.image_width), int(info.image_height)), bound);
    if (d.fitted.isEmpty())
        return Decoded::Broken;
    reduce(&info, d.fitted);
    // Reduced by an eighth, a block is shown by its average alone, which the first scans
    // of a picture of several scans hold: the rest of its coefficients need not be kept.
    d.previewBytes = previewBytes(&info, d.fitted);
    if (jpeg_has_multiple_scans(&info) && info.scale_num == 1)
        return Decoded::FromFirstScans;
    const qint64 bytes = decodeBytes(&info, d.fitted);
    if (bytes > control.BudgetBytes())
        return Decoded::FromFirstScans;
    d.share = control.Take(bytes);
    if (!d.share)
        return Decoded::Cancelled;
    d.source.keeping = false;
    d.source.taken = QByteArray();
    d.picture = QImage(int(info.output_width), int(info.output_height),
        info.num_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (d.picture.isNull())
        return Decoded::Broken;
    jpeg_start_decompress(&info);
    readRows(d);
    return Decoded::Picture;
}

// The file read again from its start, for a preview from the DC values of its first scans;
// a preview that the budget cannot hold either leaves the picture described.
DecodedPicture fromFirstScans(
    QByteArray taken, QIODevice &rest, QSize bound, qint64 bytes, const DecodeControl &control)
{
    MemoryBudget::Share share;
    if (bytes > control.BudgetBytes())
        bound = {};
    else if (!(share = control.Take(bytes)))
        return DecodedPicture::Cancelled();
    PrefixedDevice file(std::move(taken), rest);
    JpegScanPreview::Result read
        = JpegScanPreview::Read(file, bound, [&control] { return control.ShouldStop(); });
    if (control.Cancelled())
        return DecodedPicture::Cancelled();
    if (read.verdict == JpegScanPreview::Verdict::Broken)
        return {};
    if (read.preview.isNull())
        return DecodedPicture::Described(read.size, "jpeg");
    return { DecodedPicture::Kind::Picture, std::move(read.preview), read.size, "jpeg" };
}

DecodedPicture pictureOf(Decode &d)
{
    const QSize size(int(d.info.image_width), int(d.info.image_height));
    QImage picture = d.picture.size() == d.fitted
        ? std::move(d.picture)
        : d.picture.scaled(d.fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { DecodedPicture::Kind::Picture, std::move(picture), size, "jpeg" };
}

} // namespace

std::optional<DecodedPicture> JpegReduction::Read(
    QIODevice &device, QSize bound, const DecodeControl &control)
{
    if (device.peek(jpegStart.size()) != jpegStart)
        return std::nullopt;
    Decode d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = fail;
    d.errors.output_message = ignoreWarning;
    d.progress.progress_monitor = monitor;
    d.progress.source = &d.source;
    d.progress.control = &control;
    d.source.next_input_byte = nullptr;
    d.source.bytes_in_buffer = 0;
    d.source.device = &device;
    d.source.control = &control;
    d.source.piece.resize(pieceBytes);
    d.source.init_source = startSource;
    d.source.fill_input_buffer = fillSource;
    d.source.skip_input_data = skipSource;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = endSource;
    const Decoded decoded = decode(d, bound, control);
    jpeg_destroy_decompress(&d.info);
    switch (decoded) {
    case Decoded::LeftToQt:
        return std::nullopt;
    case Decoded::Broken:
        return DecodedPicture {};
    case Decoded::Cancelled:
        return DecodedPicture::Cancelled();
    case Decoded::FromFirstScans:
        return fromFirstScans(std::move(d.source.taken), device, bound, d.previewBytes, control);
    case Decoded::Picture:
        break;
    }
    return pictureOf(d);
}
