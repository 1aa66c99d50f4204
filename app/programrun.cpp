#include "app/programrun.h"

#include "app/guardedapplication.h"
#include "app/startup.h"
#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
#include "platform/qtprompts.h"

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
    // What still runs is cancelled and waited for while every object it reaches exists.
    machinery.Stop();
    Prompts::Install(silent);
    return code;
}
