/*
 * Runs TcpClient against a real listener on the loopback interface, with the test thread playing
 * the remote peer. Connecting is asynchronous, so each test first waits for the connect to settle
 * before it sends, receives or closes. Received bytes arrive on the network thread in a shared
 * collector, which the test thread polls up to a deadline. The cases are a full exchange, a
 * refused connect, and a send that blocks because the peer never reads.
 */
#include "engine/net/tcp_client.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Collects what arrives; counts calls made after its owner closed the client.
struct Collector : TcpClient::Receiver {
  // Guards bytes: OnData appends on the network thread while the test thread polls Size.
  std::mutex lock;
  std::vector<uint8_t> bytes;
  // Smaller than the largest burst, so 300 bytes need at least five OnData calls (4 * 64 = 256,
  // then 44).
  std::array<uint8_t, 64> room{};
  std::atomic<int> ends{0};
  std::span<uint8_t> Room() override { return room; }
  bool OnData(size_t count) override {
    std::lock_guard guard(lock);
    // The bytes are copied out before returning, because the next Room hands out the same array
    // again.
    bytes.insert(bytes.end(), room.begin(), room.begin() + static_cast<ptrdiff_t>(count));
    return true;
  }
  void OnEnd(const std::error_code&) override { ++ends; }
  size_t Size() {
    std::lock_guard guard(lock);
    return bytes.size();
  }
};

class TcpClientTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, which Port reads back. The acceptor listens from here
  // on, so a client can start connecting before accept is called.
  TcpClientTest() : acceptor(context, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {}
  uint16_t Port() const { return acceptor.local_endpoint().port(); }

  // Declared before the acceptor, which is constructed from it and must be destroyed first.
  asio::io_context context;
  asio::ip::tcp::acceptor acceptor;
};

TEST_F(TcpClientTest, ConnectsReceivesAndSends) {
  TcpClient client;
  EXPECT_GE(client.NativeHandle(), 0);
  client.StartConnect("127.0.0.1", Port());
  asio::ip::tcp::socket peer = acceptor.accept();
  ASSERT_EQ(client.WaitConnected(std::chrono::seconds(5)), TcpClient::ConnectStatus::Connected);
  auto collector = std::make_shared<Collector>();
  client.StartReceive(collector);

  // Bursts larger than the room, of exactly the room and shorter, each written once the last
  // was taken: receiving reads on after a full room and waits for the next bytes after a short one.
  std::vector<uint8_t> down;
  // One deadline shared by all bursts and by the wait for OnEnd below, so a hang costs about five
  // seconds in total.
  const auto until = Clock::now() + std::chrono::seconds(5);
  for (size_t burst : {300, 1, 64, 128, 5}) {
    std::vector<uint8_t> bytes(burst);
    // Values carry on from the total so far, modulo 256, so lost or reordered bytes show: the
    // second burst is the single byte 300 - 256 = 44.
    for (size_t i = 0; i < burst; ++i) bytes[i] = static_cast<uint8_t>(down.size() + i);
    asio::write(peer, asio::buffer(bytes));
    down.insert(down.end(), bytes.begin(), bytes.end());
    while (collector->Size() < down.size() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(collector->Size(), down.size()) << "after the burst of " << burst;
  }
  EXPECT_EQ(collector->bytes, down);

  const std::vector<uint8_t> up = {1, 2, 3, 4, 5};
  // An error_code converts to true when it holds an error, so EXPECT_FALSE means the send
  // succeeded.
  EXPECT_FALSE(client.SendAll(up, std::chrono::milliseconds(500)));
  std::vector<uint8_t> got(up.size());
  asio::read(peer, asio::buffer(got));
  EXPECT_EQ(got, up);

  // The peer leaving ends receiving through OnEnd; after Close nothing more is reported.
  peer.close();
  while (collector->ends == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(collector->ends, 1);
  client.Close();
  EXPECT_EQ(client.SendAll(up, std::chrono::milliseconds(500)), std::make_error_code(std::errc::not_connected));
}

TEST_F(TcpClientTest, RefusedConnectFailsWithItsReason) {
  // Read before the close, since a closed acceptor has no local endpoint. With nobody listening on
  // that port the connect is refused.
  const uint16_t port = Port();
  acceptor.close();
  TcpClient client;
  client.StartConnect("127.0.0.1", port);
  EXPECT_EQ(client.WaitConnected(std::chrono::seconds(5)), TcpClient::ConnectStatus::Failed);
  EXPECT_FALSE(client.ConnectError().empty());
  const std::error_code closed = client.Close();
  EXPECT_TRUE(closed == std::errc::not_connected) << "the close reports the failed shutdown: " << closed.message();
  EXPECT_FALSE(client.Close()) << "once";
}

TEST_F(TcpClientTest, SendToAPeerThatDoesNotReadEndsAtItsDeadlineOrAtClose) {
  // Set before the client connects, so that the accepted socket starts with the small buffer and
  // the sender is held up early.
  acceptor.set_option(asio::socket_base::receive_buffer_size(4096));
  TcpClient client;
  client.StartConnect("127.0.0.1", Port());
  asio::ip::tcp::socket peer = acceptor.accept();
  ASSERT_EQ(client.WaitConnected(std::chrono::seconds(5)), TcpClient::ConnectStatus::Connected);
  // 8 MiB; the test relies on this being more than the socket buffers on both sides can take.
  const std::vector<uint8_t> bulk(8 << 20, 0x5A);

  auto start = Clock::now();
  EXPECT_EQ(client.SendAll(bulk, std::chrono::milliseconds(200)), std::make_error_code(std::errc::timed_out));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));

  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.Close();
  });
  start = Clock::now();
  // Close comes after about 50 ms and the deadline is 10 s, so failing in under 2 s shows that the
  // close ended the send and not the time-out.
  EXPECT_TRUE(client.SendAll(bulk, std::chrono::seconds(10)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "Close wakes the blocked send";
  closer.join();
}

}  // namespace
}  // namespace engine
