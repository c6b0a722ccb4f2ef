#pragma once
// A ClientNet in a fresh engine against an in-process dev game server on loopback, with a
// driver that reconnects and resends the way a game script does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/clock.h"
#include "framework/net/client_net.h"
#include "framework/net/network_manager.h"
#include "tools/game-server/game_server.h"

class NetClientCase : public ::testing::Test, public INetStateListener {
 public:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    m_logId = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      std::lock_guard lock(m_logLock);
      m_log.push_back({type, text});
    });
    engine::Engine::Reset();
    NetworkManager::ResetTables();
    client = ClientNet::instance();
    client->Init();
    client->AddNetStateListener(this);
    hello = ProtocolCallback::Keyed(this, 1, [this](const std::string&, const SpObject* arg) {
      const std::string msg = SpObject::AsString(arg, "msg", "", false);
      answers[msg] += 1;
      answerOrder.push_back(msg);
      ++answerCount;
    });
    pushes = ProtocolCallback::Keyed(this, 2, [this](const std::string& name, const SpObject*) { pushed.push_back(name); });
    ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello", hello);
    ProtocolProcessor::AddCallback(SpRpcOp::Request, "heartbeat", pushes);
  }
  void TearDown() override {
    engine::Engine::Reset();
    server.reset();
    engine::Log::Unsubscribe(m_logId);
    engine::Log::SetTerminalOutput(true);
  }

  void Serve(GameServerOptions options) {
    server = std::make_unique<GameServer>(std::move(options));
    ASSERT_EQ(server->Start(), "");
  }

  void OnNetStateChanged(NetState state, const NetStateValue& param) override {
    states.push_back(state);
    if (param) params.push_back(*param);
    if (!reconnecting) return;
    if (state == NetState::ConnectSuccess) client->Resend(false);
    if (state == NetState::Error || state == NetState::Disconnect || state == NetState::ConnectFail ||
        state == NetState::ResendFail)
      wantConnect = true;
  }

  void Connect(bool isReconnect = false) { (void)client->Connect("127.0.0.1", server->Port(), isReconnect); }

  // Frames at 60 per second (1 ms of real time apart) until done() or the time limit. With
  // reconnecting set, a drop is answered by a reconnection, and a connection that stays
  // silent with requests outstanding is dropped as the heartbeat would, only sooner. Silence
  // is the heartbeat's: since the last byte arrived or the connect completed, so a slow start
  // or a reconnection's gap never counts against a fresh connection.
  bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      if (wantConnect) {
        wantConnect = false;
        Connect(true);
      }
      if (reconnecting && client->isConnect() && client->checkIfHasCachePacks() && SilentTicks() > FORCED_DROP_SILENCE)
        client->Disconnect();
      engine::Engine::Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  int64_t SilentTicks() {
    const RemoteConnection& connection = client->connection();
    return connection.clock().localTicks() - connection.lastRecvTick();
  }

  void SayHello(const std::string& what) {
    SpObject arg;
    arg.Insert("what", SpObject(what));
    client->Send("sayhello", &arg);
  }

  std::string Errors() {
    std::lock_guard lock(m_logLock);
    std::string all;
    for (const auto& [t, text] : m_log)
      if (t == engine::LogType::Error) all += text + "\n";
    return all;
  }

  size_t Count(NetState state) const { return static_cast<size_t>(std::count(states.begin(), states.end(), state)); }

  bool Logged(engine::LogType type, const std::string& part) {
    std::lock_guard lock(m_logLock);
    for (const auto& [t, text] : m_log)
      if (t == type && text.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<GameServer> server;
  ClientNet* client = nullptr;
  ProtocolCallback hello;
  ProtocolCallback pushes;
  std::map<std::string, int> answers;
  std::vector<std::string> answerOrder;
  int answerCount = 0;
  std::vector<std::string> pushed;
  std::vector<NetState> states;
  std::vector<std::string> params;
  bool reconnecting = false;
  bool wantConnect = false;

 private:
  static constexpr int64_t FORCED_DROP_SILENCE = engine::TICKS_PER_SECOND * 3 / 10;
  engine::Log::SubscriptionId m_logId = 0;
  std::mutex m_logLock;
  std::vector<std::pair<engine::LogType, std::string>> m_log;
};
