#include "app/programrun.h"

#include <QtDebug>

#include "app/guardedapplication.h"
#include "app/startup.h"
#include "pictures/picturejudge.h"
#include "platform/cothread.h"
#include "platform/downloadmachinery.h"
#include "platform/qtprompts.h"

namespace {

// What the threads still await has ended by then, so they end within a few turns of the
// event loop; this only keeps a thread stuck on something else from holding the program.
constexpr std::chrono::seconds threadsEndWithin { 10 };

} // namespace

int RunProgram(int argc, char **argv, const std::function<std::unique_ptr<Startup>()> &makeStartup)
{
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Harrowin"));
    DownloadMachinery machinery;
    PictureJudge pictures(machinery);
    QtPrompts prompts;
    Prompts *const silent = Prompts::Install(&prompts);
    const std::unique_ptr<Startup> startup = makeStartup();
    const int code = startup->Run();
    // What still runs is cancelled and waited for while every object it reaches exists: the
    // transfers and picture tests, then the threads that awaited them, which see their end
    // and stop. A message on the way out goes to the log instead of waiting for a person.
    machinery.Stop();
    Prompts::Install(silent);
    if (!CoThread::EndAll(threadsEndWithin))
        qWarning("Some threads had not ended when the program ended");
    return code;
}
