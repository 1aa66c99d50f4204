#include "app/programrun.h"
#include "app/startup.h"
#include "platform/heaparenas.h"
#include "platform/quitsignals.h"

int main(int argc, char **argv)
{
    QuitSignals::Catch();
    BoundHeapArenas();
    return RunProgram(argc, argv, [] { return std::make_unique<Startup>(); });
}
