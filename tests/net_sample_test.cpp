// The sample component Test against the dev game server.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "samples/net/test_component.h"
#include "tests/net_client_fixture.h"

namespace {

TEST_F(NetClientCase, SampleComponentConnectsAndLogsTwoAnswers) {
  Serve(GameServerOptions{});
  ::Test* sample = engine::SceneObject::Create("NetTest")->AddComponent<::Test>();  // the sample, not gtest's
  // The port is set after the component exists but before the wait begins, so the test counts on
  // the component not connecting as soon as it is added.
  sample->port = server->Port();
  // Both halves are needed: the line numbered 0 can be logged before the second answer, and a
  // count of two does not show what was logged.
  ASSERT_TRUE(FramesUntil([&] { return Logged(engine::LogType::Log, "0: hello hi, i am c#") && answerCount == 2; }));
  EXPECT_TRUE(Logged(engine::LogType::Log, "连接skynet服务端成功"));
  EXPECT_TRUE(Logged(engine::LogType::Log, "网络状态更新: ConnectStart"));
  EXPECT_EQ(server->Requests(), 2);
}

TEST_F(NetClientCase, SampleComponentReportsAFailedConnect) {
  Serve(GameServerOptions{});
  // The port is read first because server is null after the reset.
  const int port = server->Port();
  server.reset();
  ::Test* sample = engine::SceneObject::Create("NetTest")->AddComponent<::Test>();  // the sample, not gtest's
  sample->port = port;
  ASSERT_TRUE(FramesUntil([&] { return Logged(engine::LogType::Log, "连接skynet服务端失败"); }));
}

}  // namespace
