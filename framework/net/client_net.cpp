/*
 * Hands the game's network calls to the one RemoteConnection this component owns and feeds what
 * arrives to a ProtocolProcessor. The order of use is instance, Init, then Connect: Awake records
 * the component and announces it to NetworkManager, Init makes the processor and gives the
 * connection its receive callback, and Update steps the connection. OnDestroy closes the
 * connection and frees the recorded slot for a successor.
 */
#include "framework/net/client_net.h"

#include "engine/core/scene_object.h"
#include "framework/core/game_logger.h"
#include "framework/net/network_manager.h"
#include "framework/net/sproto/sproto_builtin.h"

ClientNet::ClientNet() : m_connection(std::make_unique<RemoteConnection>()) {}

ClientNet::~ClientNet() = default;

ClientNet* ClientNet::instance() {
  if (s_instance == nullptr) {
    engine::SceneObject* object = engine::SceneObject::Create("ClientNet");
    s_instance = object->AddComponent<ClientNet>();
  }
  return s_instance.Get();
}

void ClientNet::Awake() {
  // A second component logs an error and stays unrecorded and unannounced; the first remains the
  // instance.
  if (s_instance != nullptr && s_instance.Get() != this) {
    GameLogger::LogError("clientNet ctor error.");
    return;
  }
  s_instance = this;
  NetworkManager::OnClientNetCreated(*this);
}

void ClientNet::Init() { Init(s2c::sproto, c2s::sproto); }

void ClientNet::Init(std::string_view s2cSchema, std::string_view c2sSchema) {
  m_processor = std::make_unique<ProtocolProcessor>();
  // The callback holds the processor by bare pointer; this component owns it, and every Init
  // passes a new pair.
  ProtocolProcessor* processor = m_processor.get();
  bool ok = m_connection->Initialize(s2cSchema, c2sSchema, "package",
                                     [processor](const SpRpcResult& result) { processor->onRecvData(result); }, true);
  if (!ok) GameLogger::LogError("ClientNet Init failed: the connection could not be initialised");
}

bool ClientNet::Connect(const std::string& ip, int port, bool isReconnect) {
  return m_connection->Connect(ip, port, isReconnect);
}

void ClientNet::Send(std::string_view proto, const SpObject* arg) { m_connection->Send(proto, arg); }

void ClientNet::Send(std::string_view proto, const SpObject* arg, const ProtocolCallback& cb) {
  // Registered before the send, so the answer finds it in place. The key is the protocol name, not
  // the session, so answers to sends without a callback reach it too.
  ProtocolProcessor::AddCallback(SpRpcOp::Response, std::string(proto), cb);
  m_connection->Send(proto, arg);
}

void ClientNet::Send(std::string_view proto, std::span<const uint8_t> data, int length, int session, int tag) {
  m_connection->Send(proto, data, length, session, tag);
}

void ClientNet::Resend(bool isUseNewSession) { m_connection->Resend(isUseNewSession); }
int ClientNet::GetNextSession() { return m_connection->GetNextSession(); }
void ClientNet::AddNetStateListener(INetStateListener* listener) { m_connection->AddNetStateListener(listener); }
void ClientNet::Disconnect() { m_connection->Disconnect(); }
void ClientNet::Close() { m_connection->Close(); }
bool ClientNet::checkIfHasCachePacks() { return m_connection->getCachPacksLen() > 0; }
void ClientNet::ClearMsgQueue() { m_connection->ClearMsgQueue(); }
bool ClientNet::isConnect() const { return m_connection->isConnect(); }
bool ClientNet::enableCrypt() const { return m_connection->enableCrypt(); }
void ClientNet::setEnableCrypt(bool enable) { m_connection->setEnableCrypt(enable); }

// The old connection goes with its setup and listeners, so Init and AddNetStateListener have to
// follow.
void ClientNet::UseClock(NetClock clock) { m_connection = std::make_unique<RemoteConnection>(std::move(clock)); }

void ClientNet::Update() { m_connection->Update(); }

void ClientNet::OnDestroy() {
  m_connection->Close();
  // A rejected duplicate that is destroyed must not clear the slot of the first.
  if (s_instance.Get() == this) s_instance = nullptr;
}
