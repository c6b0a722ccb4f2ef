#include "engine/net/net_thread.h"

#include <csignal>

#include <asio.hpp>
#include <exception>
#include <string>
#include <thread>

#include "engine/log/log.h"

namespace engine {

namespace {

thread_local bool t_onNetThread = false;

struct NetThreadState {
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};

  NetThreadState() {
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([this] {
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
    }).detach();
  }
};

NetThreadState& State() {
  static NetThreadState* state = new NetThreadState();  // leaked on purpose
  return *state;
}

}  // namespace

asio::io_context& NetThread::Context() { return State().context; }

bool NetThread::IsCurrent() { return t_onNetThread; }

}  // namespace engine
