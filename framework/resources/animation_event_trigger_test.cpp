/*
 * Runs AnimationEventTrigger and EffPlayer on real scene objects. The tests follow the life of a
 * handler: registered when the player wakes, called on each event, removed when the player is
 * destroyed. They also cover changes to the list during an event and a trigger that dies before
 * its player.
 */
#include "framework/resources/animation_event_trigger.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

namespace {

using engine::SceneObject;
using engine::render::ParticleSystem;

class AnimationEventTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps objects of one test from being found by the next, which matters
  // for the lookup by name in the last test.
  void SetUp() override { engine::Engine::Reset(); }
  void TearDown() override { engine::Engine::Reset(); }

  // An effect object whose EffPlayer is wired to `trigger` before it first wakes, as a
  // template sets it up.
  static EffPlayer* MakePlayer(AnimationEventTrigger* trigger, bool withParticles = true) {
    SceneObject* object = SceneObject::Create("Fx");
    // Inactive while it is being built, so that Awake waits until the trigger is assigned; Awake
    // with no trigger would register nothing.
    object->SetActive(false);
    if (withParticles) object->AddComponent<ParticleSystem>();
    auto* player = object->AddComponent<EffPlayer>();
    player->aniEventTrigger = trigger;
    object->SetActive(true);
    return player;
  }
};

TEST_F(AnimationEventTest, AnEventStartsTheEffectsParticlesUntilThePlayerGoes) {
  auto* trigger = SceneObject::Create("Anim")->AddComponent<AnimationEventTrigger>();
  // An event with no handlers must simply return.
  trigger->AniMsgStr("before anyone listens");
  EffPlayer* player = MakePlayer(trigger);
  EffPlayer* bare = MakePlayer(trigger, false);  // no particle system: nothing to start
  auto* particles = player->GetSceneObject()->GetComponent<ParticleSystem>();
  ASSERT_EQ(trigger->aniEvent.size(), 2u);
  trigger->AniMsgStr("hit");
  trigger->AniMsgStr("any text");
  // Two events after the player joined give two plays; the earlier one is not counted, and the
  // text makes no difference.
  EXPECT_EQ(particles->playCount(), 2);
  EXPECT_TRUE(particles->isPlaying());

  // The bare player goes first, while the other is still registered, so each must find its own
  // entry.
  engine::DestroyImmediate(bare->GetSceneObject());
  engine::DestroyImmediate(player->GetSceneObject());
  EXPECT_TRUE(trigger->aniEvent.empty()) << "each player took only its own handler";
}

TEST_F(AnimationEventTest, HandlersRunFromASnapshotAndAreRemovedByIdentity) {
  auto* trigger = SceneObject::Create("Anim")->AddComponent<AnimationEventTrigger>();
  std::vector<std::string> calls;
  // Both first and second wrap this one lambda, so they behave alike and differ only as pointers.
  auto twin = [&calls](const std::string& msg) { calls.push_back("twin " + msg); };
  auto first = std::make_shared<const std::function<void(const std::string&)>>(twin);
  auto second = std::make_shared<const std::function<void(const std::string&)>>(twin);
  auto late = std::make_shared<const std::function<void(const std::string&)>>([&calls](const std::string& msg) { calls.push_back("late " + msg); });
  AnimationEventTrigger::Handler remover;
  // Runs first in the list, so it changes the list while first and second are still waiting for
  // event "a".
  remover = std::make_shared<const std::function<void(const std::string&)>>([&](const std::string&) {
    trigger->RemoveHandler(second);
    trigger->AddHandler(late);
  });
  trigger->AddHandler(remover);
  trigger->AddHandler(first);
  trigger->AddHandler(second);

  trigger->AniMsgStr("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"twin a", "twin a"})) << "the snapshot still calls the removed one, not the added one";
  calls.clear();
  trigger->RemoveHandler(remover);
  trigger->AniMsgStr("b");
  // By now the list is first and late: second went during event "a", and remover was taken out
  // just above.
  EXPECT_EQ(calls, (std::vector<std::string>{"twin b", "late b"})) << "the equal twin stays";
}

TEST_F(AnimationEventTest, APlayerOutlivingItsTriggerLeavesQuietly) {
  auto* trigger = SceneObject::Create("Anim")->AddComponent<AnimationEventTrigger>();
  EffPlayer* player = MakePlayer(trigger);
  // Destroying the trigger first leaves the player's Ref without a target when its OnDestroy runs.
  engine::DestroyImmediate(trigger->GetSceneObject());
  engine::DestroyImmediate(player->GetSceneObject());
  EXPECT_EQ(SceneObject::Find("Fx"), nullptr);
}

}  // namespace
