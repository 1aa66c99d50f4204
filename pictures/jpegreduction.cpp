#include "pictures/jpegreduction.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without declaring it
#include <memory>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QtMath>

#include <jpeglib.h>
#include <jerror.h>

#include "pictures/decodecontrol.h"
#include "pictures/jpegscanpreview.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"
#include "pictures/rowreduction.h"

namespace {

// Large enough that the library stays on its fast path, which it takes only while some 3 KB
// of compressed data are at hand, for nearly all of the file.
constexpr qint64 pieceBytes = 64 * 1024;
// What the library holds besides the coefficients of a picture of several scans: tables, and
// rows of samples for each channel.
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
    bool ending = false; // a bound ends the data here: the library is told so at its next fill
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
    bool absorbing = false; // the library reads every scan before it gives rows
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
        = source->ending ? 0 : source->device->read(source->piece.data(), source->piece.size());
    if (got > 0) {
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

// Called for every row of blocks of every scan that the library reads ahead of the rows, and
// for every row it gives: a stop ends the decode; scans past the most that any encoder writes,
// or work past its bound, end the data, so that what was decoded is shown.
void monitor(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    const auto *progress = static_cast<Progress *>(info->progress);
    const DecodeControl &control = *progress->control;
    if (control.Cancelled())
        cancel(common);
    if (progress->absorbing)
        control.AddWork(
            qint64(info->comps_in_scan) * info->image_width * info->max_v_samp_factor * DCTSIZE);
    Source *source = progress->source;
    if (!source->ending
        && (info->input_scan_number > JpegScanPreview::MostScans || control.WorkDone())) {
        source->ending = true;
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
    QRect region; // of the library's rows
    QSize size; // that the region is made at
    std::optional<RowReduction> reduction;
    std::vector<JSAMPLE> row; // that the library writes each row into
    qint64 previewBytes = 0; // of a preview from the first scans
};

// What the decode holds at its peak: the reduction, the library's rows and, of a picture of
// several scans, every coefficient of the whole picture.
qint64 decodeBytes(j_decompress_ptr info, QSize size)
{
    qint64 bytes = RowReduction::Bytes(size) + libraryBytes
        + qint64(info->output_width) * (4 + info->num_components * rowBytesPerSample);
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

// The library decodes every channel at the largest sampling; a channel whose sampling does
// not divide it would need fractions of samples, which it refuses at the picture's own size.
bool samplingDivides(j_decompress_ptr info)
{
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info &component = info->comp_info[c];
        if (info->max_h_samp_factor % component.h_samp_factor != 0
            || info->max_v_samp_factor % component.v_samp_factor != 0)
            return false;
    }
    return true;
}

// Sets the reduction, the smallest eighth that covers the size the picture is made at, and
// where that puts the region among the library's rows.
void reduce(Decode &d, const PictureRequest &request)
{
    jpeg_decompress_struct &info = d.info;
    const QSize picture(int(info.image_width), int(info.image_height));
    if (!request.IsCentre()) {
        const double factor = qMin(
            double(info.image_width) / d.size.width(), double(info.image_height) / d.size.height());
        info.scale_num = qBound(1, qCeil(8 / factor), 8);
        info.scale_denom = 8;
    }
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : rgb32Order;
    jpeg_calc_output_dimensions(&info);
    d.region = request.IsCentre() ? request.RegionOf(picture)
                                  : QRect(0, 0, int(info.output_width), int(info.output_height));
}

// Whether the library has met a marker in the data of a scan of a JPEG of one scan: an end of
// image (the file's own, or the one given when the data end) or another marker before the
// last row, which ends the data. A restart marker does not.
bool dataEnded(j_decompress_ptr info)
{
    const int marker = info->unread_marker;
    return marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7)
        && !jpeg_has_multiple_scans(info);
}

// The rows, each added to the reduction as it comes, until the region's last one, the data's
// end or the work's. Rows after the data's end would only be grey: the library is left once it
// has given the rows of blocks it had decoded by then (it decodes one row of them ahead to
// smooth the colours). When the data ended at another marker than the end of image, the
// library judges the rest of the file from there, passing over the rows it would give, which
// costs little once the data have ended. It jumps out of here on broken data: nothing with a
// destructor lives in this frame.
void readRows(Decode &d)
{
    jpeg_decompress_struct &info = d.info;
    const qint64 work = qint64(info.image_width) * info.num_components
        * qMax<qint64>(1, info.image_height / info.output_height);
    const JDIMENSION blockRows = JDIMENSION(info.max_v_samp_factor * info.min_DCT_scaled_size);
    JSAMPROW rows[] = { d.row.data() };
    JDIMENSION last = JDIMENSION(d.region.bottom() + 1);
    bool ended = false;
    while (info.output_scanline < last && !d.progress.control->WorkDone()) {
        const int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        d.progress.control->AddWork(work);
        d.reduction->AddRow(y, d.row.data());
        if (!ended && dataEnded(&info)) {
            ended = true;
            const JDIMENSION decoded = (info.output_scanline / blockRows + 2) * blockRows;
            last = std::min(last, decoded);
        }
    }
    if (info.output_scanline < info.output_height && ended && info.unread_marker != JPEG_EOI)
        jpeg_skip_scanlines(&info, info.output_height - info.output_scanline);
    if (info.output_scanline == info.output_height)
        jpeg_finish_decompress(&info);
}

// The sizes that the frame tells, once the library has read it.
bool measure(Decode &d, const PictureRequest &request)
{
    const QSize picture(int(d.info.image_width), int(d.info.image_height));
    d.size = request.SizeOf(picture);
    d.previewBytes = previewBytes(&d.info, PictureRequest::FitWithin(picture, d.size));
    return !d.size.isEmpty();
}

// The library reports broken data by a long jump back here: nothing with a destructor lives
// in this frame; the reduction belongs to the caller, which also destroys the decompressor.
Decoded decode(Decode &d, const PictureRequest &request, const DecodeControl &control)
{
    jpeg_decompress_struct &info = d.info;
    if (setjmp(d.errors.jump)) {
        if (d.errors.cancelled)
            return Decoded::Cancelled;
        // Twelve bits a sample, which the library here is not built for, refused once the frame
        // has been read.
        const bool wide = d.errors.msg_code == JERR_BAD_PRECISION && measure(d, request);
        return wide ? Decoded::FromFirstScans : Decoded::Broken;
    }
    jpeg_create_decompress(&info);
    info.src = &d.source;
    info.progress = &d.progress;
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3)
        return Decoded::LeftToQt;
    if (!samplingDivides(&info) || !measure(d, request))
        return Decoded::Broken;
    reduce(d, request);
    // Reduced by an eighth, a block is shown by its average alone, which the first scans of a
    // picture of several scans hold: the rest of its coefficients need not be kept.
    if (jpeg_has_multiple_scans(&info) && info.scale_num == 1 && !request.IsCentre())
        return Decoded::FromFirstScans;
    const qint64 bytes = decodeBytes(&info, d.size);
    if (bytes > control.BudgetBytes())
        return Decoded::FromFirstScans;
    d.share = control.Take(bytes);
    if (!d.share)
        return Decoded::Cancelled;
    d.reduction.emplace(d.region, d.size,
        info.num_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (d.reduction->IsNull())
        return Decoded::Broken;
    d.progress.absorbing = jpeg_has_multiple_scans(&info);
    jpeg_start_decompress(&info);
    d.progress.absorbing = false;
    d.row.resize(size_t(info.output_width) * size_t(info.output_components));
    readRows(d);
    return Decoded::Picture;
}

// The file read again from its start, for a preview from the DC values of its first scans,
// which shows the whole picture; a preview that the budget cannot hold, and the middle of a
// picture at its own size, leave the picture described.
DecodedPicture fromFirstScans(const PictureSource &source, const PictureRequest &request,
    QSize fitted, qint64 bytes, const DecodeControl &control)
{
    MemoryBudget::Share share;
    if (request.IsCentre() || bytes > control.BudgetBytes())
        fitted = {};
    else if (!(share = control.Take(bytes)))
        return DecodedPicture::Cancelled();
    const std::unique_ptr<QIODevice> file = source.Open();
    if (!file)
        return DecodedPicture::Cancelled();
    JpegScanPreview::Result read = JpegScanPreview::Read(*file, fitted, [&control](qint64 work) {
        control.AddWork(work);
        return control.ShouldStop();
    });
    if (control.Cancelled())
        return DecodedPicture::Cancelled();
    if (read.verdict == JpegScanPreview::Verdict::Broken)
        return {};
    if (read.preview.isNull())
        return DecodedPicture::Described(read.size, "jpeg");
    return { DecodedPicture::Kind::Picture, std::move(read.preview), read.size, "jpeg" };
}

void prepare(Decode &d, QIODevice &device, const DecodeControl &control)
{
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
}

} // namespace

std::optional<DecodedPicture> JpegReduction::Read(
    const PictureSource &source, const PictureRequest &request, const DecodeControl &control)
{
    const std::unique_ptr<QIODevice> device = source.Open();
    if (!device || device->peek(jpegStart.size()) != jpegStart)
        return std::nullopt;
    Decode d;
    prepare(d, *device, control);
    const Decoded decoded = decode(d, request, control);
    const QSize picture(int(d.info.image_width), int(d.info.image_height));
    jpeg_destroy_decompress(&d.info);
    switch (decoded) {
    case Decoded::LeftToQt:
        return std::nullopt;
    case Decoded::Broken:
        return DecodedPicture {};
    case Decoded::Cancelled:
        return DecodedPicture::Cancelled();
    case Decoded::FromFirstScans:
        return fromFirstScans(
            source, request, PictureRequest::FitWithin(picture, d.size), d.previewBytes, control);
    case Decoded::Picture:
        break;
    }
    return DecodedPicture { DecodedPicture::Kind::Picture, d.reduction->Finish(), picture, "jpeg" };
}
