// Large heap blocks given back to the system (Linux, the C library's allocator): when they are freed, or
// all of the heap's free space at once.
#pragma once

#include <cstddef>

namespace salvek::shell {

// From this size up a block is mapped on its own and unmapped when freed.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

// The allocator maps a large block on its own by default, but once such a block is freed it raises that
// size to the freed block's, so that later blocks of a few MiB (a decoded picture, a canvas, a long
// message between processes) come from the heap and stay there as free space the process keeps:
// 16 to 18 MiB of a renderer that decoded an uploaded photograph. Fixing the size keeps every block from
// `kLargeBlockBytes` up mapped on its own. Call it first thing in a process (a forked child keeps it).
// Returns whether the allocator took the setting.
bool give_back_large_blocks();

// Gives the heap's free space back to the system at once, the blocks of every size left free in it.
// For the host, which keeps the allocator's own sizes: its display compositor takes and frees buffers of
// a window's size at every frame, which mapped on their own cost a mapping and a fresh zeroed page at
// each touch, every frame (the celebration at about twice the CPU); kept in the heap they are used again,
// and given back here once the windows are still. Returns whether anything went back.
bool give_back_free_heap();

}  // namespace salvek::shell
