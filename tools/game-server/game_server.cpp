/*
 * Serves sproto requests over TCP with fixed answers and faults chosen by options. Start imports
 * the schemas, binds, queues the first accept and then runs one io_context on a thread; each
 * accepted socket gets a session that reads length-prefixed frames, decodes them, builds answers
 * by protocol name and queues the replies. The handlers of all connections run on that one thread,
 * so session state needs no lock. A mutex guards the flag that wakes Wait, and pending handlers
 * hold the shared pointers that keep a session alive.
 */
#include "tools/game-server/game_server.h"

#include <asio.hpp>
#include <charconv>
#include <chrono>
#include <deque>

#include "engine/platform/atomic_file.h"
#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sproto_builtin.h"

using asio::ip::tcp;

// The high byte goes first: 300 bytes give 0x01 0x2C. The length is cut to 16 bits, so callers
// must keep the payload within 65535 bytes.
std::vector<uint8_t> FramePayload(std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame;
  frame.reserve(payload.size() + 2);
  frame.push_back(static_cast<uint8_t>(payload.size() >> 8));
  frame.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

namespace {

// Moves i onto the value so that the caller's loop skips it. The whole text must be a number: "40"
// passes, while "40x", an overflowing value and a negative one are refused.
bool TakeInt(std::span<const std::string_view> args, size_t& i, int& out) {
  if (i + 1 >= args.size()) return false;
  std::string_view text = args[++i];
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// The answer a request gets; any protocol the server does not know gets an empty body.
SpObject AnswerFor(const std::string& proto, const SpObject* arg) {
  SpObject answer;
  if (proto == "sayhello") {
    answer.Insert("error_code", SpObject(0));
    answer.Insert("msg", SpObject("hello " + SpObject::AsString(arg, "what", "", false)));
  } else if (proto == "login") {
    std::string token = SpObject::AsString(arg, "token", "", false);
    // An empty token makes the login fail: error_code 1, uid 0 and an empty name.
    answer.Insert("error_code", SpObject(token.empty() ? 1 : 0));
    answer.Insert("uid", SpObject(token.empty() ? 0 : 10001));
    answer.Insert("name", SpObject(token.empty() ? std::string() : "player_" + token));
  } else if (proto == "get_bag") {
    const int page = SpObject::AsInt(arg, "page", 0, false);
    SpObject items(SpObject::ArgType::Array, {});
    for (int i = 0; i < 3; ++i) {
      SpObject item;
      // Ids and names follow from the page: page 2 gives 201, 202 and 203, with counts 1, 2 and 3.
      item.Insert("id", SpObject(page * 100 + i + 1));
      item.Insert("name", SpObject("item_" + std::to_string(page * 100 + i + 1)));
      item.Insert("count", SpObject(i + 1));
      items.Append(std::move(item));
    }
    answer.Insert("items", std::move(items));
  }
  return answer;
}

std::shared_ptr<const SpTypeManager> ImportOrThrow(std::string_view text, const char* which) {
  SpImportResult imported = SpTypeManager::Import(text);
  if (!imported) throw std::runtime_error(std::string(which) + " schema: " + imported.error);
  return imported.manager;
}

}  // namespace

engine::Outcome<GameServerOptions> ParseGameServerOptions(std::span<const std::string_view> args) {
  GameServerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    auto needInt = [&](int& out) { return TakeInt(args, i, out); };
    // With no value after it, --host falls through to the unknown option error.
    if (a == "--host" && i + 1 < args.size()) {
      o.host = args[++i];
    } else if (a == "--port") {
      if (!needInt(o.port) || o.port > 65535) return engine::Fail("--port needs 0..65535");
    } else if (a == "--push-every") {
      if (!needInt(o.pushEverySeconds) || o.pushEverySeconds == 0) return engine::Fail("--push-every needs whole seconds above 0");
    } else if (a == "--drop-after") {
      if (!needInt(o.dropAfter) || o.dropAfter == 0) return engine::Fail("--drop-after needs a count above 0");
    } else if (a == "--delay-ms") {
      if (!needInt(o.delayMs)) return engine::Fail("--delay-ms needs milliseconds");
    } else if (a == "--max-seconds") {
      int seconds = 0;
      if (!needInt(seconds)) return engine::Fail("--max-seconds needs whole seconds");
      o.maxSeconds = seconds;
    } else if (a == "--garbage") {
      o.garbage = true;
    } else if (a == "--split") {
      o.split = true;
    } else if (a == "--oversize") {
      o.oversize = true;
    } else if (a == "--stop-reading") {
      o.stopReading = true;
    } else if (a == "--silent") {
      o.silent = true;
    } else if ((a == "--c2s" || a == "--s2c") && i + 1 < args.size()) {
      std::string path(args[++i]);
      auto text = engine::ReadWholeFile(path);
      if (!text) return engine::Fail(std::string(a) + ": " + text.Error());
      (a == "--c2s" ? o.c2sSchema : o.s2cSchema) = *text;
    } else {
      return engine::Fail("unknown option '" + std::string(a) + "'");
    }
  }
  // Start falls back to built-in text for each empty schema, so one file alone would be paired
  // with a built-in counterpart.
  if (o.c2sSchema.empty() != o.s2cSchema.empty()) return engine::Fail("--c2s and --s2c go together");
  return o;
}

struct GameServer::Impl {
  asio::io_context context{1};
  tcp::acceptor acceptor{context};
  asio::steady_timer lifetime{context};
  std::shared_ptr<const SpTypeManager> c2s;
  std::shared_ptr<const SpTypeManager> s2c;
  std::mutex doneLock;
  bool done = false;
  std::condition_variable doneSignal;
};

// One client connection: its own codec (sessions are per connection) and write queue.
struct GameServerSession : std::enable_shared_from_this<GameServerSession> {
  GameServer& server;
  GameServer::Impl& impl;
  tcp::socket socket;
  std::unique_ptr<SpRpc> rpc;
  asio::steady_timer pushTimer;
  std::array<uint8_t, 2> header{};
  std::vector<uint8_t> payload;
  // A deque, because the write in progress points into the front buffer and push_back leaves
  // references to existing elements valid.
  std::deque<std::vector<uint8_t>> writes;
  bool writing = false;
  bool closing = false;
  int answered = 0;

  GameServerSession(GameServer& s, GameServer::Impl& i, tcp::socket sock)
      : server(s), impl(i), socket(std::move(sock)), pushTimer(i.context) {
    // c2s covers what the client sends; s2c is attached for the heartbeat requests that go the
    // other way.
    rpc = SpRpc::Create(impl.c2s, "package");
    rpc->Attach(impl.s2c);
  }

  const GameServerOptions& options() const { return server.m_options; }

  void Begin() {
    if (options().garbage) Queue(FramePayload(std::vector<uint8_t>{0xFF, 0x13, 0x37, 0x00, 0x42, 0x99, 0x01}));
    if (options().oversize) {
      // 8191 bytes plus the two-byte length make 8193 on the wire.
      std::vector<uint8_t> big(8191, 0x11);
      Queue(FramePayload(big));
    }
    if (!options().silent) SchedulePush();
    if (!options().stopReading) ReadHeader();
  }

  void SchedulePush() {
    pushTimer.expires_after(std::chrono::seconds(options().pushEverySeconds));
    pushTimer.async_wait([self = shared_from_this()](const std::error_code& error) {
      // Cancelling cannot recall a handler whose timer has already expired, so closing is tested
      // as well as error.
      if (error || self->closing) return;
      std::unique_ptr<SpStream> push = self->rpc->Request("heartbeat", nullptr, 0);
      if (push) self->Queue(FramePayload(push->Content()));
      self->SchedulePush();
    });
  }

  void ReadHeader() {
    asio::async_read(socket, asio::buffer(header), [self = shared_from_this()](const std::error_code& error, size_t) {
      if (error) return self->Shut();
      self->payload.resize(static_cast<size_t>((self->header[0] << 8) | self->header[1]));
      asio::async_read(self->socket, asio::buffer(self->payload), [self](const std::error_code& bodyError, size_t) {
        if (bodyError) return self->Shut();
        self->OnFrame();
        // The next read starts only when this frame is done with, since header and payload are
        // reused.
        if (!self->closing) self->ReadHeader();
      });
    });
  }

  // Decodes one frame and answers it if an answer is due. A frame that does not decode to a
  // request is logged and dropped, and the connection goes on, because the length prefix has
  // already marked where the next frame starts.
  void OnFrame() {
    SpStream frame(payload);
    frame.SetTail(static_cast<int>(payload.size()));
    std::optional<SpRpcResult> result = rpc->Dispatch(frame);
    if (!result || result->Op != SpRpcOp::Request || !result->Protocol) {
      if (server.m_log) server.m_log("undecodable frame of " + std::to_string(payload.size()) + " bytes");
      return;
    }
    ++server.m_requests;
    const SpProtocol* protocol = result->Protocol;
    if (server.m_log) server.m_log(protocol->Name + " " + std::to_string(result->Session));
    // Counted and logged but not answered: session 0, or a protocol that declares neither a
    // response nor a nil one.
    if (result->Session == 0 || (!protocol->Response && !protocol->ResponseNil)) return;
    SpObject answer = AnswerFor(protocol->Name, result->Arg ? &*result->Arg : nullptr);
    std::unique_ptr<SpStream> response = rpc->Response(result->Session, protocol->Response ? &answer : nullptr);
    if (!response) return;
    std::vector<uint8_t> bytes = FramePayload(response->Content());
    if (options().delayMs <= 0) return Answer(std::move(bytes));
    // One timer per response, so later requests are still read while this one waits. The handler
    // holds the timer, whose destruction would otherwise cancel the wait.
    auto timer = std::make_shared<asio::steady_timer>(impl.context, std::chrono::milliseconds(options().delayMs));
    timer->async_wait([self = shared_from_this(), timer, bytes = std::move(bytes)](const std::error_code&) mutable {
      self->Answer(std::move(bytes));
    });
  }

  void Answer(std::vector<uint8_t> bytes) {
    // The connection may have closed during the delay.
    if (closing) return;
    ++answered;
    ++server.m_responses;
    Queue(std::move(bytes));
  }

  void Queue(std::vector<uint8_t> frame) {
    if (closing) return;
    if (options().split) {
      for (uint8_t byte : frame) writes.push_back({byte});
    } else {
      writes.push_back(std::move(frame));
    }
    // One write at a time, as overlapping async_write calls could mix the bytes of two frames. If
    // one is running, its handler goes on with the queue.
    if (!writing) WriteNext();
  }

  void WriteNext() {
    if (writes.empty()) {
      writing = false;
      // Tested once the queue is empty, so counted responses are written out before the connection
      // closes. With dropAfter 3, the third answer raises answered to 3, and Shut follows when the
      // queue has drained.
      if (options().dropAfter > 0 && answered >= options().dropAfter) Shut();
      return;
    }
    writing = true;
    asio::async_write(socket, asio::buffer(writes.front()), [self = shared_from_this()](const std::error_code& error, size_t) {
      if (error) return self->Shut();
      self->writes.pop_front();
      self->WriteNext();
    });
  }

  // Closing the socket makes pending reads and writes end with an error, and their handlers call
  // Shut again; the flag turns those calls into no-ops.
  void Shut() {
    if (closing) return;
    closing = true;
    pushTimer.cancel();
    std::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
};

GameServer::GameServer(GameServerOptions options, RequestLog log)
    : m_options(std::move(options)), m_log(std::move(log)), m_impl(std::make_shared<Impl>()) {}

GameServer::~GameServer() { Stop(); }

std::string GameServer::Start() {
  try {
    m_impl->c2s = ImportOrThrow(m_options.c2sSchema.empty() ? c2s::sproto : m_options.c2sSchema, "c2s");
    m_impl->s2c = ImportOrThrow(m_options.s2cSchema.empty() ? s2c::sproto : m_options.s2cSchema, "s2c");
    tcp::endpoint endpoint(asio::ip::make_address_v4(m_options.host), static_cast<uint16_t>(m_options.port));
    m_impl->acceptor.open(endpoint.protocol());
    // Options are set before bind and listen: address reuse affects bind, and accepted sockets
    // inherit the buffer size of the listening one.
    m_impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    // A small receive buffer makes a server that stops reading push back on the client soon.
    if (m_options.stopReading) m_impl->acceptor.set_option(asio::socket_base::receive_buffer_size(4096));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    // With port 0 the system picks the port, so the real one is read back.
    m_port = m_impl->acceptor.local_endpoint().port();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Queued before the thread starts, because run() returns at once when it has no work.
  AcceptNext();
  if (m_options.maxSeconds > 0) {
    m_impl->lifetime.expires_after(std::chrono::milliseconds(static_cast<int64_t>(m_options.maxSeconds * 1000)));
    m_impl->lifetime.async_wait([impl = m_impl](const std::error_code& error) {
      if (!error) impl->context.stop();
    });
  }
  m_thread = std::thread([impl = m_impl] {
    impl->context.run();
    // Reached after Stop or the time limit; setting done under the lock keeps Wait from missing
    // the signal.
    std::lock_guard lock(impl->doneLock);
    impl->done = true;
    impl->doneSignal.notify_all();
  });
  return {};
}

void GameServer::AcceptNext() {
  m_impl->acceptor.async_accept([this](const std::error_code& error, tcp::socket socket) {
    if (error) return;
    ++m_connections;
    std::error_code ignored;
    // Turns off Nagle's algorithm, which would hold back and merge the single-byte writes of the
    // split switch.
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<GameServerSession>(*this, *m_impl, std::move(socket))->Begin();
    AcceptNext();
  });
}

// Call it after a Start that succeeded; otherwise there is no thread to set done.
void GameServer::Wait() {
  std::unique_lock lock(m_impl->doneLock);
  m_impl->doneSignal.wait(lock, [&] { return m_impl->done; });
}

// A second call, or one after a failed Start, finds no joinable thread and returns. The join must
// come before the members are destroyed, since handlers use them. Do not call this from the log
// callback, which runs on the thread being joined.
void GameServer::Stop() {
  if (!m_thread.joinable()) return;
  m_impl->context.stop();
  m_thread.join();
}
