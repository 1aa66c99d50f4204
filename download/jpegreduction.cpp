#include "download/jpegreduction.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without declaring it

#include <QByteArray>
#include <QIODevice>
#include <QtMath>

#include <jpeglib.h>

#include "download/picturedecoder.h"

namespace {

// Large enough that the library stays on its fast path, which it takes only while some 3 KB
// of compressed data are at hand, for nearly all of the file.
constexpr qint64 pieceBytes = 64 * 1024;

// Qt's 32-bit pixels, whose bytes run blue, green, red on a little-endian machine.
constexpr J_COLOR_SPACE rgb32Order
    = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

const QByteArray jpegStart = QByteArrayLiteral("\xFF\xD8\xFF");

struct Source : jpeg_source_mgr
{
    QIODevice *device = nullptr;
    QByteArray piece;
};

struct Errors : jpeg_error_mgr
{
    std::jmp_buf jump;
};

// A picture cut short or with damaged blocks is decoded as far as it goes, as Qt does; only
// an error ends the decode.
void ignoreWarning(j_common_ptr) { }

void fail(j_common_ptr info)
{
    std::longjmp(static_cast<Errors *>(info->err)->jump, 1);
}

void startSource(j_decompress_ptr) { }

void endSource(j_decompress_ptr) { }

boolean fillSource(j_decompress_ptr info)
{
    // At the end the library is given an end-of-image marker, so that a short file decodes
    // as far as it reaches.
    static const JOCTET end[] = { 0xFF, JPEG_EOI };
    auto *source = static_cast<Source *>(info->src);
    const qint64 got = source->device->read(source->piece.data(), source->piece.size());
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

enum class Decoded { Picture, Broken, LeftToQt };

struct Decode
{
    jpeg_decompress_struct info {};
    Errors errors {};
    Source source;
    QImage picture;
    QSize fitted;
};

// The library reports broken data by a long jump back here: nothing with a destructor lives
// in this frame; the picture belongs to the caller, which also destroys the decompressor.
Decoded decode(Decode &d, QSize bound, qint64 maxBytes)
{
    jpeg_decompress_struct &info = d.info;
    if (setjmp(d.errors.jump))
        return Decoded::Broken;
    jpeg_create_decompress(&info);
    info.src = &d.source;
    // A progressive picture keeps all its coefficients while it is decoded.
    info.mem->max_memory_to_use = long(maxBytes);
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3)
        return Decoded::LeftToQt;
    d.fitted = PictureDecoder::FitWithin(
        QSize(int(info.image_width), int(info.image_height)), bound);
    if (d.fitted.isEmpty())
        return Decoded::Broken;
    const double factor = qMin(double(info.image_width) / d.fitted.width(),
        double(info.image_height) / d.fitted.height());
    info.scale_num = qBound(1, qCeil(8 / factor), 8);
    info.scale_denom = 8;
    const bool gray = info.num_components == 1;
    info.out_color_space = gray ? JCS_GRAYSCALE : rgb32Order;
    jpeg_calc_output_dimensions(&info);
    if (qint64(info.output_width) * info.output_height * 4 > maxBytes)
        return Decoded::Broken;
    d.picture = QImage(int(info.output_width), int(info.output_height),
        gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (d.picture.isNull())
        return Decoded::Broken;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = d.picture.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return Decoded::Picture;
}

} // namespace

std::optional<QImage> JpegReduction::Read(QIODevice &device, QSize bound, qint64 maxBytes)
{
    if (device.peek(jpegStart.size()) != jpegStart)
        return std::nullopt;
    Decode d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = fail;
    d.errors.output_message = ignoreWarning;
    d.source.next_input_byte = nullptr;
    d.source.bytes_in_buffer = 0;
    d.source.device = &device;
    d.source.piece.resize(pieceBytes);
    d.source.init_source = startSource;
    d.source.fill_input_buffer = fillSource;
    d.source.skip_input_data = skipSource;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = endSource;
    const Decoded decoded = decode(d, bound, maxBytes);
    jpeg_destroy_decompress(&d.info);
    switch (decoded) {
    case Decoded::LeftToQt:
        return std::nullopt;
    case Decoded::Broken:
        return QImage();
    case Decoded::Picture:
        break;
    }
    if (d.picture.size() == d.fitted)
        return d.picture;
    return d.picture.scaled(d.fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
