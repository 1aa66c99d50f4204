#include "online/gorvinnetwatcher.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/windowlayout.h"
#include "platform/singleinstance.h"

namespace {

const QSize layoutSize(458, 172);

} // namespace

GorvinNetWatcher::GorvinNetWatcher()
{
    setObjectName(QStringLiteral("GorvinNetWatcher"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("GorvinNet"));
    // Texts 12 pixels high, as in every other window: the layout is measured for them.
    WindowLayout::SetWindowLook(this);
    WindowLayout layout(this, layoutSize);
    makeList(layout);
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->start(5000);
    makeText(layout);
    setMinimumSize(layoutSize);
}

GorvinNetWatcher *GorvinNetWatcher::Get()
{
    static SingleInstance<GorvinNetWatcher> instance;
    return instance.Get();
}

// The list fills the window.
void GorvinNetWatcher::makeList(WindowLayout &layout)
{
    myList = layout.Place<QTreeWidget>("ListBox1", { 0, 0, 458, 172 }, WindowLayout::AllEdges);
    myList->setColumnCount(2);
    myList->setHeaderLabels({ QStringLiteral("Frequency"), QStringLiteral("Link") });
    myList->setRootIsDecorated(false);
    myList->setSelectionMode(QAbstractItemView::SingleSelection);
    myList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    myList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    myList->header()->setSectionResizeMode(QHeaderView::Fixed);
    myList->header()->setStretchLastSection(true);
    myList->setColumnWidth(0, 150);
}

// Made after the list, so it lies over the list's upper part.
void GorvinNetWatcher::makeText(WindowLayout &layout)
{
    myText = layout.Place<QLabel>("StaticText1", { 9, -5, 440, 118 }, WindowLayout::LeftTopRight);
    myText->setText(QStringLiteral("\n\n\nLinks of other users.\n\n"
                                   "Currently, no links are available. \n"
                                   "Enable 'Activate GorvinNet' and wait for links to arrive."));
    myText->setWordWrap(true);
    myText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WindowLayout::SetColour(myText, QPalette::WindowText, QColor(0x3F, 0x3F, 0x3F));
}
