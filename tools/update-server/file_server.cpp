/*
 * Serves the files under a root folder over HTTP/1.1 or HTTPS, with coroutines on one asio
 * io_context. The constructor binds the port, so it can be asked for before Run, which starts the
 * accept loop and blocks. Each connection gets its own coroutine that reads a request head, has
 * Plan choose status, headers and byte range, logs the result, then sends headers and body. Plan
 * does not touch the stream, and the file's bytes are read only while sending. The connections
 * share the options, which are not changed after construction, and the log.
 */
#include "tools/update-server/file_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "tools/update-server/http/http_message.h"

namespace update_server {

namespace {
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;

// Limits the per-connection buffer. When it fills up with no blank line in it, the read throws and
// the connection closes without an answer.
constexpr size_t MAX_HEAD_BYTES = 16 * 1024;
constexpr size_t CHUNK_BYTES = 256 * 1024;
// A rate-limited body goes out in slices of about this many milliseconds.
constexpr uint64_t RATE_SLICE_MS = 50;

const char* ContentType(const std::string& path) {
  auto ends = [&](const char* suffix) { return path.ends_with(suffix); };
  if (ends(".json")) return "application/json";
  if (ends(".zip")) return "application/zip";
  if (ends(".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Owns the descriptor, so it is closed even when a write throws in the middle of a body. Copying
// is off because two owners would close the same descriptor twice.
class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

// With filePath set, the body is `length` bytes of that file from offset `first`; otherwise it is
// `body`. `length` is also sent as Content-Length, so it must match what the body will hold.
struct Response {
  int status = 200;
  std::string extraHeaders;
  std::string body;           // for generated answers
  std::optional<std::string> filePath;
  uint64_t first = 0;
  uint64_t length = 0;
};
}  // namespace

struct FileServer::Impl {
  ServerOptions options;
  std::ostream& log;
  std::mutex logMutex;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::optional<asio::ssl::context> tls;
  // Registering the signals replaces their default action, so from construction on they no longer
  // end the process by themselves; Run waits for them.
  asio::signal_set signals{io, SIGINT, SIGTERM};

  Impl(ServerOptions opts, std::ostream& out) : options(std::move(opts)), log(out) {}

  void LogLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    log << line << '\n';
    log.flush();
  }

  // The checks go from method to forced status to path to range, and the first that applies
  // settles the answer.
  Response Plan(const RequestHead& request) {
    Response response;
    // Overwrites whatever was planned so far, dropping the file and its headers, so it can also be
    // used late, as for the 416.
    auto text = [&](int status, std::string extra = {}) {
      response.status = status;
      response.extraHeaders = std::move(extra);
      response.body = std::to_string(status) + " " + ReasonPhrase(status) + "\n";
      response.filePath.reset();
      response.length = response.body.size();
      return response;
    };
    if (request.method != "GET" && request.method != "HEAD") return text(405, "Allow: GET, HEAD\r\n");
    // Comes before the file lookup, so a status can be forced for a path that has no file.
    if (auto forced = options.statusByPath.find(request.path); forced != options.statusByPath.end()) {
      return text(forced->second);
    }
    if (!IsSafePath(request.path)) return text(404);
    // The leading slash has to go: joining a folder with an absolute path would discard the
    // folder. The path check above must come first, because the join itself does not stop ".."
    // from leaving the root.
    const std::string path = (options.root / request.path.substr(1)).string();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return text(404);
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    response.filePath = path;
    response.extraHeaders = std::string("Accept-Ranges: bytes\r\nContent-Type: ") + ContentType(path) + "\r\n";
    response.length = size;
    auto rangeHeader = request.Header("Range");
    if (!rangeHeader || options.ignoreRange) return response;
    ByteRange range = ResolveRange(*rangeHeader, size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) return text(416, "Content-Range: bytes */" + std::to_string(size) + "\r\n");
    if (range.kind == ByteRange::Kind::Whole) return response;
    // Moves the start to a wrong place, to 0 or, if it was 0, to 1. Content-Range reports the
    // moved start, so a client can notice: "bytes=7-" on 10 bytes is answered with 0-9/10.
    if (options.wrongRangeStart && size > 1) range.first = range.first > 0 ? 0 : 1;
    response.status = 206;
    response.first = range.first;
    // `last` is inclusive: 7-9 is 3 bytes.
    response.length = range.last - range.first + 1;
    response.extraHeaders += "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                             std::to_string(size) + "\r\n";
    return response;
  }

  template <class Stream>
  awaitable<bool> SendBody(Stream& stream, const Response& response) {
    if (!response.filePath) {
      co_await asio::async_write(stream, asio::buffer(response.body), use_awaitable);
      co_return true;
    }
    FileHandle file(*response.filePath);
    if (file.Fd() < 0) co_return false;
    std::vector<char> chunk(CHUNK_BYTES);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    const auto started = std::chrono::steady_clock::now();
    uint64_t sent = 0;
    // Content-Length has already promised the full length, so stopping at dropAfter leaves the
    // client with a body cut short.
    const uint64_t limit = options.dropAfter ? std::min(*options.dropAfter, response.length) : response.length;
    // At 100000 bytes per second a slice is 100000 * 50 / 1000 = 5000 bytes. Below 20 bytes per
    // second the division gives 0, and the minimum of 1 keeps the read from asking for nothing,
    // which would look like the end of the file.
    const uint64_t slice = options.rateBytesPerSecond ? std::max<uint64_t>(1, options.rateBytesPerSecond * RATE_SLICE_MS / 1000) : CHUNK_BYTES;
    while (sent < limit) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>({limit - sent, CHUNK_BYTES, slice}));
      const ssize_t got = ::pread(file.Fd(), chunk.data(), want, static_cast<off_t>(response.first + sent));
      if (got <= 0) co_return false;  // the file shrank under us: end the connection
      co_await asio::async_write(stream, asio::buffer(chunk.data(), static_cast<size_t>(got)), use_awaitable);
      sent += static_cast<uint64_t>(got);
      if (options.rateBytesPerSecond) {
        // The deadline counts from the start of the body, not from the last slice, so time spent
        // writing does not add up: 20000 bytes at 100000 per second are due 0.2 s after the start.
        timer.expires_at(started + std::chrono::microseconds(sent * 1'000'000 / options.rateBytesPerSecond));
        co_await timer.async_wait(use_awaitable);
      }
    }
    co_return sent == response.length;  // false after --drop-after: the caller closes
  }

  template <class Stream>
  awaitable<void> Serve(Stream& stream) {
    // Lives as long as the connection: a read may take in bytes beyond the head, and those are the
    // start of the next pipelined request.
    std::string buffer;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
      // Throws when the client closes, which is how an idle keep-alive connection leaves this
      // endless loop.
      const size_t headEnd = co_await asio::async_read_until(stream, asio::dynamic_buffer(buffer, MAX_HEAD_BYTES), "\r\n\r\n", use_awaitable);
      const std::string head = buffer.substr(0, headEnd);
      buffer.erase(0, headEnd);
      std::string error;
      std::optional<RequestHead> request = ParseRequestHead(head, &error);
      Response response;
      // Stays false for both 400 answers below, since after a malformed head or an unread body the
      // start of the next request is unknown.
      bool keepAlive = false;
      std::string requestText = "- -";
      if (!request) {
        response.status = 400;
        response.body = "400 Bad Request: " + error + "\n";
        response.length = response.body.size();
      } else {
        requestText = request->method + " " + request->target;
        if (auto range = request->Header("Range")) requestText += " range=" + *range;
        // Request bodies have no use here; refusing them keeps the stream in step.
        if (request->Header("Content-Length").value_or("0") != "0" || request->Header("Transfer-Encoding")) {
          response.status = 400;
          response.body = "400 Bad Request: request bodies are not accepted\n";
          response.length = response.body.size();
        } else {
          response = Plan(*request);
          keepAlive = request->keepAlive;
        }
      }
      // Written before anything is sent, so the length is the planned one, even for HEAD or a body
      // that is dropped midway.
      LogLine(requestText + " -> " + std::to_string(response.status) + " " + std::to_string(response.length));
      if (options.stallHeadersMs) {
        timer.expires_after(std::chrono::milliseconds(options.stallHeadersMs));
        co_await timer.async_wait(use_awaitable);
      }
      std::string headers = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n" +
                            "Content-Length: " + std::to_string(response.length) + "\r\n" + response.extraHeaders +
                            (keepAlive ? "" : "Connection: close\r\n") + "\r\n";
      co_await asio::async_write(stream, asio::buffer(headers), use_awaitable);
      // HEAD gets the same headers as GET, Content-Length included, but no body.
      const bool headOnly = request && request->method == "HEAD";
      // A body shorter than announced leaves the client waiting for the rest, so the connection
      // must end here instead of taking another request.
      if (!headOnly && !co_await SendBody(stream, response)) co_return;
      if (!keepAlive) co_return;
    }
  }

  // Takes the socket by value, so the coroutine owns it after the accept loop has moved on.
  awaitable<void> ServePlain(tcp::socket socket) {
    try {
      socket.set_option(tcp::no_delay(true));
      co_await Serve(socket);
    } catch (const std::exception&) {
      // The peer went away or sent garbage; nothing to tell anyone.
    }
    // The overload with an error code is used because the peer may already be gone, and shutdown
    // would then throw.
    asio::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
  }

  awaitable<void> ServeTls(tcp::socket socket) {
    asio::ssl::stream<tcp::socket> stream(std::move(socket), *tls);
    try {
      // Must finish before Serve, which reads and writes through the encrypted stream.
      co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
      co_await Serve(stream);
    } catch (const std::exception&) {
      // A client that rejects our certificate ends here, which is what the tests expect.
    }
    asio::error_code ignored;
    stream.lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
  }

  awaitable<void> Accept() {
    for (;;) {
      // Waits for new connections alone; each one runs in its own coroutine, so a slow or stalled
      // client does not hold up the next.
      tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
      if (tls) {
        asio::co_spawn(io, ServeTls(std::move(socket)), asio::detached);
      } else {
        asio::co_spawn(io, ServePlain(std::move(socket)), asio::detached);
      }
    }
  }
};

FileServer::FileServer(ServerOptions options, std::ostream& log) : m_impl(std::make_unique<Impl>(std::move(options), log)) {
  Impl& impl = *m_impl;
  // The certificate and key are loaded before the port is bound, so an unreadable file throws
  // without taking the port.
  if (impl.options.Tls()) {
    impl.tls.emplace(asio::ssl::context::tls_server);
    impl.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3);
    impl.tls->use_certificate_chain_file(impl.options.certFile.string());
    impl.tls->use_private_key_file(impl.options.keyFile.string(), asio::ssl::context::pem);
  }
  // The host must be a numeric address: make_address does not look up names and throws on one.
  const tcp::endpoint endpoint(asio::ip::make_address(impl.options.host), impl.options.port);
  impl.acceptor.open(endpoint.protocol());
  // Has to be set before bind, so a restart can take the port while old connections are still
  // timing out.
  impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
  asio::error_code error;
  impl.acceptor.bind(endpoint, error);
  if (error) throw std::system_error(error, "cannot listen on " + impl.options.host + ":" + std::to_string(impl.options.port));
  impl.acceptor.listen();
}

// Defined here because unique_ptr needs the full Impl to delete it, and the header just declares
// it.
FileServer::~FileServer() = default;

// Asks the socket, not the options, so with port 0 it returns the port the system picked.
uint16_t FileServer::Port() const { return m_impl->acceptor.local_endpoint().port(); }

void FileServer::Run() {
  // A cancelled wait also calls this handler, with an error set, and must not stop the server.
  m_impl->signals.async_wait([this](const asio::error_code& error, int) {
    if (!error) m_impl->io.stop();
  });
  asio::co_spawn(m_impl->io, m_impl->Accept(), asio::detached);
  m_impl->io.run();
}

// Makes Run return without waiting for open connections to finish. If it comes before Run, the
// stopped state remains and Run returns at once.
void FileServer::Stop() { m_impl->io.stop(); }

}  // namespace update_server
