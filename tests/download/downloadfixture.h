#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "download/gorvinwindowinterface.h"
#include "download/qvgorvinmanager.h"
#include "foundation/activitygrid.h"
#include "foundation/appservices.h"
#include "foundation/linksharing.h"
#include "platform/cothread.h"
#include "platform/folderitem.h"
#include "tests/support/qtprinters.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

namespace downloadtest {

using namespace std::chrono_literals;

using testsupport::runUntil;
using testsupport::waitUntil;

// Runs the action from inside the event loop, as a menu command or a click does: a widget
// closed from outside any event loop would be deleted only when the outermost loop returns.
inline void fromEventLoop(std::function<void()> action)
{
    testsupport::runTask([](std::function<void()> act) -> QCoro::Task<> {
        co_await yieldNow();
        act();
    }(std::move(action)));
}

inline QByteArray pngPicture(int width = 4, int height = 3)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return buffer.data();
}

// A text that the manager sets; every value it was given is kept.
struct RecordingField
{
    QString text() const { return history.isEmpty() ? QString() : history.last(); }

    QStringList history;
};

// The main window as the manager sees it, recording every call.
class FakeGorvinWindow final : public QObject, public GorvinWindowInterface, public ThumbnailStrip
{
    Q_OBJECT

public:
    void PreviewPicture(const QImage &preview, const QImage &thumbnail,
        const std::shared_ptr<FolderItem> &file) override
    {
        previews.append(file->Name());
        previewSizes.append(preview.size());
        thumbnailSizes.append(thumbnail.size());
    }
    void DescribePicture(
        QSize size, const QByteArray &format, const std::shared_ptr<FolderItem> &file) override
    {
        described.append(file->Name() + QLatin1Char(' ') + QString::fromLatin1(format) + QLatin1Char(' ')
            + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()));
    }
    void NotifyLastGorvinFinished() override
    {
        ++notices;
        if (onNotice)
            onNotice();
    }
    void SetStatusText(const QString &text) override { status.history.append(text); }
    void SetCurrentFile(const QString &name) override { currentFile.history.append(name); }
    ThumbnailStrip *MainThumbnailCanvas() override { return this; }
    void AddPicture(const std::shared_ptr<FolderItem> &file, const QImage &thumbnail) override
    {
        thumbnails.append(file->Name());
        EXPECT_FALSE(thumbnail.isNull());
    }

    RecordingField status;
    RecordingField currentFile;
    QStringList previews;
    QList<QSize> previewSizes;
    QList<QSize> thumbnailSizes;
    QStringList thumbnails;
    QStringList described; // "name format WxH"
    int notices = 0;
    std::function<void()> onNotice;
};

// The Activity grid, keeping every text written into each worker's cell.
class RecordingGrid final : public ActivityGrid
{
public:
    void SetCell(int row, int column, const QString &text) override
    {
        cells[row * 5 + column].append(text);
    }

    std::map<int, QStringList> cells;
};

class RecordingSharing final : public LinkSharing
{
public:
    bool GetIsSharing() const override { return false; }
    void SwitchSharing() override { }
    void AddLink(const QString &link) override
    {
        links.append(link);
        if (onAdd)
            onAdd();
    }

    QStringList links;
    std::function<void()> onAdd;
};

// The application object: a recording grid, or a real Activity window once one registers.
class FakeApp final : public AppServices
{
public:
    QString ApplicationName() const override { return QStringLiteral("Harrowin"); }
    LinkSharing *myGorvinNet() const override { return sharing; }
    ActivityGrid *theWorkWindow() const override
    {
        return workWindow ? dynamic_cast<ActivityGrid *>(workWindow.data()) : grid;
    }
    void SetWorkWindow(QObject *window) override { workWindow = window; }

    LinkSharing *sharing = nullptr;
    ActivityGrid *grid = nullptr;
    QPointer<QObject> workWindow;
};

// A download folder, a local server, a fake main window and the application object. The
// manager belongs to the window; the fixture closes the window at the end and waits for
// the manager to delete itself.
class DownloadRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        app.grid = &grid;
        app.sharing = &sharing;
        RegisterApp(&app);
    }

    void TearDown() override
    {
        window.reset();
        runUntil([this] { return manager.isNull(); });
        RegisterApp(nullptr);
    }

    QVGorvinManager &makeManager(int workers)
    {
        manager = new QVGorvinManager();
        manager->Constructor(window.get());
        manager->Initialize(workers);
        manager->SetLocalDirectory(std::make_shared<FolderItem>(folder.path()));
        return *manager;
    }

    // The link as text: QUrl would decode "%4c" into "L".
    QString link(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    }

    // Runs until the window hears that the last worker finished, then a little longer, so
    // that a second notice would show.
    void runUntilFinished()
    {
        runUntil([this] { return window->notices > 0; });
        testsupport::runTask(sleepFor(50ms));
    }

    // The targets of the requests in the order they arrived.
    QStringList fetched() const
    {
        QStringList targets;
        for (const auto &request : server.requests())
            targets.append(QString::fromLatin1(request.target));
        return targets;
    }

    // Starts another run with the links and gives its first status line.
    QString firstStatusOfNextRun(const QStringList &links)
    {
        const int notices = window->notices;
        window->status.history.clear();
        manager->AppendURLsToWaitingQueue(links);
        runUntil([this, notices] { return window->notices == notices + 1; });
        return window->status.history.value(0);
    }

    QStringList files() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QByteArray contents(const QString &name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    testsupport::TestHttpServer server;
    QTemporaryDir folder;
    RecordingGrid grid;
    RecordingSharing sharing;
    FakeApp app;
    std::unique_ptr<FakeGorvinWindow> window = std::make_unique<FakeGorvinWindow>();
    QPointer<QVGorvinManager> manager;
};

} // namespace downloadtest
