#include "download/downloadworker.h"

#include <exception>

#include <QFile>
#include <QFuture>
#include <QUrl>
#include <QtDebug>

#include <qcoro/qcorofuture.h>

#include "download/downloadfile.h"
#include "download/downloadsettings.h"
#include "download/qvgorvinmanager.h"
#include "foundation/programuseragent.h"
#include "platform/folderitem.h"
#include "platform/httpsocket.h"
#include "platform/typedlink.h"

namespace {

const QString fetching = QString();
const QString underTest = QStringLiteral("?");
const QString failed = QStringLiteral("-");
const QString kept = QStringLiteral("!");
const QString hang = QStringLiteral("Hang");
const QString ended = QStringLiteral("Idle...");
const QString none;

} // namespace

DownloadWorker::DownloadWorker(QVGorvinManager &manager)
    : myManager(manager)
{ }

DownloadWorker::~DownloadWorker() = default;

QCoro::Task<> DownloadWorker::Run()
{
    // A failure ends this worker alone: its cell keeps its last text, a file already made
    // stays, and the manager hears of the end through Finished like after any other run.
    try {
        co_await takeLinks();
    } catch (const std::exception &e) {
        qWarning("Download worker %d stopped: %s", myIndex, e.what());
    } catch (...) {
        qWarning("Download worker %d stopped", myIndex);
    }
}

QCoro::Task<> DownloadWorker::takeLinks()
{
    // Values go into named locals here: g++ 12 mishandles some temporaries in coroutines.
    theSocket = std::make_unique<HTTPSocket>();
    const QByteArray agent = ProgramUserAgent();
    theSocket->setRequestHeader("User-Agent", agent);
    co_await mySema.Signal();
    mySema.Release();
    // Taking a link and creating its file follow each other without an await, so two
    // workers never pick the same link or the same free name. At the end of the program the
    // worker takes no further link.
    myDownloadLocation = myManager.GetNextURL();
    while (!myDownloadLocation.isEmpty() && !Ending()) {
        const QString name = DownloadFile::LinkName(myDownloadLocation);
        const bool goOn = co_await fetchLink(name);
        if (!goOn)
            co_return;
        co_await yieldNow();
        myDownloadLocation = myManager.GetNextURL();
    }
    PropagateSetLocationInformation(ended, none);
}

QCoro::Task<bool> DownloadWorker::fetchLink(QString name)
{
    if (!myLocalLocation) {
        PropagateSetLocationInformation(hang, none);
        co_return false;
    }
    const QString localName = DownloadFile::LocalName(name);
    std::unique_ptr<QFile> file = DownloadFile::Create(myLocalLocation->Path(), localName);
    if (!file) {
        PropagateSetLocationInformation(failed, name);
        co_return true;
    }
    PropagateSetLocationInformation(fetching, name);
    const QUrl url = TypedLink::ToUrl(myDownloadLocation);
    const QString path = file->fileName();
    const QFuture<DownloadJob::Outcome> job = DownloadJob::Start(*theSocket, url, *file, myTimeout,
        DownloadSettings::MaxFileBytes(), myManager.PreviewBound());
    file.reset();
    const DownloadJob::Outcome outcome = co_await job;
    report(name, path, outcome);
    co_return true;
}

// The marks of the whole job come together, in the order of its steps.
void DownloadWorker::report(
    const QString &name, const QString &path, const DownloadJob::Outcome &outcome)
{
    if (!outcome.fetch.ok()) {
        // What arrived stays in the folder as the fetch left it, except a body past the
        // bound, which the job has removed. The log says why a fetch was cut off.
        if (outcome.fetch.error == HttpError::TooLarge)
            qWarning("%s: %s; the file is removed", qPrintable(myDownloadLocation),
                qPrintable(outcome.fetch.message));
        else if (outcome.fetch.error == HttpError::TimedOut)
            qWarning("%s: %s", qPrintable(myDownloadLocation), qPrintable(outcome.fetch.message));
        PropagateSetLocationInformation(failed, name);
        return;
    }
    PropagateSetLocationInformation(underTest, name);
    switch (outcome.test.verdict) {
    case PictureTest::Verdict::Unreadable:
        break;
    case PictureTest::Verdict::NoPicture:
        PropagateSetLocationInformation(failed, name);
        break;
    case PictureTest::Verdict::Picture:
        PropagateSetLocationInformation(kept, name);
        PropagatePreviewPicture(outcome.test, std::make_shared<FolderItem>(path));
        break;
    }
}

void DownloadWorker::PropagatePreviewPicture(
    const PictureTest::Result &picture, const std::shared_ptr<FolderItem> &file)
{
    myManager.PreviewPicture(picture, file);
}

void DownloadWorker::PropagateSetLocationInformation(const QString &mark, const QString &text)
{
    myManager.SetLocationInformation(myIndex, mark, text);
}
