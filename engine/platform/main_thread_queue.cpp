#include "engine/platform/main_thread_queue.h"

#include "engine/platform/thread_pool.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue* queue = new MainThreadQueue();
  return *queue;
}

void MainThreadQueue::Post(Item item) {
  if (!item) return;
  std::lock_guard lock(m_mutex);
  m_items.push_back(std::move(item));
}

size_t MainThreadQueue::Drain() {
  // A local batch keeps a Drain() called from inside an item harmless.
  std::vector<Item> batch;
  {
    std::lock_guard lock(m_mutex);
    batch.swap(m_items);
  }
  for (auto& item : batch) RunGuarded(item, "main-thread work item");
  return batch.size();
}

size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

}  // namespace engine
