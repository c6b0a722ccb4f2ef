#include "engine/platform/thread_pool.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

// A work item that is still running after this long at exit is abandoned rather than
// letting a stuck item (a blocking read, say) hang the process on its way out.
constexpr auto EXIT_WAIT = std::chrono::seconds(2);

struct PoolState {
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::mutex mutex;
  std::condition_variable allExited;
  size_t running = 0;  // threads still inside context.run()
};

PoolState* s_state = nullptr;
thread_local bool t_isPoolThread = false;

void ThreadMain(PoolState* state) {
  t_isPoolThread = true;
  state->context.run();
  std::lock_guard lock(state->mutex);
  --state->running;
  state->allExited.notify_all();
}

}  // namespace

bool RunGuarded(const std::function<void()>& fn, const char* source) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::Exception(std::string(source) + " threw: " + e.what());
  } catch (...) {
    Log::Exception(std::string(source) + " threw a non-standard exception");
  }
  return false;
}

ThreadPool& ThreadPool::Instance() {
  static ThreadPool* pool = new ThreadPool();
  return *pool;
}

ThreadPool::ThreadPool() {
  s_state = new PoolState();
  m_threadCount = std::max<size_t>(std::thread::hardware_concurrency(), 4);
  s_state->running = m_threadCount;
  for (size_t i = 0; i < m_threadCount; ++i) std::thread(ThreadMain, s_state).detach();
  std::atexit(StopAtExit);
}

void ThreadPool::StopAtExit() {
  PoolState* state = s_state;
  state->work.reset();
  state->context.stop();
  std::unique_lock lock(state->mutex);
  // exit() called from a pool thread: that thread is not coming back to run().
  size_t self = t_isPoolThread ? 1 : 0;
  state->allExited.wait_for(lock, EXIT_WAIT, [&] { return state->running <= self; });
}

void ThreadPool::Post(WorkItem item) {
  asio::post(s_state->context, [item = std::move(item)] { RunGuarded(item, "pool work item"); });
}

bool ThreadPool::IsPoolThread() { return t_isPoolThread; }

asio::io_context& ThreadPool::Context() { return s_state->context; }

}  // namespace engine
