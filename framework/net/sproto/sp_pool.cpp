#include "framework/net/sproto/sp_pool.h"

#include <bit>
#include <new>

namespace {

constexpr int MIN_SHIFT = std::countr_zero(SpPool::MIN_BLOCK);
constexpr int CLASS_COUNT = std::countr_zero(SpPool::MAX_BLOCK) - MIN_SHIFT + 1;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  FreeBlock* head[CLASS_COUNT] = {};
  size_t cachedBytes[CLASS_COUNT] = {};

  ~Lists();
};

// Trivially destructible, so it stays readable while the thread's other objects are destroyed:
// a block freed after the lists are gone goes straight back to the heap.
thread_local Lists* t_lists = nullptr;
thread_local bool t_ended = false;

Lists::~Lists() {
  t_lists = nullptr;
  t_ended = true;
  for (FreeBlock*& head : this->head) {
    while (head) {
      FreeBlock* next = head->next;
      ::operator delete(head);
      head = next;
    }
  }
}

Lists* ThreadLists() {
  if (t_lists || t_ended) return t_lists;
  thread_local Lists lists;
  t_lists = &lists;
  return t_lists;
}

int ClassOf(size_t bytes) {
  size_t rounded = std::bit_ceil(bytes < SpPool::MIN_BLOCK ? SpPool::MIN_BLOCK : bytes);
  return std::countr_zero(rounded) - MIN_SHIFT;
}

}  // namespace

size_t SpPool::BlockSize(size_t bytes) {
  if (bytes > MAX_BLOCK) return bytes;
  return size_t{1} << (ClassOf(bytes) + MIN_SHIFT);
}

void* SpPool::Allocate(size_t bytes) {
  if (bytes > MAX_BLOCK) return ::operator new(bytes);
  int index = ClassOf(bytes);
  if (Lists* lists = ThreadLists()) {
    if (FreeBlock* block = lists->head[index]) {
      lists->head[index] = block->next;
      lists->cachedBytes[index] -= size_t{1} << (index + MIN_SHIFT);
      return block;
    }
  }
  return ::operator new(size_t{1} << (index + MIN_SHIFT));
}

void SpPool::Free(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes > MAX_BLOCK) {
    ::operator delete(block);
    return;
  }
  int index = ClassOf(bytes);
  size_t size = size_t{1} << (index + MIN_SHIFT);
  Lists* lists = ThreadLists();
  if (!lists || lists->cachedBytes[index] + size > MAX_CACHED_BYTES) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = lists->head[index];
  lists->head[index] = free;
  lists->cachedBytes[index] += size;
}
