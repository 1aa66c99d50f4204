#include "app/guardedapplication.h"
#include "app/startup.h"
#include "platform/heaparenas.h"
#include "platform/qtprompts.h"

int main(int argc, char **argv)
{
    BoundHeapArenas();
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Harrowin"));
    QtPrompts prompts;
    Prompts *const silent = Prompts::Install(&prompts);
    Startup startup;
    const int code = startup.Run();
    Prompts::Install(silent);
    return code;
}
