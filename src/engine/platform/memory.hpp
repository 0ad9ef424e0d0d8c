#pragma once

namespace engine {

// The C library's allocator, kept from holding on to memory the game is done with.
//
// Big blocks (decoded pictures, the driver's copies of textures) are each mapped on their own
// and given back to the system when freed; the allocator would otherwise raise that limit after
// the first such block is freed and take later ones from the heap, where a level's picture left
// behind leaves a hole the next one may not fit. Called once at start.
void KeepBigBlocksApart();

// Gives the free memory at the top and in the middle of the heap back to the system; for scene
// changes, where much was freed at once.
void GiveBackFreeMemory();

}  // namespace engine
