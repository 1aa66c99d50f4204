#include "platform/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

Prompts::~Prompts() = default;

void Prompts::Notice(const QString &text, std::chrono::seconds)
{
    MsgBox(text);
}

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
    const QString why = QStringLiteral("No program of the desktop opened it.");
    if (url.isLocalFile()) {
        tellNotShown(QStringLiteral("The file could not be opened."),
            QDir::toNativeSeparators(url.toLocalFile()), why);
    } else {
        // The query of a mail link is the whole message: the address says enough.
        tellNotShown(QStringLiteral("The link could not be opened."),
            url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment), why);
    }
    return false;
}

// The desktop is asked only for a folder that can be shown: given a folder that is gone, it
// may show an error of its own, or nothing.
bool Prompts::ShowFolder(const QString &path)
{
    const QFileInfo folder(path);
    QString why;
    if (!folder.exists())
        why = QStringLiteral("It does not exist: it may have been moved or deleted.");
    else if (!folder.isDir())
        why = QStringLiteral("It is not a folder.");
    else if (!folder.isReadable() || !folder.isExecutable())
        why = QStringLiteral("You have no permission to open it.");
    else if (OpenURL(QUrl::fromLocalFile(path)))
        return true;
    else
        why = QStringLiteral("No program of the desktop showed it: a file manager may be missing.");
    tellNotShown(
        QStringLiteral("The folder could not be shown."), QDir::toNativeSeparators(path), why);
    return false;
}

void Prompts::tellNotShown(const QString &message, const QString &item, const QString &why)
{
    Beep();
    MessageDialog(message, item + QStringLiteral("\n\n") + why);
}

Prompts &Prompts::Current()
{
    return *installed();
}

Prompts *Prompts::Install(Prompts *prompts)
{
    return std::exchange(installed(), prompts);
}
