#include "platform/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QTimer>

Prompts::~Prompts() = default;

namespace {

// Stands in before the application installs its service: it shows nothing, never
// blocks, and still ends the program when asked to.
class SilentPrompts final : public Prompts
{
public:
    void MsgBox(const QString &text) override { qWarning().noquote() << text; }
    void MessageDialog(const QString &message, const QString &explanation) override
    {
        qWarning().noquote() << message << explanation;
    }
    void Beep() override { }
    QString SelectFolder(const QString &) override { return {}; }
    bool OpenURL(const QUrl &) override { return false; }
    void Quit(int code) override
    {
        QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
    }
};

Prompts *&installed()
{
    static SilentPrompts silent;
    static Prompts *current = &silent;
    return current;
}

} // namespace

bool Prompts::ShowURL(const QUrl &url)
{
    if (OpenURL(url))
        return true;
    Beep();
    if (url.isLocalFile()) {
        MessageDialog(QStringLiteral("The file could not be opened."),
            QDir::toNativeSeparators(url.toLocalFile())
                + QStringLiteral("\n\nNo program of the desktop opened it."));
    } else {
        // The query of a mail link is the whole message: the address says enough.
        MessageDialog(QStringLiteral("The link could not be opened."),
            url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment)
                + QStringLiteral("\n\nNo program of the desktop opened it."));
    }
    return false;
}

Prompts &Prompts::Current()
{
    return *installed();
}

Prompts *Prompts::Install(Prompts *prompts)
{
    return std::exchange(installed(), prompts);
}
