#include "mainwindow/helpwindow.h"

#include <QPlainTextEdit>

#include "foundation/windowlayout.h"
#include "mainwindow/tabpanel.h"
#include "platform/singleinstance.h"

namespace {

const QString whyText = QStringLiteral(
    "Why not use Harrowin?\n"
    "\n"
    "Harrowin helps to download tons of files - and it searches for files sharing a common "
    "name and downloads them too.\n"
    "\n"
    "Simply copy the link of a file into Harrowin's URL field, replace some text with some "
    "special pattern symbols and let Harrowin do the rest.\n"
    "\n"
    "Once started, Harrowin generates similar URLs and begins downloading your files and "
    "saves them to disc.\n"
    "\n"
    "Example sites to use Harrowin for:\n"
    "- Satellite images of a space agency\n"
    "\thttp://earth-images.example.org/\n"
    "- Satellite images of the world\n"
    "\thttp://world-imagery.example.net/\n"
    "- The image archive of a space telescope\n"
    "\thttp://telescope-archive.example.com/\n");

const QString linkFormattingText = QStringLiteral(
    "How to format links?\n"
    "\n"
    "Suppose, your would like to download files, which share the common name "
    "image<commonPart>.gif:\n"
    "\thttp://www.example.com/pictures/image001.gif\n"
    "\thttp://www.example.com/pictures/image002.gif\n"
    "\thttp://www.example.com/pictures/image003.gif\n"
    "\n"
    "Copy one sample URL to Harrowen's URL field and replace the variable part of the "
    "original URL with the - in this case - so called match string %3d. You'll see this "
    "link:\n"
    "\thttp://www.example.com/pictures/image%3d.gif\n"
    "\n"
    "%3d will be replaced by the values 000, 001, 002 and so on. Harrowin checks and "
    "downloads 1000 files for you.\n"
    "\n"
    "Don't worry, Harrowin continues it's work, even if some files don't exist or can't be "
    "downloaded.\n");

const QString formatsText
    = QStringLiteral("Available match patterns\n"
                     "\n"
                     "Insert exactly one of the following format strings in your search URL:\n"
                     "\n"
                     "Format\tReplaced by\n"
                     "%1d\t0 - 9\n"
                     "%2d\t00 - 99\n"
                     "%3d\t000 - 999\n"
                     "%4d\t0000 - 9999\n"
                     "\n"
                     "%1c\ta-z, A-Z\n"
                     "%2c\t%1c%1c\n"
                     "%3c\t%1c%2c\n"
                     "\n"
                     "Examples:\n"
                     "\n"
                     "The link \n"
                     "\thttp://www.example.com/%1c/index.jpg\n"
                     "expands to 52 links, fetched in this order:\n"
                     "\thttp://www.example.com/A/index.jpg\n"
                     "\t...\n"
                     "\thttp://www.example.com/a/index.jpg\n"
                     "\n"
                     "The link \n"
                     "\thttp://www.example.com/pictures/image%2d.gif\n"
                     "expands to 100 links, fetched in this order:\n"
                     "\thttp://www.example.com/pictures/image00.gif\n"
                     "\t...\n"
                     "\thttp://www.example.com/pictures/image99.gif\n");

// The fields can be edited; Tab moves on instead of typing a tab.
QWidget *makeTextField(WindowLayout &layout, const char *name, const QString &text)
{
    QPlainTextEdit *field = layout.TextArea(
        name, { 27, 37, 401, 388 }, Qt::ScrollBarAlwaysOn, WindowLayout::AllEdges);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setTabChangesFocus(true);
    field->setPlainText(text);
    return field;
}

} // namespace

HelpWindow::HelpWindow()
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help"));
    WindowLayout::SetTextSize(this);
    WindowLayout layout(this, QSize(455, 445));
    auto *tabs = layout.Place<TabPanel>("TabPanel1", { -1, 1, 457, 444 }, WindowLayout::AllEdges);
    tabs->AddTab(QStringLiteral("Why?"), { makeTextField(layout, "EditField1", whyText) });
    tabs->AddTab(QStringLiteral("Link Formatting"),
        { makeTextField(layout, "EditField2", linkFormattingText) });
    tabs->AddTab(QStringLiteral("Formats"), { makeTextField(layout, "EditField3", formatsText) });
}

HelpWindow::~HelpWindow() = default;

HelpWindow *HelpWindow::Get()
{
    static SingleInstance<HelpWindow> instance;
    return instance.Get();
}
