#include "pictures/pngreduction.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QFile>
#include <QtDebug>

#include <png.h>

#include "pictures/decodecontrol.h"
#include "pictures/picturerequest.h"
#include "pictures/rowreduction.h"

namespace {

struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};

// libpng's messages go to the log with the file they are about; an error then ends the read
// through the long jump that readRows set.
void logWarning(png_structp png, png_const_charp message)
{
    qInfo("%s: %s", static_cast<const char *>(png_get_error_ptr(png)), message);
}

[[noreturn]] void logError(png_structp png, png_const_charp message)
{
    logWarning(png, message);
    png_longjmp(png, 1);
}

enum class RowsRead { Whole, Stopped, Cancelled, Broken, OverBudget };

// One reduction: the file, libpng's state, what the budget gave and the rows.
struct Reduction
{
    Reduction(const QString &path, const PictureRequest &request, const DecodeControl &control)
        : name(QFile::encodeName(path))
        , file(std::fopen(name.constData(), "rb"))
        , request(request)
        , control(control)
    { }
    ~Reduction() { png_destroy_read_struct(&png, &info, nullptr); }

    const QByteArray name;
    std::unique_ptr<FILE, FileCloser> file;
    const PictureRequest &request;
    const DecodeControl &control;
    QRect region; // of the picture, once its size is known
    QSize size; // that the region is made at
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryBudget::Share share;
    std::optional<RowReduction> band;
    std::vector<png_byte> row;
    std::vector<png_byte> firstRow; // of an interlaced picture, gathered over the passes
};

// The reduction, the rows that libpng hands over and its own state.
qint64 reductionBytes(QSize size, size_t rowBytes)
{
    return RowReduction::Bytes(size) + 2 * qint64(rowBytes) + 64 * 1024;
}

// Before the rows: the region and its size follow from the picture's, the expansion to four bytes a
// pixel is set, and the budget gives what the reduction needs.
RowsRead prepare(Reduction &r, int &passes)
{
    png_read_info(r.png, r.info);
    const QSize picture(
        int(png_get_image_width(r.png, r.info)), int(png_get_image_height(r.png, r.info)));
    r.region = r.request.RegionOf(picture);
    r.size = r.request.SizeOf(picture);
    if (r.size.isEmpty())
        return RowsRead::Broken;
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const size_t rowBytes = png_get_rowbytes(r.png, r.info);
    const qint64 bytes = reductionBytes(r.size, rowBytes);
    if (bytes > r.control.BudgetBytes())
        return RowsRead::OverBudget;
    r.share = r.control.Take(bytes);
    if (!r.share)
        return RowsRead::Cancelled;
    r.band.emplace(r.region, r.size, QImage::Format_RGBA8888);
    r.row.resize(rowBytes);
    if (passes > 1)
        r.firstRow.resize(rowBytes);
    return r.band->IsNull() ? RowsRead::Broken : RowsRead::Whole;
}

// libpng reports a broken file by a long jump back here: nothing with a destructor lives
// in this frame; the rows and the band belong to the reduction.
RowsRead readRows(Reduction &r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return RowsRead::Broken;
    int passes = 1;
    const RowsRead prepared = prepare(r, passes);
    if (prepared != RowsRead::Whole)
        return prepared;
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        // The pixels of a row that this pass holds, in four channels each.
        const qint64 work = 4 * qint64(passes > 1 ? PNG_PASS_COLS(width, pass) : width);
        for (png_uint_32 y = 0; y < height; ++y) {
            if (r.control.Cancelled())
                return RowsRead::Cancelled;
            if (r.control.WorkDone())
                return RowsRead::Stopped;
            if (passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, pass))
                r.control.AddWork(work);
            // The first row gathers its pixels over all passes, for a picture that has no
            // other.
            png_read_row(r.png, passes > 1 && y == 0 ? r.firstRow.data() : r.row.data(), nullptr);
            // The last of seven passes holds the odd rows whole.
            if (last && (passes == 1 || y % 2 == 1))
                r.band->AddRow(int(y), r.row.data());
        }
    }
    if (passes > 1 && height == 1)
        r.band->AddRow(0, r.firstRow.data());
    return RowsRead::Whole;
}

} // namespace

DecodedPicture PngReduction::Read(
    const QString &path, const PictureRequest &request, const DecodeControl &control)
{
    Reduction r(path, request, control);
    if (!r.file)
        return {};
    r.png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, const_cast<char *>(r.name.constData()), logError, logWarning);
    if (r.png)
        r.info = png_create_info_struct(r.png);
    if (!r.info)
        return {};
    png_init_io(r.png, r.file.get());
    const RowsRead read = readRows(r);
    const QSize whole(
        int(png_get_image_width(r.png, r.info)), int(png_get_image_height(r.png, r.info)));
    const DecodedPicture described = DecodedPicture::Described(whole, "png");
    switch (read) {
    case RowsRead::Broken:
        return {};
    case RowsRead::Cancelled:
        return DecodedPicture::Cancelled();
    case RowsRead::OverBudget:
        return described;
    case RowsRead::Stopped:
    case RowsRead::Whole:
        break;
    }
    // Stopped before any row of the region was read: a sound picture that could not be
    // shown within its work.
    QImage reduced = r.band->Finish();
    if (reduced.isNull())
        return read == RowsRead::Stopped ? described : DecodedPicture {};
    return { DecodedPicture::Kind::Picture, std::move(reduced), whole, "png" };
}
