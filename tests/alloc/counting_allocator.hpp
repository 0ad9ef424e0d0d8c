#pragma once

#include <cstddef>

// Heap allocations made by this program so far (operator new replaced in
// counting_allocator.cpp; the program runs on the main thread only).
size_t AllocationCount();
