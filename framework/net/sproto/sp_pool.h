#pragma once
// SpPool: blocks for sproto values (table slots, array storage, long text) from per-thread
// free lists in power-of-two size classes, so decoding a message in steady state makes no
// heap call. A block may be freed on another thread than the one that took it; it then joins
// that thread's lists. Each thread keeps at most MAX_CACHED_BYTES per class; the rest goes
// back to the heap, and a thread's lists are emptied when it ends.

#include <bit>
#include <cstddef>

class SpPool {
 public:
  static constexpr size_t MIN_BLOCK = 32;
  static constexpr size_t MAX_BLOCK = 64 * 1024;  // larger blocks come from the heap directly
  static constexpr size_t MAX_CACHED_BYTES = 256 * 1024;

  // At least `bytes` bytes, aligned for any value type; throws std::bad_alloc.
  static void* Allocate(size_t bytes) {
    if (bytes <= MAX_BLOCK) {
      int index = ClassOf(bytes);
      if (Lists* lists = t_lists) {
        if (FreeBlock* block = lists->head[index]) {
          lists->head[index] = block->next;
          lists->cachedBytes[index] -= size_t{1} << (index + MIN_SHIFT);
          return block;
        }
      }
    }
    return AllocateSlow(bytes);
  }
  // `bytes` must be what was asked of Allocate for this block.
  static void Free(void* block, size_t bytes) noexcept {
    if (block && bytes <= MAX_BLOCK) {
      int index = ClassOf(bytes);
      size_t size = size_t{1} << (index + MIN_SHIFT);
      if (Lists* lists = t_lists; lists && lists->cachedBytes[index] + size <= MAX_CACHED_BYTES) {
        auto* free = static_cast<FreeBlock*>(block);
        free->next = lists->head[index];
        lists->head[index] = free;
        lists->cachedBytes[index] += size;
        return;
      }
    }
    FreeSlow(block, bytes);
  }
  // Size of the block Allocate(bytes) gives, so callers may use the slack.
  static size_t BlockSize(size_t bytes) {
    if (bytes > MAX_BLOCK) return bytes;
    return size_t{1} << (ClassOf(bytes) + MIN_SHIFT);
  }

 private:
  static constexpr int MIN_SHIFT = std::countr_zero(MIN_BLOCK);
  static constexpr int CLASS_COUNT = std::countr_zero(MAX_BLOCK) - MIN_SHIFT + 1;

  struct FreeBlock {
    FreeBlock* next;
  };
  struct Lists {
    FreeBlock* head[CLASS_COUNT] = {};
    size_t cachedBytes[CLASS_COUNT] = {};
  };

  static int ClassOf(size_t bytes) { return bytes <= MIN_BLOCK ? 0 : std::bit_width(bytes - 1) - MIN_SHIFT; }
  struct Owner;
  // The heap, after setting up this thread's lists on first use (none once the thread ends).
  static void* AllocateSlow(size_t bytes);
  static void FreeSlow(void* block, size_t bytes) noexcept;
  // True when it has just made this thread's lists.
  static bool SetUpLists() noexcept;

  // Constant-initialised, so reading it needs no per-access initialisation check.
  static constinit inline thread_local Lists* t_lists = nullptr;
};
