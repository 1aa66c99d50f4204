// harrowin-decoder PARENT: runs Qt's image readers for the program whose process number is
// PARENT, which starts it, on its standard input and output (see DecoderServer). Qt's readers
// can neither be interrupted nor asked what they will allocate, so the program bounds this
// process instead: its data and processor time, for each request. Built without sanitizers,
// whose shadow memory would make those limits unusable.
#include <csignal>

#include <QByteArray>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "pictures/decoder/decoderserver.h"
#include "pictures/decoder/outofmemory.h"

int main(int argc, char **argv)
{
    // Killed with its parent; one whose parent has gone already ends at once.
    if (argc != 2 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0
        || QByteArray(argv[1]).toLongLong() != ::getppid())
        return 1;
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    // One heap, and every large picture in memory of its own, given back to the system when
    // freed: what the process holds at rest stays the same from one request to the next.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    OutOfMemory::Install(STDOUT_FILENO);
    DecoderServer server(STDIN_FILENO, STDOUT_FILENO);
    server.Prepare();
    return server.Run();
}
