/*
 * Finds the parts of the window that GorvinNetWatcher::Get() hands out by their object names and
 * compares their look, text and geometry with fixed values. Get() returns the same window while it
 * exists and makes another once the closed one is deleted, so the second test has to let that
 * deletion happen before it asks again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include "online/gorvinnetwatcher.h"
#include "tests/support/qtprinters.h"

TEST(GorvinNetWatcher, ShowsItsEmptyListUnderTheExplanation)
{
    GorvinNetWatcher *watcher = GorvinNetWatcher::Get();
    watcher->show();
    EXPECT_EQ(GorvinNetWatcher::Get(), watcher);
    EXPECT_EQ(watcher->windowTitle(), "GorvinNet");
    EXPECT_EQ(watcher->size(), QSize(458, 172));
    EXPECT_EQ(watcher->minimumSize(), QSize(458, 172));
    EXPECT_EQ(watcher->maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(watcher->palette().color(QPalette::Window), QColor("#E3E3E3"));

    auto *list = watcher->findChild<QTreeWidget *>("ListBox1");
    // An ASSERT ends the test here, since the lines below use the pointer.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->headerItem()->text(0), "Frequency");
    EXPECT_EQ(list->headerItem()->text(1), "Link");
    EXPECT_EQ(list->columnWidth(0), 150);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto *text = watcher->findChild<QLabel *>("StaticText1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
        "\n\n\nLinks of other users.\n\nCurrently, no links are available. \n"
        "Enable 'Activate GorvinNet' and wait for links to arrive.");
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor("#3F3F3F"));
    // The whole explanation shows in its field, at the size of the other windows' texts.
    EXPECT_EQ(text->font().pixelSize(), 12);
    EXPECT_EQ(list->font().pixelSize(), 12);
    // The rectangle the text needs when wrapped to the label's width. The alignment becomes an int
    // so that the wrap flag can be joined to it. A text too tall for the label would reach outside
    // contentsRect().
    const QRect needed = text->fontMetrics().boundingRect(
        text->contentsRect(), int(text->alignment()) | Qt::TextWordWrap, text->text());
    EXPECT_TRUE(text->contentsRect().contains(needed))
        << needed.width() << "x" << needed.height() << " in " << text->width() << "x"
        << text->height();

    auto *timer = watcher->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 5000);

    // The list fills the window; the text keeps its place at the top, across the width.
    watcher->resize(600, 300);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 600, 300));
    // 9 pixels stay free on either side: 600 - 2 * 9 = 582.
    EXPECT_EQ(text->geometry(), QRect(9, -5, 582, 118));
}

TEST(GorvinNetWatcher, IsMadeAgainAfterItWasClosed)
{
    QPointer<GorvinNetWatcher> first = GorvinNetWatcher::Get();
    first->show();
    first->close();
    // A deferred deletion waits for an event loop, and none runs here, so it is delivered by hand;
    // otherwise the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    GorvinNetWatcher *second = GorvinNetWatcher::Get();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(GorvinNetWatcher::Get(), second);
    delete second;
}
