#pragma once

// Bounds the number of heaps the C library keeps for threads. By default it may keep
// eight per core, and every decoding and network thread then holds freed picture memory
// in a heap of its own; four shared heaps cut a long run's peak by about a fifth at the
// same speed. Call it first thing in main(), before any thread starts.
void BoundHeapArenas();
