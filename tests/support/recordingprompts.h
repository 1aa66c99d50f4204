#pragma once

#include <functional>

#include <QStringList>

#include "platform/prompts.h"

// Installs itself as the prompt service for its lifetime and records every prompt in
// order, as one line each ("MsgBox: text", "Beep", "Quit: -1", "ShowURL: link", ...). The
// folder chooser answers with `folderAnswer`.
class RecordingPrompts final : public Prompts
{
public:
    RecordingPrompts();
    ~RecordingPrompts() override;

    void MsgBox(const QString &text) override;
    void MessageDialog(const QString &message, const QString &explanation) override;
    void Beep() override;
    QString SelectFolder(const QString &title) override;
    void Quit(int code) override;

    QStringList log;
    QString folderAnswer;
    // Whether the desktop opens what it is given.
    bool desktopOpens = true;
    // Called for every message box, so a test can act while "the box is open".
    std::function<void(const QString &)> onMsgBox;

protected:
    bool OpenURL(const QUrl &url) override;

private:
    Prompts *myPrevious;
};
