/*
 * Reacts to the connection's states: success sends the same greeting twice, failure is logged, and
 * other states are logged by name. Each answer comes back through OnHello.
 */
#include "samples/net/test_component.h"

#include "framework/core/game_logger.h"

void Test::Start() {
  // Registered before connecting, so that a state change raised during Connect also reaches this
  // object.
  ClientNet::instance()->AddNetStateListener(this);
  (void)ClientNet::instance()->Connect(host, port, false);
}

void Test::OnNetStateChanged(NetState state, const NetStateValue&) {
  if (state == NetState::ConnectFail) {
    GameLogger::LogYellow("连接skynet服务端失败");
  } else if (state == NetState::ConnectSuccess) {
    GameLogger::LogGreen("连接skynet服务端成功");
    SayHello();
    SayHello();
  } else {
    GameLogger::Log(std::string("网络状态更新: ") + NetStateName(state));
  }
}

void Test::SayHello() {
  SpObject arg(SpObject::ArgType::Table, {"what", "hi, i am c#"});
  ClientNet::instance()->Send("sayhello", &arg, ProtocolCallback::Of(this, &Test::OnHello));
}

void Test::OnHello(const std::string&, const SpObject* answer) {
  GameLogger::LogFormat("{0}: {1}", SpObject::AsInt(answer, "error_code", -1, false),
                        SpObject::AsString(answer, "msg", "", false));
}
