/*
 * Runs the wheel on two clocks that Update advances: rewardTiming moves the highlight, and
 * m_drawClock walks DRAW_STAGES, changing the step time that the first clock counts against. A
 * click picks the slot at once and starts the stages, so the spin only leads up to a result
 * already known. The last stage raises drawWinning, and the win itself comes from SetHaloPos, when
 * the highlight next arrives on rewardIndex. Start must have gathered the slots before a draw can
 * begin.
 */
#include "framework/ui/widgets/rotary_table_panel.h"

#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace {

// The draw routine: wait `wait` seconds, then change the step time by `stepChange`; the last
// stage lets the highlight stop.
struct DrawStage {
  float wait;
  float stepChange;
};
constexpr DrawStage DRAW_STAGES[] = {
    {0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.1f},
    {2.0f, 0},
    {0.1f, 0.1f},  {0.1f, 0.1f},  {0.1f, 0.1f},  {0.1f, 0.1f},  {0.1f, 0.1f},
    {1.0f, 0},
};
constexpr int DRAW_STAGE_COUNT = static_cast<int>(std::size(DRAW_STAGES));

}  // namespace

void RotaryTablePanel::Start() {
  if (drawBtn != nullptr) {
    // The button can outlive the panel, so the listener holds a Ref, which reads null once the
    // panel is destroyed.
    drawBtn->onClick.AddListener([self = engine::Ref<RotaryTablePanel>(this)] {
      if (self != nullptr) self->OnClickDrawFun();
    });
  }
  rewardTransArr.clear();
  if (rewardImgTran != nullptr)
    for (int i = 0; i < rewardImgTran->ChildCount(); ++i) rewardTransArr.emplace_back(rewardImgTran->GetChild(i));
  drawEnd = drawWinning = isOnClickPlaying = false;
  rewardTime = 0.6f;
  rewardTiming = 0;
}

void RotaryTablePanel::Update() {
  // Also keeps the modulo below from dividing by zero.
  if (rewardTransArr.empty()) return;
  const float dt = engine::Time::deltaTime();
  if (!drawEnd) {
    rewardTiming += dt;
    if (rewardTiming >= rewardTime) {
      // Subtracts instead of resetting: 0.61 s against a step of 0.6 s leaves 0.01 s for the next
      // one.
      rewardTiming -= rewardTime;
      haloIndex = (haloIndex + 1) % static_cast<int>(rewardTransArr.size());
      SetHaloPos(haloIndex);
    }
  }
  // The routine starts at the click and counts from the next frame on.
  if (m_drawStage >= 0 && engine::Time::frameCount() != m_drawStartFrame) StepDraw(dt);
}

void RotaryTablePanel::StepDraw(float dt) {
  m_drawClock += dt;
  // A long frame can finish several stages: 0.25 s on a fresh draw ends two, leaving 0.05 s on the
  // clock and a step time of 0.6 s. The stage is tested first because -1 must not index the table.
  while (m_drawStage >= 0 && m_drawClock >= DRAW_STAGES[m_drawStage].wait) {
    m_drawClock -= DRAW_STAGES[m_drawStage].wait;
    rewardTime += DRAW_STAGES[m_drawStage].stepChange;
    if (++m_drawStage == DRAW_STAGE_COUNT) {
      m_drawStage = -1;
      drawWinning = true;
    }
  }
}

void RotaryTablePanel::SetHaloPos(int index) {
  if (index < 0 || index >= static_cast<int>(rewardTransArr.size())) return;
  if (HaloImgTransform != nullptr && rewardTransArr[index] != nullptr)
    HaloImgTransform->SetPosition(rewardTransArr[index]->Position());
  if (drawWinning && index == rewardIndex) Win();
}

void RotaryTablePanel::Win() {
  isOnClickPlaying = false;
  drawEnd = true;
  engine::Log::Info("恭喜您中奖，中奖物品索引是：" + std::to_string(rewardIndex) + "号");
}

void RotaryTablePanel::OnClickDrawFun() {
  if (isOnClickPlaying) return;
  if (rewardTransArr.empty()) {
    if (!m_noSlotsLogged) engine::Log::Error("RotaryTablePanel " + GetSceneObject()->Name() + " has no reward slots");
    m_noSlotsLogged = true;
    return;
  }
  // Multiply-shift instead of a distribution: the same slots on every standard library.
  const uint64_t count = rewardTransArr.size();
  // Scales a 32-bit number to 0..count - 1: with 8 slots, 2^31 gives 4 and the largest value gives
  // 7.
  rewardIndex = static_cast<int>((static_cast<uint64_t>(m_random()) * count) >> 32);
  engine::Log::Info("开始抽奖，本次抽奖随机到的ID是：" + std::to_string(rewardIndex));
  isOnClickPlaying = true;
  drawEnd = drawWinning = false;
  rewardTime = 0.8f;
  m_drawStage = 0;
  m_drawClock = 0;
  m_drawStartFrame = engine::Time::frameCount();
}

void RotaryTablePanel::OnDisable() {
  if (!isOnClickPlaying) return;
  m_drawStage = -1;
  rewardTime = 0.6f;
  rewardTiming = 0;
  haloIndex = rewardIndex;
  // Must be set before SetHaloPos, which then calls Win and closes the draw.
  drawWinning = true;
  SetHaloPos(haloIndex);
}

const engine::TypeInfo& Reflect(engine::TypeTag<RotaryTablePanel>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<RotaryTablePanel>("RotaryTablePanel")
                                            .Base<engine::Behaviour>()
                                            .Field("drawBtn", &RotaryTablePanel::drawBtn)
                                            .Field("rewardImgTran", &RotaryTablePanel::rewardImgTran)
                                            .Field("HaloImgTransform", &RotaryTablePanel::HaloImgTransform)
                                            .Register();
  return type;
}
