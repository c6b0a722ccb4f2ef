/*
 * Runs one client connection: it encodes requests into length-prefixed frames, sends them, and
 * turns received frames into decoded results for onRecvDataFunc. Connect only starts the socket;
 * Update, called repeatedly, finishes the connect, applies time-outs, tells listeners about one
 * state at a time and dispatches queued frames. The network thread only cuts frames and queues
 * failures, each tagged with a generation so that those of a closed socket are ignored. Object
 * requests stay in m_cachePacks until answered, which lets Resend repeat them after a reconnect.
 * m_locker guards the connection's state and is taken again by nested calls, so it has to be
 * recursive.
 */
#include "framework/net/remote_connection.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

#include <asio/error.hpp>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/log/stack_trace.h"
#include "engine/net/tcp_client.h"
#include "engine/platform/format.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/net/net_data_analysis.h"
#include "framework/net/network_manager.h"
#include "framework/net/sproto/sproto_util.h"

// Byte totals shared by all connections; being unsigned 32-bit, they wrap to 0 after 4294967295.
std::atomic<uint32_t> RemoteConnection::s_recvCount{0};
std::atomic<uint32_t> RemoteConnection::s_sendCount{0};

// One socket's receive side: its buffer and the generation it reports under. It runs on the
// network thread and takes no connection lock, so Close may wait for it under m_locker.
struct RemoteConnection::ReceiveSession : engine::TcpClient::Receiver {
  RemoteConnection* owner;
  // Fixed at creation, so a failure reported after the socket was replaced still carries the old
  // number and is skipped by HandleReceiveFailures.
  uint64_t generation;
  FrameCutter cutter;

  ReceiveSession(RemoteConnection* connection, uint64_t gen) : owner(connection), generation(gen) {}

  std::span<uint8_t> Room() override { return cutter.Room(); }

  bool OnData(size_t count) override {
    if (count == 0) return true;
    owner->m_lastRecvTick = owner->m_clock.localTicks();
    owner->m_lastRecvSteady = owner->m_clock.steadyNanoseconds();
    s_recvCount.fetch_add(static_cast<uint32_t>(count));
    // Complete frames go straight into the pack queue, which Update drains later. A negative
    // oversize means that no frame broke the size limit.
    FrameCutter::Result result = cutter.Feed(count, owner->m_packQueue);
    if (result.oversize < 0) return true;
    GameLogger::LogError(engine::Format("out of size!!!!!recv data size:{0}", result.oversize));
    owner->PushReceiveFailure(generation, "NetSocket.recvCallback, exp: out of size: " + std::to_string(result.oversize));
    // The failure is only queued here; the socket is closed by HandleReceiveFailures in a later
    // Update, since Close must not run on this thread.
    return false;
  }

  void OnEnd(const std::error_code& error) override {
    // These two ends queue no failure, so they cause no Error state.
    if (error == asio::error::eof || error == asio::error::operation_aborted) return;
    owner->PushReceiveFailure(generation, "NetSocket.recvCallback, exp: " + error.message());
  }
};

RemoteConnection::RemoteConnection(NetClock clock)
    : m_clock(std::move(clock)), m_heartbeat(std::make_unique<Heartbeat>(*this, m_clock.timers)) {}

RemoteConnection::~RemoteConnection() {
  // Close has released m_locker when the heartbeat is destroyed, so a running tick that needs the
  // lock can still finish; waiting for it under the lock could deadlock.
  Close();
  m_heartbeat.reset();  // waits for a tick that is still running
}

// Builds the whole protocol host in locals and stores it only at the end, so a bad schema, a
// missing header type or an empty callback returns false and leaves the earlier m_rpc and callback
// in place. The s2c schema decodes what arrives; the attached c2s schema encodes requests.
bool RemoteConnection::Initialize(std::string_view s2c, std::string_view c2s, std::string_view head,
                                  OnRecvData recvCallback, bool encrytor) {
  try {
    SpImportResult host = SpTypeManager::Import(s2c);
    if (!host) throw std::invalid_argument("s2c schema: " + host.error);
    std::unique_ptr<SpRpc> rpc = SpRpc::Create(host.manager, head);
    if (!rpc) throw std::invalid_argument("s2c schema has no header type " + std::string(head));
    SpImportResult attach = SpTypeManager::Import(c2s);
    if (!attach) throw std::invalid_argument("c2s schema: " + attach.error);
    rpc->Attach(attach.manager);
    rpc->SetRequestHook([](SpStream& stream, int type) { return NetworkManager::OnRequestData(stream, type); });
    rpc->SetResponseHook([](SpStream& stream, const SpProtocol* protocol, int session) {
      return NetworkManager::OnResponseData(stream, protocol, session);
    });
    if (!recvCallback) throw std::invalid_argument("onRecvdataFunc == null");
    std::lock_guard lock(m_locker);
    m_rpc = std::move(rpc);
    onRecvDataFunc = std::move(recvCallback);
    setEnableCrypt(encrytor);
    return true;
  } catch (const std::exception& e) {
    GameLogger::LogError(e.what());
    return false;
  }
}

void RemoteConnection::setEnableCrypt(bool enable) {
  std::lock_guard lock(m_locker);
  m_isEnableCrypt = enable;
  if (!enable) {
    m_encrypt.reset();
  } else if (!m_encrypt) {
    // Enabling it again keeps the existing object and whatever state it holds.
    m_encrypt = std::make_unique<ProtoEncrypt>();
  }
}

// Drops the current socket and starts a new connect without waiting for it. The result arrives as
// a net state from Update; the return value is just m_bConnect, which beginReceive sets later, so
// it doesn't tell whether the start succeeded.
bool RemoteConnection::Connect(const std::string& strHost, int port, bool isReconnect) {
  std::lock_guard lock(m_locker);
  try {
    Close();
    m_passTime = 0;
    m_connectCounter = 0;
    m_isReconnect = isReconnect;
    // Checked before the cast to 16 bits, which would turn port 65536 into 0.
    if (port < 0 || port > 0xFFFF) throw std::invalid_argument("invalid port " + std::to_string(port));
    auto socket = std::make_shared<engine::TcpClient>();
    socket->StartConnect(strHost, static_cast<uint16_t>(port));
    {
      // m_socket is written with both locks held, so holding either is enough to read it. This
      // lets Close reach the socket while a send holds m_locker.
      std::lock_guard socketLock(m_socketLock);
      m_socket = socket;
    }
    // Close has also counted up if there was a socket: from generation 4, Close makes 5 and this
    // makes 6, so reports tagged 4 no longer match.
    ++m_generation;
    GameLogger::Log("ClientNet, connect: " + strHost + " port: " + std::to_string(port) +
                    " handle: " + std::to_string(socket->NativeHandle()));
    AddNetState(NetState::ConnectStart);
  } catch (const std::exception& e) {
    Close();
    m_bConnect = false;
    GameLogger::LogError(e.what());
    AddNetState(NetState::ConnectFail);
  }
  return m_bConnect;
}

int RemoteConnection::GetNextSession() {
  std::lock_guard lock(m_locker);
  return ++m_curSession;
}

void RemoteConnection::ReportUnencodableOnce(std::string_view proto) {
  // Static, so a protocol is logged once per process rather than once per connection. The own
  // mutex is needed because connections don't share m_locker.
  static std::mutex lock;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard guard(lock);
  if (reported.contains(proto)) return;
  reported.emplace(proto);
  GameLogger::LogError("Send error, protocol " + std::string(proto) +
                       " gives no package (not in the outgoing schema, or its arguments do not fit); such requests are dropped");
}

// Encodes a request as a two-byte big-endian length followed by the payload. The length is unknown
// until encoding ends, so two zero bytes hold its place and are overwritten. The returned span
// points into m_sendStream and is valid until that stream is next used; an empty span means that
// nothing can be sent.
std::span<const uint8_t> RemoteConnection::obj2Stream(std::string_view proto, const SpObject* arg, int session) {
  m_sendStream.Reset();
  m_sendStream.Write(static_cast<uint8_t>(0));
  m_sendStream.Write(static_cast<uint8_t>(0));
  if (!m_rpc || !m_rpc->Request(proto, arg, session, m_sendStream)) {
    ReportUnencodableOnce(proto);
    return {};
  }
  const int payload = m_sendStream.Tail() - m_sendStream.Offset() - 2;
  if (payload > MAX_FRAME_PAYLOAD) {
    GameLogger::LogWarning(engine::Format("send error, protoName:{0}, session:{1}, exp:{2} ", proto, session,
                                          "payload of " + std::to_string(payload) + " bytes exceeds 65535"));
    return {};
  }
  uint8_t* bytes = m_sendStream.Data() + m_sendStream.Offset();
  // A payload of 300 bytes is 0x012C, so the bytes are 0x01 and 0x2C and the frame is 302 bytes
  // long.
  bytes[0] = static_cast<uint8_t>(payload >> 8);
  bytes[1] = static_cast<uint8_t>(payload & 0xFF);
  return {bytes, static_cast<size_t>(payload + 2)};
}

// Sends an object request and remembers it until its response arrives. The session number is taken
// before the protocol check, so a rejected request still uses one up.
void RemoteConnection::Send(std::string_view proto, const SpObject* arg) {
  std::lock_guard lock(m_locker);
  const int session = ++m_curSession;
  const SpTypeManager* outgoing = m_rpc ? m_rpc->AttachTypeManager() : nullptr;
  if (!outgoing || !outgoing->GetProtocolByName(proto)) {
    ReportUnencodableOnce(proto);
    return;
  }
  // Cached before the send, so a request whose send fails is still there for Resend. The deep
  // clone lets the caller change or free arg afterwards.
  m_cachePacks.push_back({session, std::string(proto), arg ? std::optional<SpObject>(arg->DeepClone()) : std::nullopt});
  // The resend carries requests made while reconnecting or while the connect is pending.
  if (m_isReconnect || (m_socket && !m_bConnect)) return;
  std::span<const uint8_t> frame = obj2Stream(proto, arg, session);
  if (frame.empty()) {
    // A request that can't be encoded never gets an answer; left in the cache it would keep a
    // resend from reaching ResendSuccess.
    removeCachePack(session);
    return;
  }
  send(session, proto, frame);
  NetworkManager::OnSendData(session, proto);
}

// Sends a body that the caller has already encoded, under the caller's session. It isn't cached,
// so Resend won't repeat it, and a pending connect is therefore an error here instead of a reason
// to wait.
void RemoteConnection::Send(std::string_view proto, std::span<const uint8_t> srcData, int srcLen, int session, int tag) {
  std::lock_guard lock(m_locker);
  try {
    if (srcLen < 0 || static_cast<size_t>(srcLen) > srcData.size())
      throw std::out_of_range("length " + std::to_string(srcLen) + " outside data of " + std::to_string(srcData.size()) + " bytes");
    if (srcLen > MAX_FRAME_PAYLOAD) throw std::length_error("payload of " + std::to_string(srcLen) + " bytes exceeds 65535");
    if (m_socket && !m_bConnect) throw std::runtime_error("connect pending");
    // Registers the session and tag by hand, since Request, which obj2Stream uses for object
    // requests, is not called on this path.
    if (m_rpc) m_rpc->AddSession(session, nullptr, tag);
    m_sendStream.Reset();
    m_sendStream.Write(static_cast<uint8_t>(srcLen >> 8));
    m_sendStream.Write(static_cast<uint8_t>(srcLen & 0xFF));
    m_sendStream.Write(srcData.data(), 0, static_cast<size_t>(srcLen));
    send(session, proto, m_sendStream.Content());
    // Lets dispatchMessage accept the response, which has no cached pack to match. Session 0 is
    // not awaited.
    if (session != 0) m_rawSessions.insert(session);
    if (!NetworkManager::OnSendData(session, proto))
      throw std::runtime_error("session " + std::to_string(session) + " is already in flight");
  } catch (const std::exception& e) {
    GameLogger::LogWarning(engine::Format("Send error, protoName:{0}, exp:{1} ", proto, e.what()));
  }
}

// Writes a finished frame, blocking for up to SEND_TIMEOUT_MS with m_locker held by the caller.
// Without a socket it returns quietly.
void RemoteConnection::send(int session, std::string_view proto, std::span<const uint8_t> frame) {
  if (frame.empty()) return;
  s_sendCount.fetch_add(static_cast<uint32_t>(frame.size()));
  std::shared_ptr<engine::TcpClient> socket = m_socket;
  if (!socket) return;
  m_lastSendTick = m_clock.localTicks();
  std::error_code error = socket->SendAll(frame, std::chrono::milliseconds(SEND_TIMEOUT_MS));
  if (!error) {
    NetDataAnalysis::SendData(proto, frame);
    return;
  }
  if (socket->IsClosed()) return;  // closed on purpose while the write waited
  // Close sets the current state to Disconnect, so Error has to be added after it to remain the
  // current one.
  Close();
  GameLogger::LogWarning(engine::Format("send error, protoName:{0}, session:{1}, exp:{2} ", proto, session, error.message()));
  AddNetState(NetState::Error);
}

// Sends the cached requests again in their old order, optionally under new session numbers. If a
// send fails and closes the socket, the following ones find no socket and their packs stay cached.
void RemoteConnection::Resend(bool isUseNewSession) {
  std::lock_guard lock(m_locker);
  m_resendCounter = 0;
  // Added before the loop, so an Error from a failing send stays the current state instead of
  // being hidden by ResendStart.
  AddNetState(NetState::ResendStart);
  std::vector<std::pair<int, int>> renumbered;
  for (size_t i = 0; i < m_cachePacks.size();) {
    CachePackInfo& pack = m_cachePacks[i];
    const SpObject* arg = pack.spObj ? &*pack.spObj : nullptr;
    if (AppConst::DebugMode) SprotoUtil::DumpObject(arg);
    if (isUseNewSession) {
      const int old = pack.session;
      pack.session = m_curSession++;
      renumbered.emplace_back(old, pack.session);
    }
    GameLogger::LogYellow("resend: " + pack.proto + ", " + std::to_string(pack.session));
    std::span<const uint8_t> frame = obj2Stream(pack.proto, arg, pack.session);
    if (frame.empty()) {
      // The next pack moves into slot i, so i must not advance; pack and arg refer to the erased
      // slot and can't be used any more.
      m_cachePacks.erase(m_cachePacks.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    send(pack.session, pack.proto, frame);
    ++i;
  }
  NetworkManager::MoveSessions(renumbered);
  m_isReconnect = false;
}

void RemoteConnection::AddNetStateListener(INetStateListener* listener) {
  if (!listener) return;
  std::lock_guard lock(m_locker);
  auto* object = dynamic_cast<engine::Object*>(listener);
  // isObject tells an engine object whose reference has become null from a listener that never was
  // one. Without it, invokeListener would skip plain listeners.
  m_listeners.push_back({listener, engine::Ref<engine::Object>(object), object != nullptr});
}

// The current state changes at once, while listeners hear of it from a later invokeListener, so
// curNetState may be ahead of them.
void RemoteConnection::AddNetState(NetState state, NetStateValue param) {
  std::lock_guard lock(m_locker);
  m_curNetState = state;
  m_netStateList.push_back({state, std::move(param)});
}

NetState RemoteConnection::curNetState() {
  std::lock_guard lock(m_locker);
  return m_curNetState;
}

int RemoteConnection::curSession() {
  std::lock_guard lock(m_locker);
  return m_curSession;
}

std::vector<CachePackInfo> RemoteConnection::cachePacks() {
  std::lock_guard lock(m_locker);
  return m_cachePacks;
}

int RemoteConnection::getCachPacksLen() {
  std::lock_guard lock(m_locker);
  return static_cast<int>(m_cachePacks.size());
}

// Also forgets which sessions are awaited, so a response that comes later for one of them is
// dropped in dispatchMessage.
void RemoteConnection::ClearMsgQueue() {
  std::lock_guard lock(m_locker);
  m_cachePacks.clear();
  m_rawSessions.clear();
  m_packQueue.Clear();
  m_streamlist.clear();
}

void RemoteConnection::Update() {
  // The cap keeps one long stall from using up a connect or resend time-out in a single step.
  Update(std::min(engine::Time::unscaledDeltaTime(), engine::Time::maximumDeltaTime()));
}

void RemoteConnection::Update(float dt) {
  // Failures come first, so an Error they add can reach the listeners in this same Update if no
  // older state is queued.
  HandleReceiveFailures();
  invokeListener();
  std::unique_lock lock(m_locker);
  if (m_curNetState == NetState::ResendStart) {
    m_resendCounter += dt;
    if (m_resendCounter >= RESEND_TIMEOUT) {
      Close();
      GameLogger::Log("resend failed");
      AddNetState(NetState::ResendFail);
      m_isReconnect = false;
    } else if (m_cachePacks.empty()) {
      // The cache is empty once the requests have been answered or dropped. Until then control
      // goes on to the dispatch below, which is what removes the answered ones.
      m_isReconnect = false;
      AddNetState(NetState::ResendSuccess);
    }
  } else if (m_curNetState == NetState::ConnectStart) {
    // The wait below is at most 1000 microseconds, so a pending connect is polled once per Update
    // instead of blocking the caller.
    m_connectCounter += dt;
    // A connect that settled is taken before the time-out is looked at.
    auto status = m_socket ? m_socket->WaitConnected(std::chrono::microseconds(1000)) : engine::TcpClient::ConnectStatus::Failed;
    if (status == engine::TcpClient::ConnectStatus::Connected) {
      try {
        beginReceive();
      } catch (const std::exception& e) {
        GameLogger::LogWarning(std::string("beginReceive error,") + e.what());
        FailConnect();
      }
    } else if (status == engine::TcpClient::ConnectStatus::Failed) {
      GameLogger::LogWarning("beginReceive error," + (m_socket ? m_socket->ConnectError() : std::string("no socket")));
      FailConnect();
    } else if (m_connectCounter > CONNECT_TIMEOUT) {
      GameLogger::LogWarning("connect timeout");
      FailConnect();
    }
    // While connecting, or in the step that settles the connect, no frames are dispatched.
    return;
  }
  m_passTime += dt;
  if (m_passTime < CMD_QUEUE_CHECK_INTERVAL) return;
  m_passTime = 0;
  m_packQueue.getCmdListAndClear(m_streamlist);
  // Callbacks run without m_locker, so a slow one doesn't hold up other threads that want to send.
  lock.unlock();
  dispatchMessage();
}

void RemoteConnection::FailConnect() {
  // Also undoes the m_bConnect that beginReceive sets before it can throw.
  Close();
  GameLogger::Log("connect failed");
  AddNetState(NetState::ConnectFail);
}

// Needs m_locker held and a connected m_socket. The receive and send times start from now, so the
// heartbeat doesn't count silence left from an earlier connection.
void RemoteConnection::beginReceive() {
  m_bConnect = true;
  m_socket->StartReceive(std::make_shared<ReceiveSession>(this, m_generation));
  m_lastRecvTick = m_clock.localTicks();
  m_lastSendTick = m_lastRecvTick.load();
  m_lastRecvSteady = m_clock.steadyNanoseconds();
  m_heartbeat->Start(m_generation);
  AddNetState(NetState::ConnectSuccess);
}

void RemoteConnection::PushReceiveFailure(uint64_t generation, std::string message) {
  // Runs on the network thread, so it must not take m_locker: Close may hold that while waiting
  // for this thread, and both would hang.
  std::lock_guard lock(m_failureLock);
  m_receiveFailures.push_back({generation, std::move(message)});
}

void RemoteConnection::HandleReceiveFailures() {
  std::vector<ReceiveFailure> failures;
  {
    std::lock_guard lock(m_failureLock);
    // Swapping the list out frees m_failureLock before m_locker is taken, so the network thread
    // can go on queuing.
    failures.swap(m_receiveFailures);
  }
  for (ReceiveFailure& failure : failures) {
    std::lock_guard lock(m_locker);
    // Closing raises the generation, so a second failure of the same socket in this batch is
    // skipped too.
    if (failure.generation != m_generation || !m_socket) continue;
    Close();
    engine::Log::Error(failure.message);
    AddNetState(NetState::Error, std::move(failure.message));
  }
}

// Delivers one queued state per call: after ConnectStart and ConnectFail are queued, listeners
// need two Updates to see both. The listeners are copied and called without the lock, so they may
// add listeners or close the connection.
void RemoteConnection::invokeListener() {
  NetStateParam entry;
  std::vector<ListenerEntry> listeners;
  {
    std::lock_guard lock(m_locker);
    if (m_netStateList.empty()) return;
    entry = std::move(m_netStateList.front());
    m_netStateList.erase(m_netStateList.begin());
    listeners = m_listeners;
  }
  for (const ListenerEntry& listener : listeners) {
    if (listener.isObject && listener.object == nullptr) continue;
    try {
      listener.listener->OnNetStateChanged(entry.netstate, entry.param);
    } catch (const std::exception& e) {
      GameLogger::LogError(std::string("OnNetStateChanged error: ") + e.what());
    } catch (...) {
      GameLogger::LogError("OnNetStateChanged error: unknown");
    }
  }
}

// The result tells dispatchMessage whether an object request was waiting under this session.
bool RemoteConnection::removeCachePack(int session) {
  std::lock_guard lock(m_locker);
  auto it = std::find_if(m_cachePacks.begin(), m_cachePacks.end(), [&](const CachePackInfo& p) { return p.session == session; });
  if (it == m_cachePacks.end()) return false;
  m_cachePacks.erase(it);
  return true;
}

// Decodes the frames taken by Update and hands them on in order. A frame that fails to decode is
// logged and skipped, and the rest still go through.
void RemoteConnection::dispatchMessage() {
  std::vector<SpStream> frames;
  {
    std::lock_guard lock(m_locker);
    frames.swap(m_streamlist);
  }
  if (!m_rpc) return;
  for (const SpStream& frame : frames) {
    std::optional<SpRpcResult> result;
    try {
      result = m_rpc->Dispatch(frame);
    } catch (const std::exception& e) {
      GameLogger::LogError(std::string("SpRpcResult: ") + e.what());
      GameLogger::LogError("SpRpcResult: " + engine::CurrentStackTrace());
      continue;
    }
    if (!result) continue;
    if (result->Op == SpRpcOp::Response) {
      // Removing the pack here accepts the response once: a second one with the same session finds
      // no entry and is dropped.
      bool awaited = removeCachePack(result->Session);
      if (!awaited) {
        std::lock_guard lock(m_locker);
        awaited = m_rawSessions.erase(result->Session) > 0;
      }
      if (!awaited) {
        GameLogger::LogWarning("response dropped, session " + std::to_string(result->Session) + " is not awaited");
        continue;
      }
    }
    if (!result->Protocol) continue;
    // A result already marked as processed skips the callback but is still passed to
    // NetDataAnalysis.
    if (!result->bProcess) {
      try {
        onRecvDataFunc(*result);
      } catch (const std::exception& e) {
        GameLogger::LogError(std::string("onRecvData error: ") + e.what());
      }
    }
    NetDataAnalysis::RecieveData(*result, frame);
  }
}

void RemoteConnection::Close() {
  // Wakes a send that holds m_locker, so this never waits out its deadline.
  std::error_code closeError;
  {
    std::lock_guard socketLock(m_socketLock);
    if (m_socket) closeError = m_socket->Close();
  }
  std::lock_guard lock(m_locker);
  // Set directly and not queued, so Close alone tells the listeners nothing; callers add the state
  // that fits their reason.
  m_curNetState = NetState::Disconnect;
  m_heartbeat->Stop();
  // Closing again ends here, so the generation rises once per socket.
  if (!m_socket) return;
  if (closeError) GameLogger::LogWarning("NetSocket.close, exp: " + closeError.message());
  GameLogger::LogYellow("close socket");
  m_bConnect = false;
  m_connectCounter = 0;
  {
    std::lock_guard socketLock(m_socketLock);
    m_socket.reset();
  }
  // From here on, queued failures and WithGeneration calls that carry the old number have no
  // effect.
  ++m_generation;
}

void RemoteConnection::Disconnect() {
  std::lock_guard lock(m_locker);
  Close();
  GameLogger::Log("disconnect.");
  AddNetState(NetState::Disconnect);
}

void RemoteConnection::WithGeneration(uint64_t generation, const std::function<void(RemoteConnection&)>& fn) {
  // The lock is held through fn, so the socket can't be replaced between the check and the work.
  std::lock_guard lock(m_locker);
  if (generation == m_generation && m_socket) fn(*this);
}

int64_t RemoteConnection::SilentSeconds() const {
  // Integer division drops the fraction: 2'900'000'000 nanoseconds of silence give 2.
  return (m_clock.steadyNanoseconds() - m_lastRecvSteady.load()) / 1'000'000'000;
}
