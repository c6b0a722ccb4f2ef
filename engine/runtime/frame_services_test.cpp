/*
 * Steps the frame loop by hand to check that the installed services run once per frame and can be
 * installed again after Engine::Reset.
 */
#include "engine/runtime/frame_services.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

TEST(FrameServicesTest, InputAndQueuedWorkAdvanceWithTheFrameOncePerInstall) {
  Engine::Reset();
  InstallFrameServices();
  // The second call finds the input callback still registered and returns early, so nothing is
  // hooked twice.
  InstallFrameServices();
  int ran = 0;
  MainThreadQueue::Instance().Post([&] { ++ran; });
  Input::Default().InjectTouchBegan(1, {10, 10});
  Engine::Step(0.016);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Input::TouchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Engine::Step(0.016);
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "one BeginFrame per frame, not two";

  Engine::Reset();
  InstallFrameServices();
  MainThreadQueue::Instance().Post([&] { ++ran; });
  float value = 0;
  TweenManager::Global().To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.032f).SetEase(Ease::Linear);
  // This step covers half of the tween's 0.032, so value has left 0 without needing to reach 1.
  Engine::Step(0.016);
  EXPECT_EQ(ran, 2) << "installed again after a reset";
  EXPECT_GT(value, 0.0f) << "tweens step with the frame";
  Input::Default().InjectTouchEnded(1, {10, 10});
  Engine::Reset();
}

}  // namespace
}  // namespace engine
