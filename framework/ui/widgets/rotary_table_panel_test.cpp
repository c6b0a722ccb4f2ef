// The prize wheel on fixed-dt frames: idle spin, a seeded draw's step times and stop, and the
// draw's edges (second click, no slots, a disable mid-draw, the wheel gone inside a click).

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/testing/ui_harness.h"
#include "framework/resources/resources_test_util.h"
#include "framework/ui/widgets/rotary_table_panel.h"

namespace {

using engine::testing::UiHarness;

constexpr int SLOTS = 8;

// A panel with its button, highlight and ring of slots, wired but not yet started. Start gathers
// the slots at the first ui.Step, so everything it reads has to be in place when the constructor
// returns.
struct Wheel {
  RotaryTablePanel* panel;
  engine::ui::Button* draw;
  engine::Transform* halo;
  engine::Transform* ring;

  Wheel(UiHarness& ui, int slots, uint32_t seed) {
    ring = &ui.AddRect("Ring", {340, 60, 600, 600});
    for (int i = 0; i < slots; ++i) {
      // The slots sit evenly on a circle of radius 220 about the ring's middle: with 8 slots, slot
      // 0 is at (260, 480) and slot 2 at (480, 260).
      const float angle = 6.2831853f * i / slots;
      ui.AddImage("Reward" + std::to_string(i), {260 + 220 * std::sin(angle), 260 + 220 * std::cos(angle), 80, 80},
                  static_cast<engine::ui::RectTransform*>(ring));
    }
    halo = ui.AddImage("Halo", {0, 0, 80, 80}).GetTransform();
    // Its centre is (640, 360), the point the tests tap; the slots round it stay clear of that
    // point.
    draw = &ui.AddButton("Draw", {590, 310, 100, 100});
    panel = ui.Root().GetSceneObject()->AddComponent<RotaryTablePanel>();
    panel->drawBtn = draw;
    panel->rewardImgTran = ring;
    panel->HaloImgTransform = halo;
    // Comes after AddComponent so that the fixed seed replaces the random one taken in Awake.
    panel->SetRandomSeed(seed);
  }
};

// One highlight step: when (game time) and where it went, with the step time then in force.
struct Step {
  double time;
  int index;
  float rewardTime;
};

// Steps frames until the wheel stops (or `limit` seconds pass), noting each highlight step.
std::vector<Step> RunUntilStopped(UiHarness& ui, Wheel& wheel, double limit) {
  std::vector<Step> steps;
  int last = wheel.panel->haloIndex;
  const double end = engine::Time::timeAsDouble() + limit;
  while (!wheel.panel->drawEnd && engine::Time::timeAsDouble() < end) {
    ui.Step();
    if (wheel.panel->haloIndex != last)
      steps.push_back({engine::Time::timeAsDouble(), wheel.panel->haloIndex, wheel.panel->rewardTime});
    last = wheel.panel->haloIndex;
  }
  return steps;
}

TEST(RotaryTablePanelTest, BeforeAnyDrawTheHighlightWalksTheRingEverySixTenths) {
  UiHarness ui;
  Wheel wheel(ui, SLOTS, 1);
  ui.Step();
  const double start = engine::Time::timeAsDouble();
  // Ten steps of 0.6 s take 6 s; the extra 0.01 s lets the tenth show up, and the eleventh is not
  // due until 6.6 s.
  std::vector<Step> steps = RunUntilStopped(ui, wheel, 6.01);
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].index, static_cast<int>(i + 1) % SLOTS);
    // The tolerance stays at one frame even for the tenth step, so a loss at each step would add
    // up and fail here.
    EXPECT_NEAR(steps[i].time - start, 0.6 * (i + 1), 1.0 / 60 + 1e-6) << "no drift: the overshoot carries";
  }
  EXPECT_EQ(wheel.halo->Position(), wheel.ring->GetChild(10 % SLOTS)->Position());
}

TEST(RotaryTablePanelTest, ASeededDrawSpeedsUpHoldsSlowsAndStopsOnItsSlot) {
  for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
    UiHarness ui;
    Wheel wheel(ui, SLOTS, seed);
    restest::LogCapture log;
    ui.Step(20);
    ui.Tap({640, 360});
    const double click = engine::Time::timeAsDouble() - 1.0 / 60;  // the click came at the up's frame
    const int drawn = wheel.panel->rewardIndex;
    ASSERT_TRUE(wheel.panel->isOnClickPlaying);
    EXPECT_EQ(log.Count("开始抽奖，本次抽奖随机到的ID是：" + std::to_string(drawn)), 1);

    std::vector<Step> steps = RunUntilStopped(ui, wheel, 20);
    ASSERT_TRUE(wheel.panel->drawEnd) << "seed " << seed;
    // The step time the routine has set by each moment after the click.
    struct Phase {
      double from, to;
      float rewardTime;
    };
    // The step time reaches 0.1 s at 0.7 s, first grows again at 2.8 s and reaches 0.6 s at 3.2 s.
    // The windows keep 0.02 s clear of the changes at 0.7 s and 3.2 s, a little more than a frame.
    const Phase phases[] = {{0.72, 2.68, 0.1f}, {3.22, 20, 0.6f}};
    for (const Step& step : steps) {
      for (const Phase& phase : phases) {
        if (step.time - click > phase.from && step.time - click < phase.to) {
          EXPECT_NEAR(step.rewardTime, phase.rewardTime, 1e-4) << "seed " << seed << " at " << step.time - click;
        }
      }
    }
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].index, (steps[i - 1].index + 1) % SLOTS) << "one slot at a time";
      // Well inside the fast stretch, so both steps of a pair ran at 0.1 s. Steps land on whole
      // frames, which is why a gap may be off by one.
      if (steps[i].time - click > 0.9 && steps[i].time - click < 2.6) {
        EXPECT_NEAR(steps[i].time - steps[i - 1].time, 0.1, 1.0 / 60 + 1e-6) << "the fastest speed";
      }
    }
    // It stops on the drawn slot, the first time it gets there once the routine's 4.2 s are up.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().index, drawn);
    EXPECT_GE(steps.back().time - click, 4.2 - 1e-6);
    for (const Step& step : steps) {
      // Update moves the highlight before it runs the stages, so a step in the very frame that
      // ends the routine can still pass the drawn slot. That frame is left out.
      if (step.time - click >= 4.2 + 1.0 / 60 && &step != &steps.back()) {
        EXPECT_NE(step.index, drawn) << "seed " << seed;
      }
    }
    // In the worst case the highlight has just left the drawn slot and needs all 8 steps of 0.6 s
    // to return.
    EXPECT_LE(steps.back().time - click, 4.2 + SLOTS * 0.6 + 1.0 / 60) << "within one more round";
    EXPECT_FALSE(wheel.panel->isOnClickPlaying);
    EXPECT_EQ(wheel.halo->Position(), wheel.ring->GetChild(drawn)->Position());
    EXPECT_EQ(log.Count("恭喜您中奖，中奖物品索引是：" + std::to_string(drawn) + "号"), 1);
    ui.Step(60);
    EXPECT_EQ(wheel.panel->haloIndex, drawn) << "stopped";
  }
}

TEST(RotaryTablePanelTest, TheSameSeedDrawsTheSameSlotsAndDrawsCoverTheRing) {
  // Collects only the picks, without playing any draw. The one ui.Step is needed for Start to
  // gather the slots.
  auto draws = [](uint32_t seed, int count) {
    UiHarness ui;
    Wheel wheel(ui, SLOTS, seed);
    ui.Step();
    std::vector<int> drawn;
    for (int i = 0; i < count; ++i) {
      // Without this the second call would return at once, as the first draw never gets to finish.
      wheel.panel->isOnClickPlaying = false;
      wheel.panel->OnClickDrawFun();
      drawn.push_back(wheel.panel->rewardIndex);
    }
    return drawn;
  };
  const std::vector<int> first = draws(99, 200);
  EXPECT_EQ(first, draws(99, 200));
  // The C++ standard fixes the output of mt19937 for a given seed, so these comparisons come out
  // the same on each run.
  EXPECT_NE(first, draws(100, 200));
  const std::set<int> seen(first.begin(), first.end());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "0 to count - 1, never count";
}

TEST(RotaryTablePanelTest, LongFramesKeepTheDrawsTimeline) {
  UiHarness::Options slow;
  slow.frameSeconds = 0.25;
  UiHarness ui(slow);
  Wheel wheel(ui, SLOTS, 5);
  ui.Step();
  wheel.panel->OnClickDrawFun();
  const double click = engine::Time::timeAsDouble();
  while (!wheel.panel->drawWinning && engine::Time::timeAsDouble() - click < 10) ui.Step();
  // The stages need 4.2 s, and 4.25 s is the first quarter-second frame past that. If each stage
  // began at the frame that noticed the last one's end, the short stages would take a full frame
  // each and the total would be 6 s.
  EXPECT_NEAR(engine::Time::timeAsDouble() - click, 4.25, 1e-6) << "each stage starts when the last was due";
}

TEST(RotaryTablePanelTest, ASecondClickIsIgnoredAndTheNextDrawStartsWhereTheLastStopped) {
  UiHarness ui;
  Wheel wheel(ui, SLOTS, 3);
  restest::LogCapture log;
  ui.Step();
  ui.Tap({640, 360});
  const int drawn = wheel.panel->rewardIndex;
  // Half a second in, the stages are still running.
  ui.Step(30);
  ui.Tap({640, 360});
  EXPECT_EQ(wheel.panel->rewardIndex, drawn);
  // The index alone could match by chance if a second draw picked the same slot; a second log line
  // would give it away.
  EXPECT_EQ(log.Count("开始抽奖，本次抽奖随机到的ID是：" + std::to_string(drawn)), 1);
  RunUntilStopped(ui, wheel, 20);
  ASSERT_TRUE(wheel.panel->drawEnd);

  ui.Tap({640, 360});
  EXPECT_TRUE(wheel.panel->isOnClickPlaying);
  EXPECT_FALSE(wheel.panel->drawEnd);
  std::vector<Step> steps = RunUntilStopped(ui, wheel, 20);
  ASSERT_FALSE(steps.empty());
  // The highlight stands still after a win and keeps its index, so the new draw goes on from the
  // neighbouring slot.
  EXPECT_EQ(steps.front().index, (drawn + 1) % SLOTS);
  EXPECT_EQ(steps.back().index, wheel.panel->rewardIndex);
}

TEST(RotaryTablePanelTest, NoSlotsLogsOnceAndIgnoresClicks) {
  UiHarness ui;
  Wheel wheel(ui, 0, 1);
  restest::LogCapture log;
  ui.Step();
  ui.Tap({640, 360});
  ui.Tap({640, 360});
  // A second of frames on an empty ring, where the panel has no slot to step to.
  ui.Step(60);
  EXPECT_FALSE(wheel.panel->isOnClickPlaying);
  // The panel sits on the root object, hence the name Canvas. Two taps give one error.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"RotaryTablePanel Canvas has no reward slots"}));
}

TEST(RotaryTablePanelTest, DisablingMidDrawEndsTheDrawOnTheDrawnSlot) {
  UiHarness ui;
  Wheel wheel(ui, SLOTS, 11);
  restest::LogCapture log;
  ui.Step();
  ui.Tap({640, 360});
  ui.Step(40);
  const int drawn = wheel.panel->rewardIndex;
  // No frame runs between this and the checks, so the draw has to be closed inside the disable
  // call itself.
  wheel.panel->SetEnabled(false);
  EXPECT_FALSE(wheel.panel->isOnClickPlaying);
  EXPECT_TRUE(wheel.panel->drawEnd);
  EXPECT_EQ(wheel.panel->haloIndex, drawn);
  EXPECT_EQ(wheel.halo->Position(), wheel.ring->GetChild(drawn)->Position());
  EXPECT_EQ(log.Count("恭喜您中奖，中奖物品索引是：" + std::to_string(drawn) + "号"), 1);
  wheel.panel->SetEnabled(true);
  ui.Tap({640, 360});
  EXPECT_TRUE(wheel.panel->isOnClickPlaying) << "a new draw may start";
}

TEST(RotaryTablePanelTest, AClickListenerThatDestroysTheWheelFirstLeavesNothingToRun) {
  UiHarness ui;
  Wheel wheel(ui, SLOTS, 1);
  // Added before the wheel's own listener, which it adds at its first frame.
  wheel.draw->onClick.AddListener([&] { engine::DestroyImmediate(wheel.panel); });
  ui.Step();
  ui.Tap({640, 360});
  ui.Step(30);
  // wheel.panel dangles after the tap, so the check asks the scene object instead of using the
  // pointer.
  EXPECT_EQ(ui.Root().GetSceneObject()->GetComponent<RotaryTablePanel>(), nullptr);
  EXPECT_EQ(ui.WhatTapReaches({640, 360}), "Canvas/Draw");
}

}  // namespace
