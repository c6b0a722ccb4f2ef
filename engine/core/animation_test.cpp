/*
 * Drives clips through Engine::Step and checks which events reach a recording component, in what
 * order and at what game time. The fixture puts a Listener on one object and gathers error log
 * lines; Clip adds an Animation to that same object, and Frames advances the engine. Tests then
 * compare the listener's list with the expected calls. FireEvent is also called directly, without
 * a clip.
 */
#include "engine/core/animation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Records what the clip sends it; "Say" takes the text, "Ping" nothing, "Count" an int (which
// an event cannot call), "Kill" destroys the clip.
class Listener : public Behaviour {
 public:
  // The appended game time shows which frame delivered the event, not just that it arrived.
  void Say(const std::string& text) { heard.push_back(text + "@" + std::to_string(Time::time())); }
  void Ping() { heard.push_back("ping"); }
  void Count(int) { heard.push_back("count"); }
  void Kill() {
    heard.push_back("kill");
    // Immediate destruction matters here: the clip has to be gone while its own FireBetween is
    // still looping.
    DestroyImmediate(GetSceneObject()->GetComponent<Animation>());
  }
  std::vector<std::string> heard;
};

}  // namespace

// Events look methods up by the names given here. Count is registered too, so its miss comes from
// its int parameter and not from an unknown name.
const TypeInfo& Reflect(TypeTag<Listener>) {
  static const TypeInfo& type = TypeBuilder<Listener>("test.AnimationListener")
                                    .Base<Behaviour>()
                                    .Method("Say", &Listener::Say)
                                    .Method("Ping", &Listener::Ping)
                                    .Method("Count", &Listener::Count)
                                    .Method("Kill", &Listener::Kill)
                                    .Register();
  return type;
}

namespace {

class AnimationTest : public ::testing::Test {
 protected:
  // Reset comes first so that nothing left by an earlier test takes part; the object and listener
  // are created afterwards and held as plain pointers.
  void SetUp() override {
    Engine::Reset();
    RegisterTypes<Listener>();
    object = SceneObject::Create("Clip");
    listener = object->AddComponent<Listener>();
    errors = Log::SubscribeMainThread([this](const std::string& text, const std::string&, LogType type) {
      if (type == LogType::Error) errorLines.push_back(text);
    });
  }
  void TearDown() override {
    // The handler captures this, so it has to be removed before the fixture is destroyed.
    Log::Unsubscribe(errors);
    Engine::Reset();
  }
  // Filling in the fields after AddComponent is early enough, because the clip fires events only
  // from Update, which runs when a test steps the engine.
  Animation* Clip(std::vector<AnimationEvent> events, float length, bool loop) {
    auto* clip = object->AddComponent<Animation>();
    clip->events = std::move(events);
    clip->length = length;
    clip->loop = loop;
    return clip;
  }
  static void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) Engine::Step(dt);
  }

  SceneObject* object = nullptr;
  Listener* listener = nullptr;
  Log::SubscriptionId errors = 0;
  std::vector<std::string> errorLines;
};

TEST_F(AnimationTest, EventsFireInTheFrameThatPassesThem) {
  Clip({{0, "Say", "start"}, {0.25f, "Say", "hit"}, {0.5f, "Ping", ""}, {1, "Say", "end"}, {2, "Say", "never"}}, 1, false);
  // Steps of 0.125 are exact in binary, so two make exactly 0.25 and eight exactly 1. The event
  // times can therefore be hit without a tolerance.
  Frames(1, 0.125f);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"start@0.125000"}));
  Frames(1, 0.125f);
  EXPECT_EQ(listener->heard.back(), "hit@0.250000") << "an event exactly at the frame's end";
  Frames(6, 0.125f);  // to 1.0: the end event, then the clip stops
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"start@0.125000", "hit@0.250000", "ping", "end@1.000000"}));
  Frames(20, 0.125f);
  EXPECT_EQ(listener->heard.size(), 4u) << "a clip that is not looping stops at its length";
}

TEST_F(AnimationTest, ALoopingClipFiresEachLap) {
  Animation* clip = Clip({{0, "Ping", ""}, {0.5f, "Say", "mid"}, {1, "Say", "at length"}}, 1, true);
  Frames(10, 0.25f);  // 2.5 s: laps start at 0, 1 and 2; the event at the length never fires
  // Frame 4 goes from 0.75 to 1.0: the lap closes without the event at 1, the time wraps to 0, and
  // the ping at 0 fires in that same frame. Frame 8 does the same at 2.0, which gives three pings
  // and three mids.
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{"ping", "mid@0.500000", "ping", "mid@1.500000", "ping", "mid@2.500000"}));
  EXPECT_FLOAT_EQ(clip->time(), 0.5f);
  clip->Stop();
  Frames(4, 0.25f);
  EXPECT_EQ(listener->heard.size(), 6u);
  clip->Play();
  // Play clears the started flag, so this frame covers 0 to 0.25 with 0 included; without that the
  // ping at 0 would be skipped.
  Frames(1, 0.25f);
  EXPECT_EQ(listener->heard.back(), "ping") << "Play starts again at 0";
}

TEST_F(AnimationTest, TheTestHookSendsToEveryReceiverAndNamesMisses) {
  auto* second = object->AddComponent<Listener>();
  // Both listeners sit on the same object, so one event is received twice.
  EXPECT_EQ(Animation::FireEvent(*object, {0, "Ping", ""}), 2);
  EXPECT_EQ(second->heard, (std::vector<std::string>{"ping"}));
  EXPECT_EQ(Animation::FireEvent(*object, {0, "Count", ""}), 0) << "an int parameter cannot take the event";
  EXPECT_EQ(Animation::FireEvent(*object, {0, "Missing", ""}), 0);
  Engine::Step(0.01f);  // delivers the main-thread log
  EXPECT_EQ(errorLines, (std::vector<std::string>{"AnimationEvent 'Count' on 'Clip' has no receiver",
                                                  "AnimationEvent 'Missing' on 'Clip' has no receiver"}));
}

TEST_F(AnimationTest, AReceiverMayDestroyTheClipMidFrame) {
  // Both events are due at time 0 and so fall in the same FireBetween call. Ping is still in its
  // snapshot when Kill runs, and only the check between events holds it back.
  Animation* clip = Clip({{0, "Kill", ""}, {0, "Ping", ""}}, 1, false);
  // The plain pointer dangles once Kill has run, so the outcome is read through the Ref.
  Ref<Animation> ref(clip);
  Frames(1, 0.1f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"kill"})) << "nothing fires after the clip is gone";
}

}  // namespace
}  // namespace engine
