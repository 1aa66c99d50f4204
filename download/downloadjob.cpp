#include "download/downloadjob.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include "pictures/decodecontrol.h"
#include "pictures/picturejudge.h"
#include "pictures/picturesource.h"
#include "platform/downloadmachinery.h"
#include "platform/filegrowth.h"
#include "platform/httpanswerrules.h"
#include "platform/httpsocket.h"

namespace {

// A file is tested while it arrives once this much of it is there; a smaller one is tested
// when whole, which costs a thread no wait and the network thread no further wake-ups.
constexpr qint64 followedBytes = 256 * 1024;

} // namespace

DownloadJob::DownloadJob(DownloadMachinery &machinery, QString path, QSize previewBound)
    : myMachinery(machinery)
    , myPath(std::move(path))
    , myPreviewBound(previewBound)
    , myGrowth(std::make_shared<FileGrowth>())
{ }

DownloadJob::~DownloadJob() = default;

QFuture<DownloadJob::Outcome> DownloadJob::Start(HTTPSocket &socket, const QUrl &url, QFile &file,
    int timeoutSeconds, qint64 maxBytes, QSize previewBound)
{
    const std::shared_ptr<DownloadJob> job(
        new DownloadJob(DownloadMachinery::Current(), file.fileName(), previewBound));
    QFuture<Outcome> outcome = job->myPromise.future();
    job->myPromise.start();
    job->myFetch = socket.startGetIntoFile(url, file, timeoutSeconds, maxBytes, job->myGrowth);
    // Held here as well: once the job has started it may end, and let go of the growth, on
    // another thread while this call is still inside it.
    const std::shared_ptr<FileGrowth> growth = job->myGrowth;
    growth->WhenGrown(followedBytes, [job] { begin(job); });
    return outcome;
}

// On whichever thread the file grew: the network thread, or this one when it had already.
void DownloadJob::begin(const std::shared_ptr<DownloadJob> &job)
{
    if (job->myMachinery.Run(job->myMachinery.Following(), [job] { job->run(); }))
        return;
    // The program is ending: its transfers are ended too, so this is a failed fetch.
    HttpResult aborted;
    aborted.error = HttpError::Aborted;
    aborted.message = HttpAnswerRules::ClosedMessage();
    job->myPromise.addResult(Outcome { aborted, {} });
    job->myPromise.finish();
}

void DownloadJob::run()
{
    myPromise.addResult(outcome());
    myPromise.finish();
}

// Each decode has a control of its own, made on the thread that decodes as it starts.
DecodeControl DownloadJob::control() const
{
    return { PictureJudge::Current().Budget(), {}, myMachinery.Ending() };
}

DownloadJob::Outcome DownloadJob::outcome()
{
    std::optional<PictureTest::Result> test
        = PictureTest::ExamineArriving(PictureSource(myPath, myGrowth), myPreviewBound, control());
    // The growth ends just before the fetch completes.
    myFetch.waitForFinished();
    Outcome outcome { myFetch.result(), {} };
    if (outcome.fetch.ok()) {
        outcome.test
            = test ? std::move(*test) : PictureTest::Examine(myPath, myPreviewBound, control());
        if (outcome.test.verdict == PictureTest::Verdict::NoPicture)
            QFile::remove(myPath);
    } else if (outcome.fetch.error == HttpError::TooLarge) {
        // A body past the bound is junk that would fill the disk; what else arrived stays.
        QFile::remove(myPath);
    }
    return outcome;
}
