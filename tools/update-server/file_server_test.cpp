#include "tools/update-server/file_server.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/platform/file_test_util.h"

namespace update_server {
namespace {

namespace fs = std::filesystem;

// The server in this process on a free port, and raw sockets to speak HTTP/1.1 to it byte by byte.
class FileServerTest : public ::testing::Test {
 protected:
  engine::testing::TempDir dir{"file-server"};
  fs::path root = dir.Path();
  std::ostringstream log;
  std::unique_ptr<FileServer> server;
  std::thread serving;

  void SetUp() override {
    std::ofstream(root / "a.txt") << "0123456789";
    ServerOptions options;
    options.root = root;
    options.port = 0;
    server = std::make_unique<FileServer>(options, log);
    serving = std::thread([this] { server->Run(); });
  }
  void TearDown() override {
    StopServer();
  }
  // Joining the server thread also makes its log safe to read.
  void StopServer() {
    if (!serving.joinable()) return;
    server->Stop();
    serving.join();
  }

  // Sends `requests` on one connection and reads until the server closes it (or 5 s pass).
  std::string Exchange(const std::string& requests) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), server->Port()});
    asio::error_code error;
    asio::write(socket, asio::buffer(requests), error);  // the server may close before reading all
    timeval timeout{5, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    char chunk[4096];
    for (;;) {
      const size_t n = socket.read_some(asio::buffer(chunk), error);
      if (error) break;
      answer.append(chunk, n);
    }
    return answer;
  }
};

TEST_F(FileServerTest, KeepAliveServesRequestsInOrderUntilClose) {
  const std::string answer = Exchange(
      "GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /a.txt HTTP/1.1\r\nRange: bytes=7-\r\n\r\n"
      "HEAD /a.txt HTTP/1.1\r\n\r\n"
      "GET /a.txt HTTP/1.1\r\nRange: bytes=10-\r\nConnection: close\r\n\r\n"
      "GET /a.txt HTTP/1.1\r\n\r\n");  // after close: never answered
  const std::string expected =
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nAccept-Ranges: bytes\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n0123456789"
      "HTTP/1.1 206 Partial Content\r\nContent-Length: 3\r\nAccept-Ranges: bytes\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Range: bytes 7-9/10\r\n\r\n789"
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nAccept-Ranges: bytes\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
      "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 26\r\nContent-Range: bytes */10\r\nConnection: close\r\n\r\n"
      "416 Range Not Satisfiable\n";
  EXPECT_EQ(answer, expected);
  StopServer();
  EXPECT_NE(log.str().find("GET /a.txt range=bytes=7- -> 206 3"), std::string::npos) << log.str();
}

TEST_F(FileServerTest, RefusalsAnswerAndCloseOnGarbage) {
  struct Case {
    const char* request;
    const char* statusLine;
  };
  const Case cases[] = {
      {"POST /a.txt HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"GET /missing HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
      {"GET /../a.txt HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
      {"GET /a.txt HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 400 Bad Request\r\n"},
      {"garbage\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
  };
  for (const Case& c : cases) {
    const std::string answer = Exchange(c.request);
    EXPECT_TRUE(answer.starts_with(c.statusLine)) << c.request << " -> " << answer;
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << c.request;
  }
  // A head that never ends is cut off rather than buffered without bound.
  const std::string flood = "GET /a.txt HTTP/1.1\r\nX: " + std::string(64 * 1024, 'x');
  EXPECT_EQ(Exchange(flood), "");
}

}  // namespace
}  // namespace update_server
