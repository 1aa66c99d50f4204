#pragma once

#include <functional>
#include <stop_token>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "pictures/decodedpicture.h"

template <typename T> class QFutureWatcher;

// Decodes pictures for a canvas in the background and hands them over on the GUI thread.
// Only the latest request counts: an earlier one that has not started is skipped, and one
// that finishes late is dropped. Nothing is handed over once the loader (a child of its
// window) is gone.
class PictureLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureLoader)

public:
    using Show = std::function<void(const QImage &)>;

    explicit PictureLoader(QObject *parent);
    ~PictureLoader() override;

    // The file as a canvas of that size shows it: fitted to the canvas when fit is set
    // (enlarged too), else at its own size, of which the canvas shows the middle. show gets
    // the picture (a card with its size and format when it cannot be decoded within the
    // memory budget), or a null one when the file holds none.
    void Load(const QString &path, QSize canvas, bool fit, Show show);
    // Drops the request under way: what replaced it needs no decode.
    void Cancel();
    // No request is under way.
    bool Idle() const { return !myPending; }

private:
    DecodedPicture take(QFutureWatcher<DecodedPicture> *watcher);

    quint64 myLatest = 0; // the request that counts
    std::stop_source myStop; // of the request under way
    bool myPending = false;
};
