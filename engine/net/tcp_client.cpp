/*
 * Runs an IPv4 TCP connection in which resolving, connecting and receiving happen as completions
 * on the network thread, while sending happens on the caller's thread. The completions hold the
 * shared Impl, so they may finish after the TcpClient is gone. StartConnect leads to one settled
 * status that WaitConnected waits for; StartReceive then starts a chain of reads. Close sets a
 * flag that the completions and SendAll check, and leaves the final closing of the handle to the
 * network thread.
 */
#include "engine/net/tcp_client.h"

#include <poll.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "engine/net/net_thread.h"

namespace engine {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct TcpClient::Impl : std::enable_shared_from_this<TcpClient::Impl> {
  tcp::socket socket{NetThread::Context()};
  tcp::resolver resolver{NetThread::Context()};
  // Copied once at construction so that other threads can send, poll and shut down without
  // touching the asio socket object. It keeps its number after the close.
  int fd = -1;
  std::atomic<bool> closed{false};

  mutable std::mutex stateLock;
  std::condition_variable settled;
  ConnectStatus status = ConnectStatus::Pending;
  std::string connectError;

  // Held while a Receiver runs, so Close can promise that none is running afterwards.
  std::recursive_mutex handlerLock;
  // Held by SendAll and by the final close, so the handle is never reused under a send.
  std::mutex sendLock;

  void Settle(ConnectStatus result, std::string error) {
    {
      std::lock_guard lock(stateLock);
      // The first result wins. If Close settles a pending connect as "closed", a late completion
      // cannot overwrite it; a connection already made stays Connected here even after Close.
      if (status != ConnectStatus::Pending) return;
      status = result;
      connectError = std::move(error);
    }
    settled.notify_all();
  }

  // Only one read of a chain is outstanding, and each asks the receiver for its buffer anew. The
  // completion holds the receiver, so the buffer's owner lives until the read ends.
  void Receive(std::shared_ptr<Receiver> receiver) {
    std::span<uint8_t> room = receiver->Room();
    socket.async_read_some(asio::buffer(room.data(), room.size()),
                           [self = shared_from_this(), receiver](const std::error_code& error, size_t count) {
                             std::lock_guard lock(self->handlerLock);
                             // Checked under the lock that Close takes to set the flag, so no
                             // receiver call starts once Close has returned.
                             if (self->closed) return;
                             if (error) {
                               receiver->OnEnd(error);
                               return;
                             }
                             // The flag is read again because OnData may itself have called Close.
                             // Returning false ends the chain without an OnEnd call.
                             if (receiver->OnData(count) && !self->closed) self->Receive(receiver);
                           });
  }
};

TcpClient::TcpClient() : m_impl(std::make_shared<Impl>()) {
  // Opened before any connect so the native handle exists from the start. The family has to match
  // the resolver's IPv4 query below.
  m_impl->socket.open(tcp::v4());
  m_impl->fd = m_impl->socket.native_handle();
}

TcpClient::~TcpClient() { (void)Close(); }

int TcpClient::NativeHandle() const { return m_impl->fd; }

void TcpClient::StartConnect(const std::string& host, uint16_t port) {
  // Posted because the asio objects are not safe for concurrent use, so operations start on the
  // network thread. The host is copied since the caller's string may be gone by then.
  asio::post(NetThread::Context(), [impl = m_impl, host, port] {
    if (impl->closed) return;
    impl->resolver.async_resolve(
      tcp::v4(), host, std::to_string(port), tcp::resolver::numeric_service,
      [impl, host](const std::error_code& error, const tcp::resolver::results_type& results) {
        if (impl->closed) return;
        if (error || results.empty()) {
          impl->Settle(ConnectStatus::Failed, "cannot resolve " + host + ": " + (error ? error.message() : "no IPv4 address"));
          return;
        }
        // Only the first resolved address is tried; if it fails, the connect fails.
        impl->socket.async_connect(results.begin()->endpoint(), [impl](const std::error_code& connectError) {
          if (connectError) {
            impl->Settle(ConnectStatus::Failed, connectError.message());
            return;
          }
          // Game traffic is small requests waiting for their answers: send each at once.
          std::error_code ignored;
          impl->socket.set_option(tcp::no_delay(true), ignored);
          impl->Settle(ConnectStatus::Connected, {});
        });
      });
  });
}

TcpClient::ConnectStatus TcpClient::WaitConnected(std::chrono::microseconds timeout) {
  std::unique_lock lock(m_impl->stateLock);
  // The predicate ignores spurious wakeups and returns at once if the result is already there. On
  // timeout the status is still Pending and the caller may wait again.
  m_impl->settled.wait_for(lock, timeout, [&] { return m_impl->status != ConnectStatus::Pending; });
  return m_impl->status;
}

std::string TcpClient::ConnectError() const {
  std::lock_guard lock(m_impl->stateLock);
  return m_impl->connectError;
}

void TcpClient::StartReceive(std::shared_ptr<Receiver> receiver) {
  asio::post(NetThread::Context(), [impl = m_impl, receiver = std::move(receiver)] {
    if (!impl->closed) impl->Receive(receiver);
  });
}

std::error_code TcpClient::SendAll(std::span<const uint8_t> bytes, std::chrono::milliseconds deadline) {
  std::lock_guard lock(m_impl->sendLock);
  // The deadline covers the whole buffer, counted from when the send lock is obtained. After an
  // error, part of the data may already have been sent.
  const Clock::time_point until = Clock::now() + deadline;
  const uint8_t* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    if (m_impl->closed) return std::make_error_code(std::errc::not_connected);
    // MSG_DONTWAIT keeps this call from blocking whatever the socket's mode, so waiting happens
    // only in poll, where the deadline applies.
    ssize_t sent = ::send(m_impl->fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data += sent;
      left -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {errno, std::system_category()};
    // Rounds up so that 0.3 ms left becomes a 1 ms wait, not a zero that would report a timeout
    // early.
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (remaining <= 0) return std::make_error_code(std::errc::timed_out);
    pollfd waiting{m_impl->fd, POLLOUT, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(remaining));
    if (ready < 0 && errno != EINTR) return {errno, std::system_category()};
    // If the socket is also writable, the loop goes back to send, which reports the exact error.
    if (ready > 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(waiting.revents & POLLOUT))
      return std::make_error_code(std::errc::connection_reset);
  }
  return {};
}

std::error_code TcpClient::Close() {
  {
    // Waits for a receiver call running on the network thread. The mutex is recursive so that a
    // receiver can call Close from its own callback without deadlock. Later calls find the flag
    // set and return success.
    std::lock_guard lock(m_impl->handlerLock);
    if (m_impl->closed.exchange(true)) return {};
  }
  // Wakes a send blocked in poll and ends the pending receive; the handle stays valid until
  // the network thread closes it below.
  std::error_code error;
  // A failure here is only reported to the caller; the rest of the closing goes on.
  if (::shutdown(m_impl->fd, SHUT_RDWR) != 0) error = {errno, std::system_category()};
  m_impl->Settle(ConnectStatus::Failed, "closed");
  asio::post(NetThread::Context(), [impl = m_impl] {
    // Waits until a running SendAll has left. Closing earlier would free the descriptor number,
    // and the send could then write to an unrelated socket that received it.
    std::lock_guard lock(impl->sendLock);
    std::error_code ignored;
    impl->resolver.cancel();
    impl->socket.close(ignored);
  });
  return error;
}

bool TcpClient::IsClosed() const { return m_impl->closed; }

}  // namespace engine
