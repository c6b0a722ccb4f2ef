#pragma once
// Shared by the connection tests: a loopback peer that records what the client writes and
// writes what a test tells it, log capture, a recording listener and a stepped clock.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/manual_timers_test_util.h"
#include "framework/net/net_clock.h"
#include "framework/net/net_state.h"
#include "framework/net/remote_connection.h"

// Accepts one connection on 127.0.0.1 (a free port) and serves it from its own thread.
class LoopbackPeer {
 public:
  LoopbackPeer() : m_acceptor(m_context, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
    m_acceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
      if (error) return;
      m_socket.emplace(std::move(socket));
      m_accepted = true;
      Read();
    });
    m_thread = std::thread([this] { m_context.run(); });
  }
  ~LoopbackPeer() {
    m_context.stop();
    m_thread.join();
  }
  int Port() const { return m_acceptor.local_endpoint().port(); }
  bool Accepted() const { return m_accepted; }
  void WaitAccepted() const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_accepted && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Waits for the client to be accepted, so nothing is written before there is a socket.
  void Write(std::vector<uint8_t> bytes) {
    WaitAccepted();
    asio::post(m_context, [this, bytes = std::move(bytes)] {
      if (m_socket) asio::write(*m_socket, asio::buffer(bytes));
    });
  }
  void CloseClient() {
    WaitAccepted();
    asio::post(m_context, [this] {
      std::error_code ignored;
      if (m_socket) m_socket->close(ignored);
    });
  }
  // Waits until at least n bytes have arrived (or 5 s) and returns all received so far.
  std::vector<uint8_t> Received(size_t n) {
    std::unique_lock lock(m_lock);
    m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_received.size() >= n; });
    return m_received;
  }

 private:
  void Read() {
    m_socket->async_read_some(asio::buffer(m_chunk), [this](const std::error_code& error, size_t count) {
      if (error) return;
      {
        std::lock_guard lock(m_lock);
        m_received.insert(m_received.end(), m_chunk.begin(), m_chunk.begin() + static_cast<ptrdiff_t>(count));
      }
      m_arrived.notify_all();
      Read();
    });
  }

  asio::io_context m_context{1};
  asio::ip::tcp::acceptor m_acceptor;
  std::optional<asio::ip::tcp::socket> m_socket;
  std::atomic<bool> m_accepted{false};
  std::array<uint8_t, 4096> m_chunk{};
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<uint8_t> m_received;
  std::thread m_thread;
};

// A listening socket on 127.0.0.1 and a free port that never accepts by itself.
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog, int receiveBuffer = 0) {
    m_listening = ::socket(AF_INET, SOCK_STREAM, 0);
    // Inherited by the connections it queues.
    if (receiveBuffer > 0) ::setsockopt(m_listening, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    m_address.sin_family = AF_INET;
    m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(m_address);
    EXPECT_EQ(::bind(m_listening, reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address)), 0);
    EXPECT_EQ(::listen(m_listening, backlog), 0);
    ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&m_address), &length);
  }
  ~LoopbackListener() { ::close(m_listening); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int Port() const { return ntohs(m_address.sin_port); }

 protected:
  int m_listening = -1;
  sockaddr_in m_address{};
};

// Connects complete in its queue and nothing is ever read, so a client's writes soon fill the
// socket's buffers and its sends block.
class DeafListener : public LoopbackListener {
 public:
  DeafListener() : LoopbackListener(4, 4096) {}
};

// Its accept queue is full, so a further connect stays pending.
class FullListener : public LoopbackListener {
 public:
  FullListener() : LoopbackListener(0) {
    for (int i = 0; i < 4; ++i) {
      int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)::connect(filler, reinterpret_cast<sockaddr*>(&m_address), sizeof(m_address));
      m_fillers.push_back(filler);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~FullListener() {
    for (int fd : m_fillers) ::close(fd);
  }

 private:
  std::vector<int> m_fillers;
};

// Every message of the engine log while it lives, with its type.
class NetLogCapture {
 public:
  NetLogCapture() {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      std::lock_guard lock(m_lock);
      m_lines.push_back({type, text});
    });
  }
  ~NetLogCapture() {
    engine::Log::Unsubscribe(m_id);
    engine::Log::SetTerminalOutput(true);
  }
  std::vector<std::string> Of(engine::LogType type) {
    std::lock_guard lock(m_lock);
    std::vector<std::string> out;
    for (const auto& [t, text] : m_lines)
      if (t == type) out.push_back(text);
    return out;
  }
  size_t Count(engine::LogType type, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : Of(type)) n += line == text ? 1 : 0;
    return n;
  }
  bool Contains(engine::LogType type, const std::string& part) {
    for (const std::string& line : Of(type))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex m_lock;
  std::vector<std::pair<engine::LogType, std::string>> m_lines;
  engine::Log::SubscriptionId m_id = 0;
};

class RecordingListener : public INetStateListener {
 public:
  void OnNetStateChanged(NetState state, const NetStateValue& param) override {
    states.push_back(state);
    params.push_back(param);
    if (onState) onState(state);
  }
  std::vector<NetState> states;
  std::vector<NetStateValue> params;
  std::function<void(NetState)> onState;
};

// Steady and wall clocks that move only when the test says, and timers it fires by hand.
struct SteppedClock {
  std::atomic<int64_t> nanos{1'000'000'000};
  engine::ManualTimers timers;

  NetClock Make() {
    NetClock clock;
    clock.steadyNanoseconds = [this] { return nanos.load(); };
    clock.localTicks = [this] { return nanos.load() / 100; };
    clock.timers = timers.Factory();
    return clock;
  }
  void Advance(int seconds) { nanos += int64_t{seconds} * 1'000'000'000; }
};

// Steps the connection with frame time dt, sleeping a little between frames so the network
// thread can complete, until done() or 5 s of real time.
inline bool StepUntil(RemoteConnection& connection, const std::function<bool()>& done, float dt = 0.02f) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    connection.Update(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline std::vector<uint8_t> Frame(std::vector<uint8_t> payload) {
  std::vector<uint8_t> frame{static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size() & 0xFF)};
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// The server's side of the codec: reads the client's frames and writes answers and pushes.
class ServerCodec {
 public:
  ServerCodec(std::string_view c2sSchema, std::string_view s2cSchema) {
    m_rpc = SpRpc::Create(SpTypeManager::Import(c2sSchema).manager, "package");
    m_rpc->Attach(SpTypeManager::Import(s2cSchema).manager);
  }
  // Decodes the frames in bytes past the ones already read.
  std::vector<SpRpcResult> Requests(const std::vector<uint8_t>& bytes) {
    std::vector<SpRpcResult> results;
    while (bytes.size() - m_read >= 2) {
      size_t n = (size_t{bytes[m_read]} << 8) | bytes[m_read + 1];
      if (bytes.size() - m_read - 2 < n) break;
      SpStream frame(std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(m_read + 2),
                                          bytes.begin() + static_cast<ptrdiff_t>(m_read + 2 + n)));
      frame.SetTail(static_cast<int>(n));
      if (auto result = m_rpc->Dispatch(frame)) results.push_back(std::move(*result));
      m_read += n + 2;
    }
    return results;
  }
  std::vector<uint8_t> Response(int session, const SpObject* answer) {
    auto stream = m_rpc->Response(session, answer);
    auto content = stream->Content();
    return Frame({content.begin(), content.end()});
  }
  std::vector<uint8_t> Push(std::string_view proto, const SpObject* arg = nullptr) {
    auto stream = m_rpc->Request(proto, arg, 0);
    auto content = stream->Content();
    return Frame({content.begin(), content.end()});
  }

 private:
  std::unique_ptr<SpRpc> m_rpc;
  size_t m_read = 0;
};
