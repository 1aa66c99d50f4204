#include "app/harrowinapp.h"

#include <new>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "crawler/discoverwindow.h"
#include "download/workwindow.h"
#include "foundation/activitygrid.h"
#include "foundation/linksharing.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/menurouter.h"
#include "foundation/qvglobals.h"
#include "foundation/qvlogmanager.h"
#include "foundation/qvtools.h"
#include "foundation/tracewindow.h"
#include "mainwindow/aboutbox.h"
#include "mainwindow/gorvinprefswindow.h"
#include "mainwindow/gorvinwindow.h"
#include "mainwindow/helpwindow.h"
#include "online/checkversionwindow.h"
#include "online/gorvinnetwatcher.h"
#include "online/qvgorvinnet.h"
#include "online/sendbugreport.h"
#include "online/sendfeedback.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "platform/unhandledfailure.h"

namespace {

const QString eventPlace = QStringLiteral("Window1.EventHandlers.Open");

// A window of which one exists comes to the front when its menu command is chosen again.
void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

template <typename T> bool is(const RuntimeException *exception)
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
        myMenuBar->Router().SetApplication(nullptr);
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

// The application's own events show a failure of the system's classes with the place and
// go on; whatever that leaves is a failure that nothing handled.
template <typename Body> void HarrowinApp::guardEvent(Body body)
{
    RunGuarded(body, [](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const RuntimeException &exception) {
            return QVTools::HandleException(&exception, eventPlace);
        } catch (const std::exception &exception) {
            // A failure from outside the system's own classes is reported like any other.
            const RuntimeException generic(QString::fromUtf8(exception.what()));
            return QVTools::HandleException(&generic, eventPlace);
        } catch (...) {
            return false;
        }
    });
}

void HarrowinApp::SetMenuBar(MenuBar1 *bar)
{
    if (myMenuBar)
        myMenuBar->Router().SetApplication(nullptr);
    myMenuBar = bar;
    if (bar)
        bar->Router().SetApplication(&MenuHandlers::Of(this));
}

void HarrowinApp::ShowError(const QString &reason, const QString &explanation)
{
    TraceWindow::Get()->ShowError(reason, explanation);
}

MenuBar1 *HarrowinApp::MenuBar() const
{
    return myMenuBar;
}

bool HarrowinApp::HasMenuBar() const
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
            .SetCaption(
                theWorkWindow() ? QStringLiteral("Hide Activity") : QStringLiteral("Activity"));
    });
}

void HarrowinApp::Close()
{
    guardEvent([] {});
}

void HarrowinApp::Init()
{
    if (!QVGlobals::Init()) {
        myEndedAtOpen = true;
        return;
    }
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

void HarrowinApp::AboutHarrowin_Action()
{
    showInFront(AboutBox::Get());
}

void HarrowinApp::EditPrefences_Action()
{
    showInFront(GorvinPrefsWindow::Get());
}

void HarrowinApp::AppleCheckUpdates_Action()
{
    showInFront(CheckVersionWindow::Get());
}

void HarrowinApp::HelpHelp_Action()
{
    showInFront(HelpWindow::Get());
}

void HarrowinApp::GorvinNetWatchGorvinNet_Action()
{
    showInFront(GorvinNetWatcher::Get());
}

// Chosen before Init has made the switch, this is a nil-object failure for the
// unhandled-exception path.
void HarrowinApp::GorvinNetPublishmyLinks_Action()
{
    if (!myLinkSharing)
        throw NilObjectException(QStringLiteral("The link-sharing object does not exist yet"));
    myLinkSharing->SwitchSharing();
}

// A new Site Crawler window every time; it shows itself and deletes itself when closed.
void HarrowinApp::kLFileCrawlsite_Action()
{
    new DiscoverWindow;
}

void HarrowinApp::WindowShowDrawer_Action()
{
    WorkWindow::Toggle();
}

void HarrowinApp::kLHelpFeedback_Action()
{
    showInFront(SendFeedback::Get());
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
    // A failure while telling the user about the last one must not start the same path
    // again and again: the program ends at once.
    if (myHandlingUnhandled) {
        Prompts::Current().Quit(-1);
        return true;
    }
    myHandlingUnhandled = true;
    try {
        Prompts::Current().MsgBox(
            QStringLiteral("Due to a severe system error, the application needs to quit."
                           "\n\nPlease send a bug report form."));
        showBugReport(exception);
    } catch (...) {
        Prompts::Current().Quit(-1);
    }
    return true;
}

// Fills the bug report with the failure and quits once the person has closed it. A failure
// that carries no exception of the system's own is reported as a general one.
void HarrowinApp::showBugReport(std::exception_ptr exception)
{
    int number = 0;
    QString message;
    QString code = DescribeException(nullptr);
    try {
        if (exception)
            std::rethrow_exception(exception);
    } catch (const RuntimeException &e) {
        number = e.ErrorNumber();
        message = e.Message();
        code = DescribeException(&e);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) { }
    SendBugReport *report = SendBugReport::Get();
    report->hide();
    report->SetError(QString::number(number),
        QLatin1Char('\'') + message + QStringLiteral("'[") + code + QLatin1Char(']'));
    // The program now ends through the report alone, with its own code, even when the
    // report was the last window open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(report, &QDialog::finished, this, [] { Prompts::Current().Quit(-1); });
    report->ShowModal();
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
