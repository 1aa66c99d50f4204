#pragma once

#include <exception>
#include <memory>

#include <QObject>
#include <QPointer>

#include "foundation/appservices.h"

class MenuBar1;
class QVLogManager;
class RuntimeException;

// The application object: owns the in-memory log and the link-sharing object, knows the
// open Activity window, initialises the foundation when opened, serves the application's
// menu commands, and is the last stop of every exception that nothing else handles.
class HarrowinApp : public QObject, public AppServices
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HarrowinApp)

public:
    HarrowinApp();
    ~HarrowinApp() override;

    QString ApplicationName() const override;
    LinkSharing *myGorvinNet() const override { return myLinkSharing.get(); }
    ActivityGrid *theWorkWindow() const override;
    void SetWorkWindow(QObject *window) override { myWorkWindow = window; }
    // The one error window, filled and brought to the front.
    void ShowError(const QString &reason, const QString &explanation) override;
    bool HasMenuBar() const override;

    QVLogManager *theLogManager() const { return myLogManager.get(); }

    // The menu bar whose commands the application serves after the front window.
    void SetMenuBar(MenuBar1 *bar);
    MenuBar1 *MenuBar() const;

    // Events. Open runs Init; Open, EnableMenuItems and Close pass their exceptions to the
    // guard.
    void Open();
    // Sets the sharing item's check mark and the Activity item's caption.
    void EnableMenuItems();
    void Close();
    // Tells the user, then quits with -1. Always reports the exception handled. Start-up
    // installs it as the handler of failures that nothing handled.
    bool UnhandledException(std::exception_ptr exception);

    void Init();
    // Whether Init found the preferences in another program's use: that has been told, the
    // program is quitting, and the start goes no further.
    bool EndedAtOpen() const { return myEndedAtOpen; }

    // Menu handlers, registered by item name at start-up.
    // Opens a new main window, which shows itself; none is kept.
    void AboutHarrowin_Action();
    void FileNewGorvin_Action();
    void EditPrefences_Action();
    void AppleCheckUpdates_Action();
    void HelpHelp_Action();
    void GorvinNetWatchGorvinNet_Action();
    void GorvinNetPublishmyLinks_Action();
    void kLFileCrawlsite_Action();
    void WindowShowDrawer_Action();
    void kLHelpFeedback_Action();

    // A short code for the exception's class; "GE" for nil and for any other class.
    static QString DescribeException(const RuntimeException *exception);

protected:
    // Makes the log manager; nil when it cannot be made.
    virtual std::unique_ptr<QVLogManager> MakeLogManager();

private:
    template <typename Body> void guardEvent(Body body);

    std::unique_ptr<QVLogManager> myLogManager;
    std::unique_ptr<LinkSharing> myLinkSharing;
    QPointer<QObject> myWorkWindow;
    QPointer<MenuBar1> myMenuBar;
    void showBugReport(std::exception_ptr exception);

    bool myHandlingUnhandled = false;
    bool myEndedAtOpen = false;
};
