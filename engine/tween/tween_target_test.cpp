// Tweens whose target is destroyed mid-tween. The closures below dereference the raw target
// pointer, so under AddressSanitizer any call after the delete is a reported use after free.
#include <gtest/gtest.h>

#include <memory>

#include "engine/tween/tween.h"

namespace engine {
namespace {

struct Panel : Object {
  Panel() : Object("panel") {}
  float alpha = 0;
  Vector3 position;
};

class TweenTargetTest : public ::testing::Test {
 protected:
  // Linear easing makes alpha equal the elapsed share of the one second, so 0.25 s gives exactly
  // 0.25. The setter counts into the fixture rather than the panel, so the count can still be read
  // once the panel is freed.
  Tween FadeIn(Panel* panel) {
    return m_tweens
        .To([panel] { return panel->alpha; },
            [this, panel](float v) {
              panel->alpha = v;
              ++m_setterCalls;
            },
            1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetTarget(Ref<Object>(panel));
  }

  TweenManager m_tweens;
  int m_setterCalls = 0;
};

TEST_F(TweenTargetTest, DestroyedTargetStopsTheTweenWithoutTouchingIt) {
  auto panel = std::make_unique<Panel>();
  Panel* raw = panel.get();
  bool completed = false, killed = false;
  Tween tween = FadeIn(raw).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
  Vector3 end{0, 5, 0};
  // Covers the Vector3 getter and setter too; its closures hold the same raw pointer.
  Tween move = m_tweens.To([raw] { return raw->position; }, [raw](Vector3 v) { raw->position = v; }, end, 1.0f)
                   .SetTarget(Ref<Object>(raw));
  m_tweens.Update(0.25f, 0.25f);
  EXPECT_EQ(raw->alpha, 0.25f);
  panel.reset();  // freed, not just marked
  // Both tweens must notice the lost target before calling any closure, so the setter count stays
  // at the one write from the first update.
  m_tweens.Update(0.25f, 0.25f);
  EXPECT_EQ(m_setterCalls, 1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(killed) << "OnKill still reports the end of the tween";
  EXPECT_EQ(m_tweens.ActiveCount(), 0);
}

TEST_F(TweenTargetTest, TargetDestroyedBeforeStartOrDuringItsDelay) {
  auto panel = std::make_unique<Panel>();
  Tween delayed = FadeIn(panel.get()).SetDelay(0.5f);
  Tween fresh = FadeIn(panel.get());
  m_tweens.Update(0.25f, 0.25f);
  panel.reset();
  // At this point the tween is 0.25 s into its 0.5 s delay and has not read its start value;
  // completing it would normally call both the getter and the setter.
  delayed.Kill(true);  // completing must not reach the dead target either
  m_tweens.Update(1.0f, 1.0f);
  EXPECT_EQ(m_setterCalls, 1) << "only fresh's first frame wrote";
  EXPECT_FALSE(fresh.IsActive());
  EXPECT_FALSE(delayed.IsActive());
}

TEST_F(TweenTargetTest, CallbackThatDestroysTheTargetOfALaterTween) {
  auto first = std::make_unique<Panel>();
  auto second = std::make_unique<Panel>();
  // The tween for `first` is created earlier and steps earlier, so its callback frees the second
  // panel in the same frame, before the other tween's turn. The target therefore has to be checked
  // at each tween's own step, not once per frame.
  Tween a = FadeIn(first.get()).OnUpdate([&] { second.reset(); });
  Tween b = FadeIn(second.get());
  m_tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(m_setterCalls, 1);
  EXPECT_TRUE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenTargetTest, KillAndPauseByTarget) {
  Panel one, two;
  FadeIn(&one);
  FadeIn(&one).SetLoops(-1);
  FadeIn(&two);
  EXPECT_EQ(m_tweens.Pause(two), 1);
  m_tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(two.alpha, 0.0f);
  EXPECT_EQ(m_tweens.Play(two), 1);
  // Completion also ends the tween that loops forever and leaves alpha at the end value, 1. A
  // repeated kill then counts 0, because ended tweens no longer match the target.
  EXPECT_EQ(m_tweens.Kill(one, true), 2);
  EXPECT_EQ(one.alpha, 1.0f);
  EXPECT_EQ(m_tweens.ActiveCount(), 1);
  EXPECT_EQ(m_tweens.Kill(one), 0);
}

}  // namespace
}  // namespace engine
