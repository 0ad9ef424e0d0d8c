#pragma once

#include <cstddef>

// Heap allocations made on the main thread so far: malloc, calloc, realloc and the aligned
// forms, and operator new through them (all replaced in counting_allocator.cpp).
size_t AllocationCount();
// Of those, the ones this program's own code asked for: the game, the engine, and everything
// through operator new; not what SDL or the graphics driver allocate inside their calls.
size_t OwnAllocationCount();
