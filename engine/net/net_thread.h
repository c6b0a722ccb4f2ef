#pragma once
// The network thread: one asio io_context, run by one thread, on which every socket's
// resolution, connect and receive completions run.
//
// Created on first use and never destroyed (like the thread pool), so a completion still in
// flight at exit never finds its context gone. Creating it also ignores SIGPIPE for the whole
// process: a write to a socket the peer reset must fail with EPIPE, not end the game.

namespace asio {
class io_context;
}

namespace engine {

class NetThread {
 public:
  static asio::io_context& Context();
  // True on the network thread itself.
  static bool IsCurrent();
};

}  // namespace engine
