#include "app/harrowinapp.h"

#include <new>

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/activitygrid.h"
#include "foundation/linksharing.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/menurouter.h"
#include "foundation/qvlogmanager.h"
#include "foundation/qvglobals.h"
#include "foundation/qvtools.h"
#include "download/workwindow.h"
#include "mainwindow/gorvinwindow.h"
#include "online/gorvinnetwatcher.h"
#include "online/qvgorvinnet.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

namespace {

const QString eventPlace = QStringLiteral("Window1.EventHandlers.Open");

template<typename T>
bool is(const RuntimeException *exception)
{
    return dynamic_cast<const T *>(exception) != nullptr;
}

} // namespace

HarrowinApp::HarrowinApp()
{
    MenuHandlers::Of(this).SetEnableMenuItems([this](MenuBar1 &) { EnableMenuItems(); });
}

HarrowinApp::~HarrowinApp()
{
    if (myMenuBar)
        myMenuBar->Router().SetApplication(nullptr, {});
}

QString HarrowinApp::ApplicationName() const
{
    const QString file = QCoreApplication::applicationFilePath();
    if (file.isEmpty())
        throw NilObjectException(QStringLiteral("The program's file is unknown"));
    return QFileInfo(file).fileName();
}

ActivityGrid *HarrowinApp::theWorkWindow() const
{
    return dynamic_cast<ActivityGrid *>(myWorkWindow.data());
}

template<typename Body>
void HarrowinApp::guardEvent(Body body)
{
    try {
        body();
    } catch (const RuntimeException &exception) {
        if (!QVTools::HandleException(&exception, eventPlace))
            throw;
    } catch (const std::exception &exception) {
        // A failure from outside the system's own classes is reported like any other.
        const RuntimeException generic(QString::fromUtf8(exception.what()));
        QVTools::HandleException(&generic, eventPlace);
    }
}

void HarrowinApp::SetMenuBar(MenuBar1 *bar)
{
    if (myMenuBar)
        myMenuBar->Router().SetApplication(nullptr, {});
    myMenuBar = bar;
    if (bar) {
        bar->Router().SetApplication(&MenuHandlers::Of(this),
                                     [this](std::exception_ptr e) { UnhandledException(e); });
    }
}

MenuBar1 *HarrowinApp::MenuBar() const
{
    return myMenuBar;
}

void HarrowinApp::Open()
{
    guardEvent([this] { Init(); });
}

void HarrowinApp::EnableMenuItems()
{
    guardEvent([this] {
        if (!myMenuBar)
            throw NilObjectException(QStringLiteral("The application has no menu bar"));
        const LinkSharing *sharing = myGorvinNet();
        myMenuBar->Item(QStringLiteral("GorvinNetPublishmyLinks"))
                .SetChecked(sharing && sharing->GetIsSharing());
        myMenuBar->Item(QStringLiteral("WindowShowDrawer"))
                .SetCaption(theWorkWindow() ? QStringLiteral("Hide Activity")
                                            : QStringLiteral("Activity"));
    });
}

void HarrowinApp::Close()
{
    guardEvent([] {});
}

void HarrowinApp::Init()
{
    QVGlobals::Init();
    myLogManager = MakeLogManager();
    if (!myLogManager) {
        Prompts::Current().MsgBox(QStringLiteral("Problem launching application [E-S-1]"));
        Prompts::Current().Quit(1);
        return;
    }
    myLogManager->SetEnabled(true);
    myLinkSharing = std::make_unique<QVGorvinNet>();
}

void HarrowinApp::FileNewGorvin_Action()
{
    new GorvinWindow;
}

void HarrowinApp::GorvinNetWatchGorvinNet_Action()
{
    GorvinNetWatcher *watcher = GorvinNetWatcher::Get();
    watcher->show();
    watcher->raise();
    watcher->activateWindow();
}

// Chosen before Init has made the switch, this is a nil-object failure for the
// unhandled-exception path.
void HarrowinApp::GorvinNetPublishmyLinks_Action()
{
    if (!myLinkSharing)
        throw NilObjectException(QStringLiteral("The link-sharing object does not exist yet"));
    myLinkSharing->SwitchSharing();
}

void HarrowinApp::WindowShowDrawer_Action()
{
    WorkWindow::Toggle();
}

std::unique_ptr<QVLogManager> HarrowinApp::MakeLogManager()
{
    try {
        return std::make_unique<QVLogManager>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool HarrowinApp::UnhandledException(std::exception_ptr exception)
{
    Q_UNUSED(exception); // the bug-report form that shows it is not part of this program yet
    // A failure while telling the user about the last one must not start the same path
    // again and again: the program ends at once.
    if (!myHandlingUnhandled) {
        myHandlingUnhandled = true;
        try {
            Prompts::Current().MsgBox(
                    QStringLiteral("Due to a severe system error, the application needs to quit."
                                   "\n\nPlease send a bug report form."));
        } catch (...) {
        }
    }
    Prompts::Current().Quit(-1);
    return true;
}

QString HarrowinApp::DescribeException(const RuntimeException *exception)
{
    if (is<NilObjectException>(exception))
        return QStringLiteral("NOE");
    if (is<IllegalCastException>(exception))
        return QStringLiteral("ICE");
    if (is<KeyNotFoundException>(exception))
        return QStringLiteral("KNFE");
    if (is<OutOfMemoryException>(exception))
        return QStringLiteral("OOME");
    if (is<OutOfBoundsException>(exception))
        return QStringLiteral("OOBE");
    if (is<RegExException>(exception))
        return QStringLiteral("REE");
    if (is<ShellNotAvailableException>(exception))
        return QStringLiteral("SNAE");
    if (is<StackOverflowException>(exception))
        return QStringLiteral("SOE");
    if (is<TypeMismatchException>(exception))
        return QStringLiteral("TME");
    if (is<UnsupportedFormatException>(exception))
        return QStringLiteral("USFE");
    return QStringLiteral("GE");
}
