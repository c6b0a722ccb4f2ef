/*
 * Keeps two tag-to-flag maps, the script's claims, and one session-to-name map, all behind a
 * single mutex. OnSendData records a session's protocol name, MoveSessions renumbers it,
 * GetProtoBySession reads it and OnResponseData drops it. OnRequestData and OnResponseData return
 * false when the tag's flag claims the message. Sending and session numbers go straight to
 * ClientNet and touch none of the maps.
 */
#include "framework/net/network_manager.h"

#include "framework/core/game_logger.h"
#include "framework/net/client_net.h"

namespace {

struct Tables {
  std::mutex lock;
  std::map<int, int> m_s2cDic;
  std::map<int, int> m_c2sDic;
  std::map<int, std::string> m_session2ProtoDic;
};

Tables& T() {
  static Tables* tables = new Tables();  // leaked: the heartbeat thread may send at exit
  return *tables;
}

NetworkManager* s_instance = nullptr;

}  // namespace

NetworkManager* NetworkManager::GetInstance() {
  if (!s_instance) {
    s_instance = new NetworkManager();  // process-wide, never destroyed
    ClientNet::instance()->AddNetStateListener(s_instance);
  }
  return s_instance;
}

void NetworkManager::OnClientNetCreated(ClientNet& client) {
  // Before GetInstance has run there is nothing to register; the first GetInstance call then adds
  // the manager to the current client itself.
  if (s_instance) client.AddNetStateListener(s_instance);
}

int NetworkManager::GetNextSession() { return ClientNet::instance()->GetNextSession(); }

void NetworkManager::AddLuaProcess(std::map<int, int>& table, int protocolTag, int flag) {
  std::lock_guard guard(T().lock);
  // emplace keeps the first flag: adding tag 5 with flag 1 and then with flag 2 leaves 1 and logs
  // an error. To change a flag, remove the tag first.
  if (!table.emplace(protocolTag, flag).second)
    GameLogger::LogError("NetworkManager AddLuaProcess repeate tag " + std::to_string(protocolTag));
}

void NetworkManager::AddLuaProcessS2C(int protocolTag, int flag) { AddLuaProcess(T().m_s2cDic, protocolTag, flag); }
void NetworkManager::AddLuaProcessC2S(int protocolTag, int flag) { AddLuaProcess(T().m_c2sDic, protocolTag, flag); }

void NetworkManager::RemoveLuaProcessS2C(int protocolTag) {
  std::lock_guard guard(T().lock);
  T().m_s2cDic.erase(protocolTag);
}

void NetworkManager::RemoveLuaProcessC2S(int protocolTag) {
  std::lock_guard guard(T().lock);
  T().m_c2sDic.erase(protocolTag);
}

std::optional<std::string> NetworkManager::GetProtoBySession(int session) {
  std::lock_guard guard(T().lock);
  auto it = T().m_session2ProtoDic.find(session);
  if (it == T().m_session2ProtoDic.end()) return std::nullopt;
  // Returns a copy, so the name stays valid after the lock is released and the entry is erased.
  return it->second;
}

bool NetworkManager::OnSendData(int session, std::string_view protoName) {
  if (session == 0) return true;
  std::lock_guard guard(T().lock);
  return T().m_session2ProtoDic.emplace(session, std::string(protoName)).second;
}

void NetworkManager::MoveSessions(const std::vector<std::pair<int, int>>& moves) {
  std::lock_guard guard(T().lock);
  // Two passes keep chained moves apart. With 1 = "a", 2 = "b" and moves (1,2), (2,3), both names
  // are lifted out first, then written as 2 = "a" and 3 = "b". A single pass would overwrite "b"
  // and carry "a" on to 3.
  std::vector<std::pair<int, std::string>> taken;
  for (const auto& [from, to] : moves) {
    auto it = T().m_session2ProtoDic.find(from);
    if (it == T().m_session2ProtoDic.end()) continue;
    taken.emplace_back(to, std::move(it->second));
    T().m_session2ProtoDic.erase(it);
  }
  for (auto& [to, proto] : taken) T().m_session2ProtoDic[to] = std::move(proto);
}

// Takes no lock: the caller must already hold it, and std::mutex can't be locked twice by one
// thread. A missing tag or a flag of 1 gives false, 2 gives true.
bool NetworkManager::Claimed(const std::map<int, int>& table, int tag) {
  auto it = table.find(tag);
  return it != table.end() && it->second >= 2;
}

bool NetworkManager::OnRequestData(SpStream&, int type) {
  std::lock_guard guard(T().lock);
  return !Claimed(T().m_s2cDic, type);
}

bool NetworkManager::OnResponseData(SpStream&, const SpProtocol* protocol, int session) {
  std::lock_guard guard(T().lock);
  // Erased before the claim test, so the session is forgotten even when the protocol is null or
  // the script claims the answer.
  T().m_session2ProtoDic.erase(session);
  return !(protocol && Claimed(T().m_c2sDic, protocol->Tag));
}

void NetworkManager::SendData(std::string_view proto, int session, int tag, const ByteBuffer& data) {
  // Only a null array is refused; an empty one is still sent, with size 0.
  if (!data.buffer) {
    GameLogger::LogError("NetworkManager SendData without data, proto " + std::string(proto));
    return;
  }
  const std::vector<uint8_t>& bytes = *data.buffer;
  ClientNet::instance()->Send(proto, bytes, static_cast<int>(bytes.size()), session, tag);
}

void NetworkManager::OnNetStateChanged(NetState, const NetStateValue&) {}

void NetworkManager::OnDestroy() { GameLogger::Log("~NetworkManager was destroy"); }

void NetworkManager::ResetTables() {
  std::lock_guard guard(T().lock);
  T().m_s2cDic.clear();
  T().m_c2sDic.clear();
  T().m_session2ProtoDic.clear();
}

std::map<int, int> NetworkManager::s2cTable() {
  std::lock_guard guard(T().lock);
  return T().m_s2cDic;
}

std::map<int, int> NetworkManager::c2sTable() {
  std::lock_guard guard(T().lock);
  return T().m_c2sDic;
}
