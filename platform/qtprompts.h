#pragma once

#include "platform/prompts.h"

// The prompts of the running program: Qt dialogs parented to the active window.
class QtPrompts final : public Prompts
{
public:
    void MsgBox(const QString &text) override;
    void Notice(const QString &text, std::chrono::seconds shown) override;
    void MessageDialog(const QString &message, const QString &explanation) override;
    void Beep() override;
    QString SelectFolder(const QString &title) override;
    void Quit(int code) override;

protected:
    bool OpenURL(const QUrl &url) override;
};
