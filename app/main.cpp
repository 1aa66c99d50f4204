#include "app/programrun.h"
#include "app/startup.h"
#include "platform/heaparenas.h"

int main(int argc, char **argv)
{
    BoundHeapArenas();
    return RunProgram(argc, argv, [] { return std::make_unique<Startup>(); });
}
