/*
 * Lets tests drive real Gorvin windows against a local HTTP server and a temporary download
 * folder. SetUp prepares the preferences and the chooser's answer before a window exists, since
 * opening one may already ask for the folder. open() makes a window and records weak pointers to
 * it and to its manager, and the static helpers reach its controls by object name. TearDown walks
 * those two lists, because a manager can outlive its window while downloads end.
 */
#pragma once

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "download/qvgorvinmanager.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "mainwindow/gorvinwindow.h"
#include "mainwindow/previewcanvas.h"
#include "mainwindow/qvthumbnailview.h"
#include "platform/value.h"
#include "tests/download/downloadfixture.h"
#include "tests/support/recordingprompts.h"

namespace mainwindowtest {

using namespace downloadtest;

// Main windows with their preferences in the test's configuration folder, a download
// folder that the folder chooser answers with, and the local test server. Windows left open
// are stopped and closed at the end, and their managers are waited for.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QVGlobals::Init();
        // With two workers, a run of three held links puts two requests on the server and leaves
        // one link waiting; several tests count on exactly that.
        QVGlobals::GetPreferences()->SetNumberOfWorkers(2);
        prompts.folderAnswer = folder.path();
    }

    void TearDown() override
    {
        for (const QPointer<GorvinWindow> &window : windows) {
            if (!window)
                continue;
            // A window refuses to close while its downloads run, so one that is not idle is
            // stopped before the close.
            if (!window->IsIdle())
                window->StopGorvin();
            fromEventLoop([&] { window->close(); });
        }
        runUntil([this] {
            return std::all_of(managers.begin(), managers.end(), [](const auto &manager) {
                return manager.isNull();
            }) && std::all_of(windows.begin(), windows.end(), [](const auto &window) {
                return window.isNull();
            });
        });
    }

    GorvinWindow *open()
    {
        auto *window = new GorvinWindow;
        windows.append(window);
        managers.append(window->GorvinManager());
        return window;
    }

    static QLineEdit *field(GorvinWindow *window)
    {
        return window->findChild<QLineEdit *>("URLField");
    }
    static QPushButton *button(GorvinWindow *window)
    {
        return window->findChild<QPushButton *>("StartBevellButton");
    }
    static QString text(GorvinWindow *window, const char *label)
    {
        return window->findChild<QLabel *>(label)->text();
    }
    static QVThumbnailView *strip(GorvinWindow *window)
    {
        return window->findChild<QVThumbnailView *>("MainThumbnailCanvas");
    }
    static PreviewCanvas *preview(GorvinWindow *window)
    {
        return window->findChild<PreviewCanvas *>("MainCanvas");
    }

    // The link as text: QUrl would decode "%1d".
    QString link(const QString &path) const
    {
        // The path goes in last on purpose: a "%1d" inside it would be taken for a placeholder by
        // a later arg() call.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    RecordingPrompts prompts;
    QTemporaryDir folder;
    testsupport::TestHttpServer server;
    QList<QPointer<GorvinWindow>> windows;
    QList<QPointer<QVGorvinManager>> managers;
};

} // namespace mainwindowtest
