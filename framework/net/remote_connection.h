#pragma once
// RemoteConnection: the client's one TCP connection to the game server. Frames are a u16
// big-endian payload length then a packed sproto package; every object request is cached
// (a deep copy) until its response arrives, so it can be resent after a reconnection.
//
// Threads: the main thread calls everything; the heartbeat's timer thread calls Send and
// Disconnect; the network thread cuts received frames into the package queue. m_locker
// (re-entrant) is the outermost lock of the network client. Frames, state changes and receive
// errors reach the main thread only through locked lists that Update drains; listeners and
// response callbacks run on the main thread, outside m_locker, and may call back in.
//
// Each connect starts a new generation; whatever belongs to an older one (a heartbeat tick, a
// receive error) does nothing. Destruction closes the socket and waits for a running tick,
// so nothing outlives the connection.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "framework/net/frame_cutter.h"
#include "framework/net/heartbeat.h"
#include "framework/net/net_clock.h"
#include "framework/net/net_state.h"
#include "framework/net/package_queue.h"
#include "framework/net/proto_encrypt.h"
#include "framework/net/protocol_processor.h"
#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sp_stream.h"

namespace engine {
class TcpClient;
class Object;
}

struct CachePackInfo {
  int session = 0;
  std::string proto;
  std::optional<SpObject> spObj;
};

class RemoteConnection {
 public:
  static constexpr float CMD_QUEUE_CHECK_INTERVAL = 0.06f;
  static constexpr float CONNECT_TIMEOUT = 10.0f;
  static constexpr float RESEND_TIMEOUT = 15.0f;
  static constexpr int SEND_TIMEOUT_MS = 500;
  static constexpr int MAX_FRAME_PAYLOAD = 0xFFFF;

  explicit RemoteConnection(NetClock clock = {});
  ~RemoteConnection();
  RemoteConnection(const RemoteConnection&) = delete;
  RemoteConnection& operator=(const RemoteConnection&) = delete;

  // Parses both schemas, makes the codec and stores the callback; false (logged) on failure.
  bool Initialize(std::string_view s2c, std::string_view c2s, std::string_view head, OnRecvData recvCallback,
                  bool encrytor);
  // Starts an asynchronous connect (resolution included, within the 10 s limit); returns
  // m_bConnect as it stands, so false while the connect is pending.
  bool Connect(const std::string& strHost, int port, bool isReconnect);
  // Object request: cached, then written unless a reconnection or a connect is pending.
  void Send(std::string_view proto, const SpObject* arg);
  // Raw payload: srcData[0, srcLen) is framed and written, not cached.
  void Send(std::string_view proto, std::span<const uint8_t> srcData, int srcLen, int session, int tag);
  void Resend(bool isUseNewSession);
  int GetNextSession();
  // Listeners are kept for the connection's life; one that is an engine object and has been
  // destroyed is skipped.
  void AddNetStateListener(INetStateListener* listener);
  void AddNetState(NetState state, NetStateValue param = std::nullopt);
  // The per-frame step with the engine's unscaled frame time, capped at its maximum.
  void Update();
  void Update(float dt);
  void Disconnect();
  void Close();
  int getCachPacksLen();
  void ClearMsgQueue();

  bool enableCrypt() const { return m_isEnableCrypt; }
  void setEnableCrypt(bool enable);
  bool isConnect() const { return m_bConnect; }
  int64_t lastSendTick() const { return m_lastSendTick; }
  int64_t lastRecvTick() const { return m_lastRecvTick; }
  // Process totals of bytes received and handed to sending; wrap around, never overflow.
  static uint32_t recvCount() { return s_recvCount; }
  static uint32_t sendCount() { return s_sendCount; }

  NetState curNetState();
  int curSession();
  std::vector<CachePackInfo> cachePacks();
  SpRpc* rpc() { return m_rpc.get(); }
  ProtoEncrypt* encrypt() { return m_encrypt.get(); }
  const NetClock& clock() const { return m_clock; }

  // Runs fn under m_locker when generation is still the current one; for the heartbeat.
  void WithGeneration(uint64_t generation, const std::function<void(RemoteConnection&)>& fn);
  // Whole seconds since the last byte arrived (or since the connect completed), steady clock.
  int64_t SilentSeconds() const;

 private:
  struct ReceiveSession;
  struct ReceiveFailure {
    uint64_t generation = 0;
    std::string message;
  };

  // The frame in m_sendStream; empty (and logged) when there is no package or it is too long.
  std::span<const uint8_t> obj2Stream(std::string_view proto, const SpObject* arg, int session);
  void send(int session, std::string_view proto, std::span<const uint8_t> frame);
  void beginReceive();
  void FailConnect();
  void invokeListener();
  void dispatchMessage();
  bool removeCachePack(int session);
  void HandleReceiveFailures();
  void PushReceiveFailure(uint64_t generation, std::string message);
  static void ReportUnencodableOnce(std::string_view proto);

  static std::atomic<uint32_t> s_recvCount;
  static std::atomic<uint32_t> s_sendCount;

  NetClock m_clock;
  std::recursive_mutex m_locker;
  int m_curSession = 0;
  std::atomic<bool> m_bConnect{false};
  std::atomic<bool> m_isReconnect{false};
  std::atomic<int64_t> m_lastRecvTick{0};
  std::atomic<int64_t> m_lastSendTick{0};
  std::atomic<int64_t> m_lastRecvSteady{0};
  float m_passTime = 0;
  float m_connectCounter = 0;
  float m_resendCounter = 0;
  std::unique_ptr<SpRpc> m_rpc;
  // Swapped under m_locker and m_socketLock; Close reads it under m_socketLock alone to wake
  // a send that holds m_locker.
  std::shared_ptr<engine::TcpClient> m_socket;
  std::mutex m_socketLock;
  uint64_t m_generation = 0;
  SpStream m_sendStream{SpStream::DEFAULT_SIZE};

  struct ListenerEntry {
    INetStateListener* listener;
    engine::Ref<engine::Object> object;
    bool isObject;  // skipped once its object is destroyed
  };
  std::vector<ListenerEntry> m_listeners;
  std::unique_ptr<Heartbeat> m_heartbeat;
  PackageQueue m_packQueue;
  std::vector<SpStream> m_streamlist;
  NetState m_curNetState = NetState::Disconnect;
  OnRecvData onRecvDataFunc;
  std::vector<CachePackInfo> m_cachePacks;
  std::set<int> m_rawSessions;  // raw requests awaiting their response
  std::vector<NetStateParam> m_netStateList;
  bool m_isEnableCrypt = false;
  std::unique_ptr<ProtoEncrypt> m_encrypt;

  std::mutex m_failureLock;  // leaf lock: receive failures from the network thread
  std::vector<ReceiveFailure> m_receiveFailures;
};
