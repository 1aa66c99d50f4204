#include "platform/heaparenas.h"

#include <malloc.h>

void BoundHeapArenas()
{
    mallopt(M_ARENA_MAX, 4);
}
