#include "platform/filesizelimit.h"

#include <csignal>

void LetWritesFailAtTheFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
