#pragma once
// Work that other threads hand to the main thread. Any thread posts; the frame loop calls
// Drain() once per frame on the main thread, which runs what was posted before it started,
// in posting order. Items posted while a drain runs (also by the items themselves) wait for
// the next frame, so a self-reposting item cannot stall a frame.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Item = std::function<void()>;

  // The queue the engine's frame loop drains; created on first use, never destroyed.
  static MainThreadQueue& Instance();

  // Thread-safe. An empty item is ignored.
  void Post(Item item);

  // Runs the queued items; an item that throws is logged (engine::Log, type Exception) and
  // the rest still run. Returns how many items ran, thrown ones included.
  size_t Drain();

  size_t PendingCount() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<Item> m_items;
};

}  // namespace engine
