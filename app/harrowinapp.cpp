#include "app/harrowinapp.h"

#include <new>

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/activitygrid.h"
#include "foundation/linksharing.h"
#include "foundation/qvlogmanager.h"
#include "foundation/qvtools.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

namespace {

const QString eventPlace = QStringLiteral("Window1.EventHandlers.Open");

template<typename T>
bool is(const RuntimeException *exception)
{
    return dynamic_cast<const T *>(exception) != nullptr;
}

} // namespace

HarrowinApp::HarrowinApp() = default;

HarrowinApp::~HarrowinApp() = default;

QString HarrowinApp::ApplicationName() const
{
    const QString file = QCoreApplication::applicationFilePath();
    if (file.isEmpty())
        throw NilObjectException(QStringLiteral("The program's file is unknown"));
    return QFileInfo(file).fileName();
}

ActivityGrid *HarrowinApp::theWorkWindow() const
{
    return dynamic_cast<ActivityGrid *>(myWorkWindow.data());
}

template<typename Body>
void HarrowinApp::guardEvent(Body body)
{
    try {
        body();
    } catch (const RuntimeException &exception) {
        if (!QVTools::HandleException(&exception, eventPlace))
            throw;
    } catch (const std::exception &exception) {
        // A failure from outside the system's own classes is reported like any other.
        const RuntimeException generic(QString::fromUtf8(exception.what()));
        QVTools::HandleException(&generic, eventPlace);
    }
}

void HarrowinApp::Open()
{
    guardEvent([this] { Init(); });
}

void HarrowinApp::Close()
{
    guardEvent([] {});
}

void HarrowinApp::Init()
{
    myLogManager = MakeLogManager();
    if (!myLogManager) {
        Prompts::Current().MsgBox(QStringLiteral("Problem launching application [E-S-1]"));
        Prompts::Current().Quit(1);
        return;
    }
    myLogManager->SetEnabled(true);
}

std::unique_ptr<QVLogManager> HarrowinApp::MakeLogManager()
{
    try {
        return std::make_unique<QVLogManager>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool HarrowinApp::UnhandledException(std::exception_ptr exception)
{
    Q_UNUSED(exception); // the bug-report form that shows it is not part of this program yet
    // A failure while telling the user about the last one must not start the same path
    // again and again: the program ends at once.
    if (!myHandlingUnhandled) {
        myHandlingUnhandled = true;
        try {
            Prompts::Current().MsgBox(
                    QStringLiteral("Due to a severe system error, the application needs to quit."
                                   "\n\nPlease send a bug report form."));
        } catch (...) {
        }
    }
    Prompts::Current().Quit(-1);
    return true;
}

QString HarrowinApp::DescribeException(const RuntimeException *exception)
{
    if (is<NilObjectException>(exception))
        return QStringLiteral("NOE");
    if (is<IllegalCastException>(exception))
        return QStringLiteral("ICE");
    if (is<KeyNotFoundException>(exception))
        return QStringLiteral("KNFE");
    if (is<OutOfMemoryException>(exception))
        return QStringLiteral("OOME");
    if (is<OutOfBoundsException>(exception))
        return QStringLiteral("OOBE");
    if (is<RegExException>(exception))
        return QStringLiteral("REE");
    if (is<ShellNotAvailableException>(exception))
        return QStringLiteral("SNAE");
    if (is<StackOverflowException>(exception))
        return QStringLiteral("SOE");
    if (is<TypeMismatchException>(exception))
        return QStringLiteral("TME");
    if (is<UnsupportedFormatException>(exception))
        return QStringLiteral("USFE");
    return QStringLiteral("GE");
}
