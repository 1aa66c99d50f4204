/*
 * Joins the shared memory budget, the caller's cancel and the program's end into one control for
 * each decode, then leaves the work to the decoder. Judges nest like a stack: each remembers the
 * one installed before it and puts that back when destroyed, so they must go in reverse order.
 */
#include "pictures/picturejudge.h"

#include <atomic>

#include <QBuffer>
#include <QtGlobal>

#include "pictures/decodecontrol.h"
#include "pictures/picturedecoder.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"
#include "platform/downloadmachinery.h"

namespace {

// Asked for from the pools' threads as well.
std::atomic<PictureJudge *> installed = nullptr;

constexpr int thumbnailQuality = 90;

} // namespace

// The callback runs at once, inside this constructor, if the end was already requested. It needs
// myDecoders, which is declared before myEnding and so is built earlier and destroyed later.
PictureJudge::PictureJudge(DownloadMachinery &machinery, qint64 budgetBytes)
    : myMachinery(machinery)
    , myBudget(budgetBytes)
    , myEnding(machinery.Ending(), [this] { myDecoders.End(); })
    , myPrevious(installed.load())
{
    installed = this;
}

PictureJudge::~PictureJudge()
{
    installed = myPrevious;
}

PictureJudge &PictureJudge::Current()
{
    PictureJudge *const current = installed.load();
    if (!current)
        qFatal("No picture judge is installed");
    return *current;
}

DecodedPicture PictureJudge::Judge(
    const PictureSource &source, const PictureRequest &request, std::stop_token cancel)
{
    const DecodeControl control(myBudget, std::move(cancel), myMachinery.Ending());
    return PictureDecoder::Decode(source, request, control);
}

QByteArray PictureJudge::EncodeThumbnail(const QImage &thumbnail)
{
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    if (!thumbnail.save(&jpeg, "JPEG", thumbnailQuality))
        return {};
    QByteArray bytes = std::move(jpeg.buffer());
    bytes.squeeze();
    return bytes;
}

QImage PictureJudge::DecodeThumbnail(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "JPEG");
}
