#include "views/linkmanager.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/qvwindowposition.h"
#include "foundation/windowlayout.h"
#include "linkstore/qvmodeldb_gorvin.h"
#include "platform/prompts.h"
#include "platform/singleinstance.h"
#include "platform/unhandledfailure.h"
#include "views/linkcellpainter.h"
#include "views/qvbevelbutton.h"
#include "views/qveditfield.h"
#include "views/qvlistbox.h"
#include "views/qvstatictext.h"

namespace {

const QSize contentSize(651, 302);
const QString positionPostfix = QStringLiteral("sallowManager");
const QColor helpTextColour(0x66, 0x67, 0x67);

LinkManager::GorvinWindowOpener &gorvinWindowOpener()
{
    static LinkManager::GorvinWindowOpener opener;
    return opener;
}

} // namespace

LinkManager::LinkManager()
{
    setObjectName(QStringLiteral("LinkManager"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Link Manager"));
    // Minimise and zoom only: the window stays open for the whole run.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    MenuBar1::Get()->InstallOn(this);
    auto *content = new QWidget(this);
    // The layout's text size, so that its rectangles hold their texts: the help text its
    // lines, a 40-pixel row its two.
    WindowLayout::SetWindowLook(content);
    WindowLayout layout(content, contentSize);
    content->setMinimumSize(650, 302);
    setCentralWidget(content);
    makeList(layout);
    makeListButtons(layout);
    makeHelpText(layout);
    makeFields(layout);
    makeCommandButtons(layout);
    makeComment(layout);
    setTabOrderAsLaidOut();
    resize(contentSize.width(), contentSize.height() + menuBar()->sizeHint().height());
    QueriesListBox_Open();
    connect(myGetButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { BevelButton2_Action(); }); });
    MenuHandlers::Of(this).Add(
        QStringLiteral("FileBackupDatabase"), [this] { FileBackupDatabase_Action(); });
}

LinkManager::~LinkManager() = default;

LinkManager *LinkManager::Get()
{
    static SingleInstance<LinkManager> instance;
    if (LinkManager *window = instance.Existing())
        return window;
    LinkManager *window = instance.Get();
    window->show();
    return window;
}

void LinkManager::SetGorvinWindowOpener(GorvinWindowOpener opener)
{
    gorvinWindowOpener() = std::move(opener);
}

void LinkManager::makeList(WindowLayout &layout)
{
    myList = layout.Place<QVListBox>(
        "QueriesListBox", { 0, 0, 302, 263 }, WindowLayout::LeftTopBottom);
    myList->setColumnCount(2);
    myList->setHorizontalHeaderLabels({ QStringLiteral("Links"), QString() });
    // The first column takes the width; the second is a one-pixel sliver.
    QHeaderView *header = myList->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    myList->setColumnWidth(1, 1);
    myList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    myList->verticalHeader()->setDefaultSectionSize(40);
    myList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    myList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    myList->setSelectionMode(QAbstractItemView::SingleSelection);
    myList->setShowGrid(false);
    myList->setItemDelegate(new LinkCellPainter(myList));
}

void LinkManager::makeListButtons(WindowLayout &layout)
{
    myAddButton = layout.Place<QVBevelButton>(
        "AddInvButton", { 11, 273, 22, 22 }, WindowLayout::LeftBottom);
    myAddButton->setText(QStringLiteral("+"));
    myAddButton->setToolTip(QStringLiteral("Adds"));
    myDeleteButton = layout.Place<QVBevelButton>(
        "DeleteInvButton", { 45, 273, 22, 22 }, WindowLayout::LeftBottom);
    myDeleteButton->setText(QStringLiteral("-"));
    myDeleteButton->setToolTip(QStringLiteral("Delete"));
    myDeleteButton->setEnabled(false);
    myCountField = layout.Place<QVStaticText>(
        "CountInfoField", { 144, 275, 146, 20 }, WindowLayout::LeftBottom);
    myCountField->setText(QStringLiteral("-"));
    myCountField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowLayout::SetColour(myCountField, QPalette::WindowText, Qt::black);
    layout.Separator("Separator2", { 301, 0, 2, 302 }, WindowLayout::LeftTopBottom);
}

// Lies over the list, which shows it while it has no rows.
void LinkManager::makeHelpText(WindowLayout &layout)
{
    myHelpText
        = layout.Place<QLabel>("LagerListHelpText", { 25, -13, 235, 140 }, WindowLayout::LeftTop);
    myHelpText->setText(QStringLiteral("\n\n\nStored Links.\n\nCurrently, no link is defined. "
                                       "Press the '+' button to create a new link.\n"));
    myHelpText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    myHelpText->setWordWrap(true);
    WindowLayout::SetColour(myHelpText, QPalette::WindowText, helpTextColour);
}

void LinkManager::makeFields(WindowLayout &layout)
{
    myTitleField = layout.Place<QVEditField>(
        "LinkTitleField", { 316, 41, 315, 22 }, WindowLayout::LeftTopRight);
    myURLField = layout.Place<QVEditField>(
        "LinkURLField", { 316, 105, 315, 22 }, WindowLayout::LeftTopRight);
    layout.Place<QLabel>("StaticText6", { 316, 14, 99, 20 }, WindowLayout::LeftTop)
        ->setText(QStringLiteral("Title"));
    layout.Place<QLabel>("StaticText7", { 316, 73, 78, 20 }, WindowLayout::LeftTop)
        ->setText(QStringLiteral("Link"));
}

void LinkManager::makeCommandButtons(WindowLayout &layout)
{
    myCloneButton
        = layout.Place<QVBevelButton>("CloneButton", { 79, 274, 50, 22 }, WindowLayout::LeftBottom);
    myCloneButton->setText(QStringLiteral("Clone"));
    myCloneButton->setToolTip(QStringLiteral("Prepares an identical copy of the selected record."));
    myCloneButton->setEnabled(false);
    myGetButton = layout.PushButton(
        "BevelButton2", { 541, 273, 90, 22 }, QStringLiteral("Get..."), WindowLayout::RightBottom);
    auto *dash = layout.Place<QLabel>("StaticText4", { 852, 230, 19, 18 }, WindowLayout::LeftTop);
    dash->setText(QStringLiteral("-"));
    dash->setAlignment(Qt::AlignCenter);
}

void LinkManager::makeComment(WindowLayout &layout)
{
    layout.Place<QLabel>("StaticText2", { 316, 139, 78, 20 }, WindowLayout::LeftTop)
        ->setText(QStringLiteral("Comment"));
    myCommentField = layout.Place<QVEditField>(
        "LinkCommentField", { 316, 171, 315, 90 }, WindowLayout::AllEdges);
    for (QVEditField *field : { myTitleField, myURLField, myCommentField }) {
        WindowLayout::SetBlackOnWhite(field);
        field->setEnabled(false);
    }
    auto *offensive
        = layout.Place<QCheckBox>("CheckBox1", { 551, 13, 80, 20 }, WindowLayout::TopRight);
    offensive->setText(QStringLiteral("Offensive"));
    offensive->hide();
}

// The controls were made in the layout's order, which mixes the buttons under the list into
// the fields: Tab would go from the link to "Clone", and a blank typed for the comment would
// press it. Tab follows the window instead: the fields from the top, "Get...", then the list
// and its buttons. The list gives Tab up, so it leaves the list instead of stepping through
// its cells.
void LinkManager::setTabOrderAsLaidOut()
{
    myList->setTabKeyNavigation(false);
    const QList<QWidget *> order = { myTitleField, myURLField, myCommentField, myGetButton, myList,
        myAddButton, myDeleteButton, myCloneButton };
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Binds the fields and buttons to the list and gives it the link database; no row is
// selected then, so the fields, "-" and "Clone" stay disabled as laid out.
void LinkManager::QueriesListBox_Open()
{
    const QString title = QStringLiteral("link.title");
    const QString url = QStringLiteral("link.url");
    const QString comment = QStringLiteral("link.comment");
    myList->SetDataKeys({ title, url, comment });
    myList->SetTableKey(QStringLiteral("link"));
    myList->AttachSlaveControl(0, myTitleField, title);
    myList->AttachSlaveControl(1, myURLField, url);
    myList->AttachSlaveControl(2, myCommentField, comment);
    myList->AttachAddButton(myAddButton);
    myList->AttachDeleteButton(myDeleteButton);
    myList->AttachCloneButton(myCloneButton);
    myList->AttachCountInfoField(myCountField);
    myList->AttachHelpText(myHelpText);
    // Null after a failure that has been told and that ends the program.
    if (std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(myList))
        myList->SetModel(std::move(model));
}

// The link comes from the field, so without a selected row the new window gets "".
void LinkManager::BevelButton2_Action()
{
    const GorvinWindowOpener &opener = gorvinWindowOpener();
    if (opener)
        opener(myURLField->text());
    else
        Prompts::Current().Beep();
}

// A dated copy of the link database beside it; no menu item carries this name yet.
void LinkManager::FileBackupDatabase_Action()
{
    if (std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(nullptr))
        model->BackupDBFile();
}

void LinkManager::showEvent(QShowEvent *event)
{
    if (!myOpened) {
        myOpened = true;
        RunGuarded([this] { QVTools::SetWindowPositionBasedOnPostfix(this, positionPostfix); });
    }
    QMainWindow::showEvent(event);
}

void LinkManager::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        RunGuarded([this] { QVTools::SaveWindowPositionBasedOnPostfix(this, positionPostfix); });
}

// A window manager may draw a close box all the same, and Alt+F4 or the title bar's menu asks
// it to close: a request from outside the program is refused, since nothing opens the window
// again. The program's own end closes it.
void LinkManager::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}
