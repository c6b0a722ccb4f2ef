#pragma once
// NetworkManager: the script's side of the network client. It sends pre-encoded packets with
// the script's own sessions and tags, remembers which protocol each session in flight
// belongs to, and holds the tags whose traffic the script claims (a flag of 2 or more): the
// dispatcher does not hand such messages to the framework's callbacks.
//
// Threads: the tag tables change on the main thread; OnSendData may run on the heartbeat's
// thread. Every table has its own lock, taken inside the connection lock or alone.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/net/byte_buffer.h"
#include "framework/net/net_state.h"
#include "framework/net/sproto/sp_stream.h"
#include "framework/net/sproto/sp_type.h"

class ClientNet;

class NetworkManager : public INetStateListener {
 public:
  // Created on first use; registers itself as a state listener of ClientNet::instance().
  static NetworkManager* GetInstance();
  // ClientNet calls this when a new instance takes over, so the manager keeps listening.
  static void OnClientNetCreated(ClientNet& client);

  static int GetNextSession();
  static void AddLuaProcessS2C(int protocolTag, int flag);
  static void AddLuaProcessC2S(int protocolTag, int flag);
  static void RemoveLuaProcessS2C(int protocolTag);
  static void RemoveLuaProcessC2S(int protocolTag);
  static std::optional<std::string> GetProtoBySession(int session);
  // Records a sent request; false (nothing changed) when session is already recorded.
  // Session 0 (no answer expected) is not recorded. Never throws.
  static bool OnSendData(int session, std::string_view protoName);
  // A resend renumbered requests: each (old, new) pair moves its entry, all at once, so a new
  // number that was another request's old one loses nothing.
  static void MoveSessions(const std::vector<std::pair<int, int>>& moves);
  static bool OnRequestData(SpStream& spStream, int type);
  static bool OnResponseData(SpStream& spStream, const SpProtocol* protocol, int session);
  // Raw send of the whole array (data.Length is not consulted) through ClientNet::instance().
  static void SendData(std::string_view proto, int session, int tag, const ByteBuffer& data);

  void OnNetStateChanged(NetState state, const NetStateValue& param) override;
  void OnInit() {}
  void Unload() {}
  void OnDestroy();

  // Tests start from empty tables.
  static void ResetTables();
  static std::map<int, int> s2cTable();
  static std::map<int, int> c2sTable();

 private:
  NetworkManager() = default;
  static void AddLuaProcess(std::map<int, int>& table, int protocolTag, int flag);
  static bool Claimed(const std::map<int, int>& table, int tag);
};

class NetworkMsgEventRegister {
 public:
  static void RegistNetworkMsgEvent() {}
};
