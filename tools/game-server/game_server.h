#pragma once
// The development game server: it speaks the client's framing and sproto packages, answers
// requests, pushes "heartbeat", and can misbehave on purpose (the fault switches) so tests and
// the demo see the client cope. For tests and the demo only; production runs on skynet.
//
// One thread runs the server's own io_context; Start and Stop are called from one thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/outcome.h"

struct GameServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  int pushEverySeconds = 5;
  int dropAfter = -1;  // close each connection after this many responses
  int delayMs = 0;     // before each response
  bool garbage = false;      // one undecodable frame on each new connection
  bool split = false;        // every frame written one byte at a time
  bool oversize = false;     // one frame longer than the client's receive buffer
  bool stopReading = false;  // never read, so the client's send buffer fills
  bool silent = false;       // no heartbeat push
  double maxSeconds = 0;     // stop by itself after this long; 0: run until stopped
  std::string c2sSchema;     // empty: the built-in schemas
  std::string s2cSchema;
};

// argv after the program name; errors name the offending flag.
[[nodiscard]] engine::Outcome<GameServerOptions> ParseGameServerOptions(std::span<const std::string_view> args);

class GameServer {
 public:
  // Each received request, as "<proto> <session>", for the log and for tests.
  using RequestLog = std::function<void(const std::string& line)>;

  explicit GameServer(GameServerOptions options, RequestLog log = {});
  ~GameServer();  // Stop()
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Parses the schemas, binds and starts serving on a thread of its own; the error text when
  // it cannot.
  std::string Start();
  void Stop();
  // Blocks until Stop or the max-seconds limit.
  void Wait();
  int Port() const { return m_port; }

  int64_t Requests() const { return m_requests; }
  int64_t Responses() const { return m_responses; }
  int64_t Connections() const { return m_connections; }

  struct Impl;

 private:
  void AcceptNext();

  GameServerOptions m_options;
  RequestLog m_log;
  std::shared_ptr<Impl> m_impl;
  std::thread m_thread;
  int m_port = 0;
  std::atomic<int64_t> m_requests{0};
  std::atomic<int64_t> m_responses{0};
  std::atomic<int64_t> m_connections{0};
  friend struct GameServerSession;
};

// Frames a payload: u16 big-endian length, then the bytes.
std::vector<uint8_t> FramePayload(std::span<const uint8_t> payload);
