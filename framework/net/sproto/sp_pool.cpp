#include "framework/net/sproto/sp_pool.h"

#include <new>

namespace {

// Trivially destructible, so it stays readable while the thread's other objects are destroyed:
// a block freed after the lists are gone goes straight back to the heap.
thread_local bool t_ended = false;

}  // namespace

struct SpPool::Owner {
  Lists lists;

  ~Owner() {
    t_lists = nullptr;
    t_ended = true;
    for (FreeBlock*& head : lists.head) {
      while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

bool SpPool::SetUpLists() noexcept {
  if (t_lists || t_ended) return false;
  thread_local Owner owner;
  t_lists = &owner.lists;
  return true;
}

void* SpPool::AllocateSlow(size_t bytes) {
  if (bytes > MAX_BLOCK) return ::operator new(bytes);
  (void)SetUpLists();
  return ::operator new(BlockSize(bytes));
}

void SpPool::FreeSlow(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes <= MAX_BLOCK && SetUpLists()) {
    Free(block, bytes);
    return;
  }
  ::operator delete(block);
}
