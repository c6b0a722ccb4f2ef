#pragma once
// Test: the sample network component. On its first frame it listens to ClientNet's states and
// connects to a game server on this machine; once connected it says hello twice and logs the
// answers. ClientNet::Init must have run.

#include <string>

#include "engine/core/component.h"
#include "framework/net/client_net.h"
#include "framework/net/net_state.h"

class Test : public engine::Behaviour, public INetStateListener {
 public:
  static constexpr int DEFAULT_PORT = 8888;

  void OnNetStateChanged(NetState state, const NetStateValue& param) override;

  // Where it connects; set before its first frame.
  std::string host = "127.0.0.1";
  int port = DEFAULT_PORT;

 protected:
  void Start() override;

 private:
  void SayHello();
  void OnHello(const std::string& proto, const SpObject* answer);
};
