#pragma once
// ClientNet: the component through which the game uses the network client. It owns the one
// RemoteConnection, steps it every frame and forwards the game's calls to it. Main thread.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/net/net_clock.h"
#include "framework/net/protocol_processor.h"
#include "framework/net/remote_connection.h"

class ClientNet : public engine::Behaviour {
 public:
  ClientNet();
  ~ClientNet() override;

  // The recorded instance, or a new one on a new scene object named "ClientNet".
  static ClientNet* instance();

  // A new ProtocolProcessor and the connection set up with the built-in schemas.
  void Init();
  // The same with the game's own schemas.
  void Init(std::string_view s2cSchema, std::string_view c2sSchema);
  bool Connect(const std::string& ip, int port, bool isReconnect);
  void Send(std::string_view proto, const SpObject* arg);
  // Registers cb for every later response of proto, then sends.
  void Send(std::string_view proto, const SpObject* arg, const ProtocolCallback& cb);
  void Send(std::string_view proto, std::span<const uint8_t> data, int length, int session, int tag);
  void Resend(bool isUseNewSession);
  int GetNextSession();
  void AddNetStateListener(INetStateListener* listener);
  void Disconnect();
  void Close();
  bool checkIfHasCachePacks();
  void ClearMsgQueue();

  bool isConnect() const;
  bool enableCrypt() const;
  void setEnableCrypt(bool enable);
  const std::string& resendTarget() const { return m_resendtarget; }
  void setResendTarget(std::string target) { m_resendtarget = std::move(target); }

  RemoteConnection& connection() { return *m_connection; }
  ProtocolProcessor* processor() { return m_processor.get(); }
  // Replaces the connection with one on these clocks (tests); call before Init.
  void UseClock(NetClock clock);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<ClientNet> s_instance;
  std::unique_ptr<RemoteConnection> m_connection;
  std::unique_ptr<ProtocolProcessor> m_processor;
  std::string m_resendtarget;
};
