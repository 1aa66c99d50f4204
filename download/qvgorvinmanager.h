#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "download/downloadworker.h"
#include "download/waitingstack.h"

class FolderItem;
class GorvinWindowInterface;
class Value;

// The download manager of one main window: a waiting stack of links and a fixed pool of
// workers. It fills the stack from a link pattern or a list of links, starts its idle
// workers, and reports to its window (status line, current-file field, preview, thumbnail
// strip, the end of the last worker) and to the Activity window.
//
// Lifetime: the main window makes it with new, then calls Constructor with itself. The
// manager belongs to that window but outlives it while workers still run: once the window
// is gone and no worker runs, the manager deletes itself. Nobody else deletes it; keep it in
// a QPointer. Calls that would reach a window that has gone do nothing.
class QVGorvinManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVGorvinManager)

public:
    static constexpr int MostWorkers = 64;

    QVGorvinManager();

    // The window, which must be a QObject; the manager keeps a weak reference to it.
    void Constructor(GorvinWindowInterface *window);
    // Makes the pool, as many workers as the preference numberOfWorkers gives.
    void Initialize();
    void Initialize(int numberOfWorkers);
    // Inactivity time-out of every fetch in seconds (DownloadWorker::DefaultTimeoutSeconds).
    void SetFetchTimeout(int seconds);
    void SetLocalDirectory(const std::shared_ptr<FolderItem> &folder);

    // Expands the pattern onto the waiting stack, starts the idle workers and hands the
    // pattern to link sharing; the pattern's links are made as the workers take them. A
    // pattern that gives too many links, or too much text of links, is refused with a message
    // and nothing is pushed.
    void EvalMatchURL(const QString &pattern);
    // Pushes the links in order (the last is fetched first) and starts the idle workers.
    void AppendURLsToWaitingQueue(const QStringList &links);
    // Empties the waiting stack; fetches under way finish.
    void DeleteAllURL();
    int GetNrOfActiveWorkers() const;

    // What the workers call.
    QString GetNextURL();
    // A picture that a worker kept: shown in the window's preview and strip, or, when it
    // could not be decoded within the budget, described there.
    void PreviewPicture(
        const PictureTest::Result &picture, const std::shared_ptr<FolderItem> &file);
    // The size that previews are made to fit: the window's preview canvas.
    void SetPreviewBound(QSize bound) { myPreviewBound = bound; }
    QSize PreviewBound() const { return myPreviewBound; }
    void SetLocationInformation(int index, const QString &mark, const QString &text);

    // The pool size that a numberOfWorkers value gives: a number from 1 to MostWorkers, or
    // else the preference's default.
    static int NumberOfWorkers(const Value &preference);

private:
    ~QVGorvinManager() override;

    void SetThreadFinished(DownloadWorker *worker);
    void UpdateStatusText();
    void StartWorkerThreads();
    void SetCurrentFileField(const QString &text);
    GorvinWindowInterface *window() const;
    void windowGone();
    void deleteWhenIdle();

    WaitingStack myDownloadLoation;
    std::shared_ptr<FolderItem> myLocalDirectory;
    std::vector<std::unique_ptr<DownloadWorker>> myWorkerThreads;
    std::vector<bool> myWorkerActive; // parallel to myWorkerThreads
    QPointer<QObject> myWindow;
    bool myWindowGone = false;
    bool myAboutToCancel = false;
    int myTimeout = DownloadWorker::DefaultTimeoutSeconds;
    QSize myPreviewBound { 640, 480 };
};
