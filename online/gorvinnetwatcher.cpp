#include "online/gorvinnetwatcher.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "platform/singleinstance.h"

namespace {

constexpr int textLeft = 9;
constexpr int textTop = -5;
constexpr int textHeight = 118;

QFont fontOfSize12()
{
    QFont font;
    font.setPointSize(12);
    return font;
}

} // namespace

GorvinNetWatcher::GorvinNetWatcher()
{
    setObjectName(QStringLiteral("GorvinNetWatcher"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("GorvinNet"));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xE3, 0xE3, 0xE3));
    setPalette(background);
    setAutoFillBackground(true);
    makeList();
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->start(5000);
    makeText();
    setMinimumSize(458, 172);
    setMaximumSize(32000, 32000);
    resize(458, 172);
}

GorvinNetWatcher *GorvinNetWatcher::Get()
{
    static SingleInstance<GorvinNetWatcher> instance;
    return instance.Get();
}

void GorvinNetWatcher::makeList()
{
    myList = new QTreeWidget(this);
    myList->setObjectName(QStringLiteral("ListBox1"));
    myList->setColumnCount(2);
    myList->setHeaderLabels({ QStringLiteral("Frequency"), QStringLiteral("Link") });
    myList->setRootIsDecorated(false);
    myList->setSelectionMode(QAbstractItemView::SingleSelection);
    myList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    myList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    myList->setFont(fontOfSize12());
    myList->header()->setSectionResizeMode(QHeaderView::Fixed);
    myList->header()->setStretchLastSection(true);
    myList->setColumnWidth(0, 150);
}

// Made after the list, so it lies over the list's upper part.
void GorvinNetWatcher::makeText()
{
    myText = new QLabel(this);
    myText->setObjectName(QStringLiteral("StaticText1"));
    myText->setText(QStringLiteral("\n\n\nLinks of other users.\n\n"
                                   "Currently, no links are available. \n"
                                   "Enable 'Activate GorvinNet' and wait for links to arrive."));
    myText->setWordWrap(true);
    myText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    myText->setFont(fontOfSize12());
    QPalette colour = myText->palette();
    colour.setColor(QPalette::WindowText, QColor(0x3F, 0x3F, 0x3F));
    myText->setPalette(colour);
}

// The list fills the window; the text keeps its distance to the left, top and right edges.
void GorvinNetWatcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    myList->setGeometry(rect());
    myText->setGeometry(textLeft, textTop, width() - 2 * textLeft, textHeight);
}
