#pragma once

#include <QString>

class ActivityGrid;
class QObject;
class LinkSharing;

// What the rest of the program reaches through the application object. The application
// implements it and registers itself at start-up; `App()` gives nil before that, so code
// that may run earlier tests for it.
class AppServices
{
public:
    virtual ~AppServices();

    // The name of the executable file the program was started from.
    virtual QString ApplicationName() const = 0;
    // The link-sharing object; nil until the application has initialised.
    virtual LinkSharing *myGorvinNet() const = 0;
    // The open Activity window; nil while none is open.
    virtual ActivityGrid *theWorkWindow() const = 0;
    // The Activity window registers itself when it opens and clears itself when it closes;
    // the reference is weak, so a deleted window reads as nil.
    virtual void SetWorkWindow(QObject *window) = 0;
    // Tells the person that something went badly wrong, in the error window; a program
    // object without windows writes the two texts to the system log.
    virtual void ShowError(const QString &reason, const QString &explanation);
    // Whether the application has its menu bar; a program object without windows has none.
    virtual bool HasMenuBar() const;
};

// The one application object, or nil before start-up has registered it.
AppServices *App();
// Registers the application object (nil unregisters it).
void RegisterApp(AppServices *app);
// The application object's ApplicationName, or before one is registered the name of the
// process's executable file; messages of the program begin with it.
QString ApplicationFileName();
