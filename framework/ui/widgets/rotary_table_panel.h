#pragma once
// RotaryTablePanel: a prize wheel. A highlight steps round a ring of reward slots (the
// children of `rewardImgTran`, in order), one step per `rewardTime`, from the first frame on.
// A click on `drawBtn` draws a slot at random and runs the draw: the steps speed up from 0.8 s
// to 0.1 s (0.1 s less after each 0.1 s), hold for 2 s, slow to 0.6 s (0.1 s more after each
// 0.1 s), and 1 s later the highlight stops at its next arrival on the drawn slot.
//
// Time carries over: each step and each stage of the draw starts when the last one was due,
// not at the frame that noticed it, so a draw plays the same at any frame rate. Clicks during
// a draw are ignored; a wheel with no slots logs once and ignores them all. A wheel disabled
// mid-draw ends the draw on the drawn slot. Main thread only.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/ui/selectable.h"

class RotaryTablePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Button> drawBtn;
  engine::Ref<engine::Transform> rewardImgTran;
  engine::Ref<engine::Transform> HaloImgTransform;
  std::vector<engine::Ref<engine::Transform>> rewardTransArr;
  bool isInitState = false;
  bool drawEnd = false;
  bool drawWinning = false;
  float rewardTime = 0.8f;
  float rewardTiming = 0;
  int haloIndex = 0;
  int rewardIndex = 0;
  bool isOnClickPlaying = false;

  void OnClickDrawFun();
  void SetHaloPos(int index);
  // Makes the draws repeatable (a random seed otherwise).
  void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

 protected:
  void Awake() override { m_random.seed(std::random_device{}()); }
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Advances the draw routine by a frame's time.
  void StepDraw(float dt);
  void Win();

  std::mt19937 m_random;
  // The draw routine's current stage; -1 when no draw runs.
  int m_drawStage = -1;
  float m_drawClock = 0;
  int64_t m_drawStartFrame = -1;
  bool m_noSlotsLogged = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<RotaryTablePanel>);
