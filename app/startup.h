#pragma once

#include <memory>

class HarrowinApp;

// The program's fixed start-up sequence, from the plug-ins to the event loop. Each step is
// a virtual function so that a test can watch the order or make one step fail.
class Startup
{
public:
    Startup();
    virtual ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // Runs the sequence and gives the exit code of the process.
    int Run();

    HarrowinApp *app() const { return myApp.get(); }

protected:
    // Loads the plug-ins and binds their methods by signature text.
    virtual void LoadPlugins();
    virtual void DeclareDocumentTypes();
    virtual std::unique_ptr<HarrowinApp> MakeApp();
    virtual void RegisterMenuHandlers(HarrowinApp &app);
    // Raises the application object's Open event (its initialisation).
    virtual void OpenApp(HarrowinApp &app);
    virtual void OpenDefaultWindow();
    virtual int RunEventLoop();

private:
    // Runs the event loop last, unless a signal has asked to quit meanwhile.
    int runSteps(const bool &quitRequested);
    int handleStartupException(std::exception_ptr exception);

    std::unique_ptr<HarrowinApp> myApp;
};
