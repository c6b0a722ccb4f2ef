#pragma once
// The process-wide thread pool: work items and pool timers run on its threads.
//
// Created on first use and never destroyed, so a work item or timer still in flight at exit
// never finds the pool gone. At process exit (atexit) the pool stops taking new handlers and
// waits a bounded time for the running ones to finish, so handlers do not run while the
// rest of the process is being torn down.

#include <cstddef>
#include <functional>

namespace asio {
class io_context;
}

namespace engine {

class ThreadPool {
 public:
  using WorkItem = std::function<void()>;

  static ThreadPool& Instance();

  // Runs item on a pool thread, soon. An exception it throws is logged (engine::Log, type
  // Exception) and goes no further. Items posted after the pool stopped at exit are dropped.
  void Post(WorkItem item);

  // max(hardware threads, 4): timers and blocking work items share the pool.
  size_t ThreadCount() const { return m_threadCount; }

  // True on one of this pool's threads.
  static bool IsPoolThread();

  // The pool's asio context, for timers and sockets that complete on the pool.
  asio::io_context& Context();

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

 private:
  ThreadPool();
  ~ThreadPool() = delete;  // leaked on purpose
  static void StopAtExit();

  size_t m_threadCount = 0;
};

// Runs fn and logs what it throws under the name of its source; false when it threw.
bool RunGuarded(const std::function<void()>& fn, const char* source);

}  // namespace engine
