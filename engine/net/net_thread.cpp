#include "engine/net/net_thread.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <asio.hpp>
#include <exception>
#include <string>
#include <thread>

#include "engine/log/log.h"

namespace engine {

namespace {

thread_local bool t_onNetThread = false;

void StopAtExit();

struct NetThreadState {
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  std::thread thread;
  // A forked child has no such thread to stop.
  pid_t owner = ::getpid();

  NetThreadState() {
    std::signal(SIGPIPE, SIG_IGN);
    thread = std::thread([this] {
      t_onNetThread = true;
      // A handler that throws is logged; the thread goes on serving the other sockets.
      for (;;) {
        try {
          context.run();
          return;
        } catch (const std::exception& e) {
          Log::Exception(std::string("network thread: ") + e.what());
        } catch (...) {
          Log::Exception("network thread: unknown error");
        }
      }
    });
    // asio keeps its per-thread bookkeeping in statics; a completion still running while they
    // are destroyed at exit reads a freed key. Registered after they were made, so it runs first.
    std::atexit(StopAtExit);
  }
};

NetThreadState& State() {
  static NetThreadState* state = new NetThreadState();  // leaked on purpose
  return *state;
}

void StopAtExit() {
  NetThreadState& state = State();
  if (::getpid() != state.owner) return;
  state.context.stop();
  if (t_onNetThread) {
    state.thread.detach();  // exit called from a completion: it cannot wait for itself
  } else {
    state.thread.join();
  }
}

}  // namespace

asio::io_context& NetThread::Context() { return State().context; }

bool NetThread::IsCurrent() { return t_onNetThread; }

}  // namespace engine
