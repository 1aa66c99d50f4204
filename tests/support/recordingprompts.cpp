/*
 * Stands in for the prompts and turns each call into a line of the log. The constructor keeps what
 * was installed before and the destructor puts it back, so nested instances must end in reverse
 * order.
 */
#include "tests/support/recordingprompts.h"

RecordingPrompts::RecordingPrompts()
    : myPrevious(Prompts::Install(this))
{ }

RecordingPrompts::~RecordingPrompts()
{
    Prompts::Install(myPrevious);
}

void RecordingPrompts::MsgBox(const QString &text)
{
    log.append(QStringLiteral("MsgBox: ") + text);
    // The line is logged first, so the callback already finds it in the log.
    if (onMsgBox)
        onMsgBox(text);
}

void RecordingPrompts::MessageDialog(const QString &message, const QString &explanation)
{
    log.append(QStringLiteral("MessageDialog: ") + message + QStringLiteral(" / ") + explanation);
}

void RecordingPrompts::Beep()
{
    log.append(QStringLiteral("Beep"));
}

QString RecordingPrompts::SelectFolder(const QString &title)
{
    log.append(QStringLiteral("SelectFolder: ") + title);
    return folderAnswer;
}

bool RecordingPrompts::OpenURL(const QUrl &url)
{
    log.append(QStringLiteral("ShowURL: ") + url.toString());
    return desktopOpens;
}

void RecordingPrompts::Quit(int code)
{
    // Only recorded: control returns to the caller, whose code after the call still runs.
    log.append(QStringLiteral("Quit: ") + QString::number(code));
}
