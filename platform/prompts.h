#pragma once

#include <chrono>
#include <memory>

#include <QString>
#include <QUrl>

// Everything that waits on a person or leaves the program goes through one service, so
// that tests can record it instead of blocking on a dialog. The application installs the
// Qt implementation at start-up.
class Prompts
{
public:
    virtual ~Prompts();

    // A modal message box; returns when the person has closed it.
    virtual void MsgBox(const QString &text) = 0;
    // A message box that closes itself after the time given, for a program that ends once it
    // is closed and must not wait on nobody; the text goes to the log as well.
    virtual void Notice(const QString &text, std::chrono::seconds shown);
    // A modal message dialog with a message and a smaller explanation under it.
    virtual void MessageDialog(const QString &message, const QString &explanation) = 0;
    virtual void Beep() = 0;
    // The folder chooser: the chosen folder's path, or an empty string when cancelled.
    virtual QString SelectFolder(const QString &title) = 0;
    // Opens a link in the browser, or a file or folder with its default application. When the
    // desktop cannot, it beeps and says so: a click never just does nothing. True when opened.
    bool ShowURL(const QUrl &url);
    // Shows a folder with the desktop's file manager. A folder that is gone, is no folder or
    // may not be read is not handed to the desktop; what went wrong is told as for ShowURL.
    bool ShowFolder(const QString &path);
    // Ends the event loop with the exit code; before the loop runs, it ends as soon as
    // the loop starts.
    virtual void Quit(int code) = 0;

    // The installed service; a silent one that records nothing until one is installed.
    static Prompts &Current();
    // Installs a service and returns the one it replaces. The caller keeps ownership.
    static Prompts *Install(Prompts *prompts);

protected:
    // Hands the link to the desktop; true when the desktop took it.
    virtual bool OpenURL(const QUrl &url) = 0;

private:
    // Beeps and says what could not be shown, which item, and why.
    void tellNotShown(const QString &message, const QString &item, const QString &why);
};
