#pragma once
// TcpClient: one outgoing IPv4 TCP connection. Resolution, connect and receive run
// asynchronously on the network thread (net_thread.h); sending is a bounded blocking write on
// the caller's thread.
//
// Threads: any thread may call any operation; the caller serialises SendAll calls. Receiver
// calls run on the network thread, one at a time. After Close returns no Receiver call is
// running (unless Close was called from inside one) and none starts, so a receiver may point
// at state that its owner frees right after Close.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace engine {

class TcpClient {
 public:
  enum class ConnectStatus { Pending, Connected, Failed };

  class Receiver {
   public:
    virtual ~Receiver() = default;
    // Where the next bytes go; never empty.
    virtual std::span<uint8_t> Room() = 0;
    // count bytes were written at the start of the last Room(); false stops receiving.
    virtual bool OnData(size_t count) = 0;
    // Receiving stopped on its own: the peer closed (asio::error::eof) or a socket error.
    // Not called after Close.
    virtual void OnEnd(const std::error_code& error) = 0;
  };

  // Opens the IPv4 socket at once (std::system_error when it cannot), so its handle exists.
  TcpClient();
  // Close().
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  int NativeHandle() const;

  // Resolves host (a name or a dotted address; IPv4 only) and connects to its first address;
  // returns at once. Call once.
  void StartConnect(const std::string& host, uint16_t port);
  // Waits up to timeout for the connect to settle and returns where it stands.
  ConnectStatus WaitConnected(std::chrono::microseconds timeout);
  // Why the connect failed (resolution or connect error), empty otherwise.
  std::string ConnectError() const;

  // Starts receiving into the receiver; the client keeps it until receiving ends.
  void StartReceive(std::shared_ptr<Receiver> receiver);

  // Writes all bytes or fails: a write error, the peer gone, or the deadline passed
  // (std::errc::timed_out). Never raises SIGPIPE. After Close it fails with not_connected.
  std::error_code SendAll(std::span<const uint8_t> bytes, std::chrono::milliseconds deadline);

  // Stops receiving, wakes a SendAll blocked on this socket (it then fails) and closes the
  // socket. Idempotent; never blocks on the network. Returns the shutdown's error (not
  // connected: the connect never completed or the peer reset the connection), and nothing
  // once closed.
  std::error_code Close();
  bool IsClosed() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
