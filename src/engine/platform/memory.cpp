#include "engine/platform/memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void KeepBigBlocksApart() {
#if defined(__GLIBC__)
    // glibc's own starting value, fixed: setting it stops the allocator from moving it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine
