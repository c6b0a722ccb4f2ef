#pragma once
// SpPool: blocks for sproto values (table slots, array storage, long text) from per-thread
// free lists in power-of-two size classes, so decoding a message in steady state makes no
// heap call. A block may be freed on another thread than the one that took it; it then joins
// that thread's lists. Each thread keeps at most MAX_CACHED_BYTES per class; the rest goes
// back to the heap, and a thread's lists are emptied when it ends.

#include <cstddef>

class SpPool {
 public:
  static constexpr size_t MIN_BLOCK = 32;
  static constexpr size_t MAX_BLOCK = 64 * 1024;  // larger blocks come from the heap directly
  static constexpr size_t MAX_CACHED_BYTES = 256 * 1024;

  // At least `bytes` bytes, aligned for any value type; throws std::bad_alloc.
  static void* Allocate(size_t bytes);
  // `bytes` must be what was asked of Allocate for this block.
  static void Free(void* block, size_t bytes) noexcept;
  // Size of the block Allocate(bytes) gives, so callers may use the slack.
  static size_t BlockSize(size_t bytes);
};
