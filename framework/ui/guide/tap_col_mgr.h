#pragma once
// TapColMgr: routes the single touch in the world once per frame, after the updates. A touch
// on UI is left to the UI. A touch that ends on a 2D collider it began or last moved over is a
// tap on that object's script click component. Any other drag is sent to the game script as
// "CallSetCameraEvent"(moveLock, diff, phase): phase 1 on each move, 3 at the end, diff the
// movement since the drag (re)started in screen pixels (y up), moveLock the direction locked
// once the drag passes 20 pixels (1 horizontal, 2 vertical, 0 none yet).
//
// One touch is followed by its finger id from its begin; frames with no touch or with several
// touches are skipped, and a touch that begins over UI never drives the camera. UI is what the
// main canvas ("Canvas") or the dialogue canvas ("Dialogue Manager(Clone)/Canvas") hits; both
// raycasters are looked up again when their objects are gone (a scene change). The world is
// queried through the enabled camera tagged "MainCamera". Main thread only.

#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/input/collider_2d.h"
#include "engine/input/input.h"
#include "engine/ui/raycaster.h"
#include "framework/core/scene_singleton.h"

class TapColMgr : public SceneSingleton<TapColMgr> {
 public:
  static constexpr float LOCK_DISTANCE = 20;  // pixels, strictly more locks the direction
  static constexpr int LOCK_NONE = 0, LOCK_HORIZONTAL = 1, LOCK_VERTICAL = 2;
  static constexpr int CAMERA_MOVE = 1, CAMERA_END = 3;

  engine::Vector3 mouseWorldPos;  // not used
  engine::Vector2 startPos;
  engine::Vector2 endPos;
  engine::Vector2 diff;
  int moveLock = LOCK_NONE;
  engine::Ref<engine::ui::GraphicRaycaster> graphicRaycaster;
  engine::Ref<engine::ui::GraphicRaycaster> graphicRaycasterDialogue;
  engine::RaycastHit2D hit;

  // Whether the engine's pointer position (which follows the first touch) is over UI.
  bool IsClickUI();
  // Whether a UI screen point (pixels, origin bottom-left) is over UI.
  bool IsClickUI(engine::Vector2 screenPoint);
  // The object's script click component, if it has one, hears "CallClickEvent".
  void ClickAction(engine::SceneObject* object);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Began(engine::Vector2 position);
  void Moved(engine::Vector2 position);
  void Ended(engine::Vector2 position);
  void Canceled();
  void QueryWorld(engine::Vector2 screenPoint);
  // The drag restarts from here.
  void Restart(engine::Vector2 position);
  bool RaycastHits(engine::ui::GraphicRaycaster& raycaster, engine::Vector2 screenPoint);

  std::optional<int> m_finger;  // the touch followed
  bool m_beganOnUi = false;
  bool m_warnedNoCamera = false;
  int64_t m_dialogueSearchFrame = -1;
  std::vector<engine::ui::RaycastResult> m_results;
};

const engine::TypeInfo& Reflect(engine::TypeTag<TapColMgr>);
