#include "app/startup.h"

#include <QCoreApplication>
#include <QDebug>

#include "app/filetypes.h"
#include "app/harrowinapp.h"
#include "crawler/qvlinkfinder.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "linkstore/encrypttolva.h"
#include "mainwindow/gorvinwindow.h"
#include "platform/exceptions.h"
#include "platform/filesizelimit.h"
#include "platform/prompts.h"
#include "platform/quitsignals.h"
#include "platform/unhandledfailure.h"
#include "views/linkmanager.h"

Startup::Startup() = default;

Startup::~Startup()
{
    UnhandledFailure::Install({});
    RegisterApp(nullptr);
}

int Startup::Run()
{
    LetWritesFailAtTheFileSizeLimit();
    // Log-out, a closed terminal and Ctrl+C end the program like a quit, with code 0, also
    // while a message of the start-up itself is open; a signal that came before is heard on
    // the first turn of the event loop.
    QuitSignals quitSignals;
    bool quitRequested = false;
    QObject::connect(&quitSignals, &QuitSignals::Received, qApp, [&quitRequested] {
        quitRequested = true;
        QCoreApplication::exit(0);
    });
    try {
        return runSteps(quitRequested);
    } catch (...) {
        return handleStartupException(std::current_exception());
    }
}

int Startup::runSteps(const bool &quitRequested)
{
    LoadPlugins();
    DeclareDocumentTypes();
    myApp = MakeApp();
    if (!myApp)
        throw NilObjectException(QStringLiteral("The application object could not be made"));
    // The menu bar's first request: it is built here, once.
    myApp->SetMenuBar(MenuBar1::Get());
    RegisterApp(myApp.get());
    UnhandledFailure::Install(
        [app = myApp.get()](std::exception_ptr e) { app->UnhandledException(e); });
    RegisterMenuHandlers(*myApp);
    OpenApp(*myApp);
    // No window of a start that ends: it would write its position into the preferences.
    if (myApp->EndedAtOpen())
        return RunEventLoop();
    OpenDefaultWindow();
    return quitRequested ? 0 : RunEventLoop();
}

// An exception that escapes a step ends the program through the application's handler;
// before the application object exists the user still gets the same message.
int Startup::handleStartupException(std::exception_ptr exception)
{
    if (myApp) {
        myApp->UnhandledException(exception);
        // The loop runs on while the person reads the bug report; closing it quits.
        RunEventLoop();
    } else {
        Prompts::Current().MsgBox(
            QStringLiteral("Due to a severe system error, the application needs to quit."
                           "\n\nPlease send a bug report form."));
    }
    return -1;
}

void Startup::LoadPlugins()
{
    // A missing plug-in is not fatal here: whoever calls one of its methods reports it.
    try {
        EncryptTolva::loadPlugin();
    } catch (const PluginException &exception) {
        qWarning().noquote() << exception.Message();
    }
}

void Startup::DeclareDocumentTypes()
{
    FileTypes::Declare();
}

std::unique_ptr<HarrowinApp> Startup::MakeApp()
{
    return std::make_unique<HarrowinApp>();
}

// The application's handlers in their fixed order: AboutHarrowin, FileNewGorvin,
// EditPrefences, AppleCheckUpdates, HelpHelp, GorvinNetWatchGorvinNet,
// GorvinNetPublishmyLinks, kLFileCrawlsite, WindowShowDrawer, kLHelpFeedback. An item whose
// window the program does not have yet has no handler, so the menu shows it disabled.
void Startup::RegisterMenuHandlers(HarrowinApp &app)
{
    const std::pair<const char *, void (HarrowinApp::*)()> handlers[] = {
        { "AboutHarrowin", &HarrowinApp::AboutHarrowin_Action },
        { "FileNewGorvin", &HarrowinApp::FileNewGorvin_Action },
        { "EditPrefences", &HarrowinApp::EditPrefences_Action },
        { "AppleCheckUpdates", &HarrowinApp::AppleCheckUpdates_Action },
        { "HelpHelp", &HarrowinApp::HelpHelp_Action },
        { "GorvinNetWatchGorvinNet", &HarrowinApp::GorvinNetWatchGorvinNet_Action },
        { "GorvinNetPublishmyLinks", &HarrowinApp::GorvinNetPublishmyLinks_Action },
        { "kLFileCrawlsite", &HarrowinApp::kLFileCrawlsite_Action },
        { "WindowShowDrawer", &HarrowinApp::WindowShowDrawer_Action },
        { "kLHelpFeedback", &HarrowinApp::kLHelpFeedback_Action },
    };
    MenuHandlers &registry = MenuHandlers::Of(&app);
    for (const auto &[name, handler] : handlers)
        registry.Add(QString::fromLatin1(name), [&app, handler] { (app.*handler)(); });
}

void Startup::OpenApp(HarrowinApp &app)
{
    app.Open();
}

void Startup::OpenDefaultWindow()
{
    // Windows that open main windows reach them through these, being below them.
    LinkManager::SetGorvinWindowOpener(
        [](const QString &link) { (new GorvinWindow)->SetURL(link); });
    QVLinkFinder::SetGorvinStarter([](const QStringList &urls) {
        auto *window = new GorvinWindow;
        window->repaint();
        window->StartGorvinForURLs(urls);
    });
    // The window opens itself, with its menu bar; nothing keeps a reference.
    LinkManager::Get();
}

int Startup::RunEventLoop()
{
    return QCoreApplication::exec();
}
