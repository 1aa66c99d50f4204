#include "download/downloadjob.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QUrl>

#include "download/qvgorvinmanager.h"
#include "platform/filegrowth.h"
#include "platform/growingfile.h"
#include "platform/httpsocket.h"

namespace {

// The workers of four full windows; more wait for a free thread.
constexpr int mostTests = 4 * QVGorvinManager::MostWorkers;
// A file is tested while it arrives once this much of it is there; a smaller one is tested
// when whole, which costs a thread no wait and the network thread no further wake-ups.
constexpr qint64 followedBytes = 256 * 1024;

// Its work ends with the application object, as the decoding pool's does.
struct TestPool final : QThreadPool
{
    TestPool()
    {
        setMaxThreadCount(mostTests);
        qAddPostRoutine([] { pool().waitForDone(); });
    }

    static TestPool &pool()
    {
        static TestPool tests;
        return tests;
    }
};

} // namespace

DownloadJob::DownloadJob(QString path, QSize previewBound)
    : myPath(std::move(path))
    , myPreviewBound(previewBound)
    , myGrowth(std::make_shared<FileGrowth>())
{ }

QThreadPool *DownloadJob::pool()
{
    return &TestPool::pool();
}

QFuture<DownloadJob::Outcome> DownloadJob::Start(HTTPSocket &socket, const QUrl &url, QFile &file,
    int timeoutSeconds, qint64 maxBytes, QSize previewBound)
{
    auto *job = new DownloadJob(file.fileName(), previewBound);
    QFuture<Outcome> outcome = job->myPromise.future();
    job->myPromise.start();
    job->myFetch = socket.startGetIntoFile(url, file, timeoutSeconds, maxBytes, job->myGrowth);
    // Only now, since the job reads its fetch. The pool is made here, on the caller's thread,
    // rather than on the network thread that may start the job.
    QThreadPool *tests = pool();
    job->myGrowth->WhenGrown(followedBytes, [job, tests] { tests->start(job); });
    return outcome;
}

void DownloadJob::run()
{
    myPromise.addResult(outcome());
    myPromise.finish();
}

DownloadJob::Outcome DownloadJob::outcome()
{
    std::optional<PictureTest::Result> test;
    GrowingFile arriving(myPath, myGrowth);
    if (arriving.open(QIODevice::ReadOnly))
        test = PictureTest::ExamineArriving(arriving, myPreviewBound);
    arriving.close();
    // The growth ends just before the fetch completes.
    myFetch.waitForFinished();
    Outcome outcome { myFetch.result(), {} };
    if (outcome.fetch.ok()) {
        outcome.test = test ? std::move(*test) : PictureTest::Examine(myPath, myPreviewBound);
        if (outcome.test.verdict == PictureTest::Verdict::NoPicture)
            QFile::remove(myPath);
    } else if (outcome.fetch.error == HttpError::TooLarge) {
        // A body past the bound is junk that would fill the disk; what else arrived stays.
        QFile::remove(myPath);
    }
    return outcome;
}
