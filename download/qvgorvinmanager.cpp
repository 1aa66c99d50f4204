/*
 * Runs a set of download workers over one shared store of waiting links and reports their progress
 * to a window. New links go into the store first, then the idle workers are started; GetNextURL
 * hands the links out one by one. A worker that finishes has its active flag cleared and the
 * status refreshed, and the window is told once none is active. The workers and their flags sit in
 * two vectors that must stay matched by index. When the window is gone and no worker runs, the
 * manager deletes itself.
 */
#include "download/qvgorvinmanager.h"

#include <algorithm>
#include <exception>

#include "download/gorvinwindowinterface.h"
#include "download/linkpatternexpansion.h"
#include "foundation/activitygrid.h"
#include "foundation/appservices.h"
#include "foundation/linksharing.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "platform/folderitem.h"
#include "platform/prompts.h"
#include "platform/value.h"

namespace {

constexpr int activityColumns = 5;

} // namespace

QVGorvinManager::QVGorvinManager() = default;

QVGorvinManager::~QVGorvinManager() = default;

void QVGorvinManager::Constructor(GorvinWindowInterface *window)
{
    // The window must also be a QObject, as its destroyed signal is needed here; window() casts
    // back to the interface.
    myWindow = dynamic_cast<QObject *>(window);
    Q_ASSERT(myWindow);
    connect(myWindow, &QObject::destroyed, this, &QVGorvinManager::windowGone);
}

int QVGorvinManager::NumberOfWorkers(const Value &preference)
{
    if (!preference.IsNumeric())
        return QVAppPreferences::DefaultNumberOfWorkers;
    // The range is checked on the double, before the conversion: 0, 0.5 or NaN gives the default
    // instead of being clamped to the nearest allowed count.
    const double count = preference.DoubleValue();
    return count >= 1 && count <= MostWorkers ? preference.IntegerValue()
                                              : QVAppPreferences::DefaultNumberOfWorkers;
}

void QVGorvinManager::Initialize()
{
    const QVAppPreferences *preferences = QVGlobals::GetPreferences();
    Initialize(NumberOfWorkers(
        preferences ? preferences->NumberOfWorkers() : QVAppPreferences::DefaultNumberOfWorkers));
}

void QVGorvinManager::Initialize(int numberOfWorkers)
{
    for (int i = 0; i < numberOfWorkers; ++i) {
        auto worker = std::make_unique<DownloadWorker>(*this);
        worker->SetIndex(i);
        // Folder and timeout may be set before or after this: a new worker takes the values held
        // now, and the setters pass later ones on to the workers that exist.
        worker->SetLocalLocation(myLocalDirectory);
        worker->SetTimeout(myTimeout);
        DownloadWorker *const ended = worker.get();
        // The raw pointer stays valid as the worker's identity, because moving the unique_ptr into
        // the vector does not move the worker.
        connect(ended, &CoThread::Finished, this, [this, ended] { SetThreadFinished(ended); });
        myWorkerThreads.push_back(std::move(worker));
        myWorkerActive.push_back(false);
    }
    myAboutToCancel = false;
}

void QVGorvinManager::SetFetchTimeout(int seconds)
{
    myTimeout = seconds;
    for (const auto &worker : myWorkerThreads)
        worker->SetTimeout(seconds);
}

void QVGorvinManager::SetLocalDirectory(const std::shared_ptr<FolderItem> &folder)
{
    myLocalDirectory = folder;
    for (const auto &worker : myWorkerThreads)
        worker->SetLocalLocation(folder);
}

void QVGorvinManager::EvalMatchURL(const QString &pattern)
{
    LinkPatternExpansion expansion(pattern);
    if (expansion.Refused()) {
        Prompts::Current().MessageDialog(QStringLiteral("Action canceled."), expansion.Message());
        // No worker starts, so this is the only notice that tells the window the run is over.
        if (GetNrOfActiveWorkers() == 0)
            UpdateStatusText();
        return;
    }
    // The links are not made here: a pattern with "%3d" is handed over as one expansion with 1,000
    // links still to give. It must be in the store before the workers start.
    myDownloadLoation.Push(std::move(expansion));
    StartWorkerThreads();
    if (App() && App()->myGorvinNet())
        App()->myGorvinNet()->AddLink(pattern);
}

void QVGorvinManager::AppendURLsToWaitingQueue(const QStringList &links)
{
    // GetNextURL takes from the end, so the last link of the list is fetched first.
    for (const QString &link : links)
        myDownloadLoation.Push(link);
    StartWorkerThreads();
}

// The status line says so at once: its next update would wait for a worker to finish.
void QVGorvinManager::DeleteAllURL()
{
    myDownloadLoation.Clear();
    // Set before the status update so that the text carries the prefix. Workers already active are
    // not stopped here; if there are none, the same update clears the flag again.
    myAboutToCancel = true;
    UpdateStatusText();
}

int QVGorvinManager::GetNrOfActiveWorkers() const
{
    return static_cast<int>(std::count(myWorkerActive.begin(), myWorkerActive.end(), true));
}

QString QVGorvinManager::GetNextURL()
{
    // The status is written before the link is taken, so its waiting count still includes this
    // one.
    UpdateStatusText();
    return myDownloadLoation.TakeLast();
}

void QVGorvinManager::PreviewPicture(
    const PictureTest::Result &picture, const std::shared_ptr<FolderItem> &file)
{
    GorvinWindowInterface *const gorvinWindow = window();
    ThumbnailStrip *const strip = gorvinWindow ? gorvinWindow->MainThumbnailCanvas() : nullptr;
    if (!strip)
        return;
    // Without a preview the picture is only described and gets no place in the strip.
    if (picture.preview.isNull()) {
        gorvinWindow->DescribePicture(picture.size, picture.format, file);
        return;
    }
    gorvinWindow->PreviewPicture(picture.preview, picture.thumbnail, file);
    strip->AddPicture(file, picture.thumbnail);
}

void QVGorvinManager::SetLocationInformation(int index, const QString &mark, const QString &text)
{
    ActivityGrid *const grid = App() ? App()->theWorkWindow() : nullptr;
    // With five columns, index 7 goes to row 1, column 2.
    if (grid)
        grid->SetCell(
            index / activityColumns, index % activityColumns, mark + QLatin1Char(' ') + text);
}

void QVGorvinManager::SetThreadFinished(DownloadWorker *worker)
{
    const auto found = std::find_if(myWorkerThreads.begin(), myWorkerThreads.end(),
        [worker](const auto &each) { return each.get() == worker; });
    if (found == myWorkerThreads.end())
        return;
    // Cleared before the status update: otherwise the last worker would still count as active and
    // the window would not hear that the run is over.
    myWorkerActive[static_cast<size_t>(found - myWorkerThreads.begin())] = false;
    // An exception from the window must not keep deleteWhenIdle from running.
    try {
        UpdateStatusText();
    } catch (const std::exception &e) {
        qWarning("The window failed to take the download status: %s", e.what());
    }
    deleteWhenIdle();
}

void QVGorvinManager::UpdateStatusText()
{
    const int active = GetNrOfActiveWorkers();
    QString text;
    if (active != 0)
        text = QString::number(active) + QStringLiteral(" URLs active; ");
    // A single waiting link is not mentioned. With 3 active, 12 waiting and a cancel under way the
    // line reads "About to cancel: 3 URLs active; 12 URLs waiting."
    if (myDownloadLoation.Size() >= 2)
        text += QString::number(myDownloadLoation.Size()) + QStringLiteral(" URLs waiting.");
    if (myAboutToCancel)
        text.prepend(QStringLiteral("About to cancel: "));
    GorvinWindowInterface *const gorvinWindow = window();
    if (!gorvinWindow)
        return;
    if (active != 0) {
        gorvinWindow->SetStatusText(text);
        return;
    }
    // With no active worker the text built above is dropped, even if links wait, and each such
    // call notifies the window again.
    gorvinWindow->SetStatusText(QString());
    gorvinWindow->NotifyLastGorvinFinished();
    myAboutToCancel = false;
}

void QVGorvinManager::StartWorkerThreads()
{
    // No await in here: every flag and barrier is in place before any worker goes on.
    std::vector<DownloadWorker *> held;
    for (size_t i = 0; i < myWorkerThreads.size(); ++i) {
        if (myWorkerActive[i])
            continue;
        myWorkerActive[i] = true;
        DownloadWorker &worker = *myWorkerThreads[i];
        // Only barriers taken here are noted for release; one that was already held is left to its
        // holder.
        if (worker.StartBarrier().TrySignal())
            held.push_back(&worker);
        worker.Start();
    }
    for (DownloadWorker *worker : held)
        worker->StartBarrier().Release();
    SetCurrentFileField(QString());
}

void QVGorvinManager::SetCurrentFileField(const QString &text)
{
    if (GorvinWindowInterface *const gorvinWindow = window())
        gorvinWindow->SetCurrentFile(text);
}

// Null when no window was set or its destructor has got down to the QObject part, which is where
// destroyed is emitted; callers must check.
GorvinWindowInterface *QVGorvinManager::window() const
{
    // A window under destruction is no longer one.
    return dynamic_cast<GorvinWindowInterface *>(myWindow.data());
}

void QVGorvinManager::windowGone()
{
    myWindowGone = true;
    deleteWhenIdle();
}

// Called both when the window goes and when a worker finishes, so whichever comes last triggers
// the deletion.
void QVGorvinManager::deleteWhenIdle()
{
    const bool running = std::any_of(myWorkerThreads.begin(), myWorkerThreads.end(),
        [](const auto &worker) { return worker->IsRunning(); });
    // Deferred, because this can run inside a signal of a worker that the manager owns: deleting
    // at once would destroy the sender during its own signal.
    if (myWindowGone && !running)
        deleteLater();
}
