/*
 * Sorts single-finger touches into UI presses, taps on 2D colliders and camera drags. LateUpdate
 * follows one finger and passes each phase to Began, Moved, Ended or Canceled, which share
 * startPos, endPos, hit and moveLock for the length of the touch. IsClickUI and QueryWorld tell
 * them what lies under the finger. Results leave through ScriptEvents: a click for a tapped
 * object, and CallSetCameraEvent for movement and release away from the UI.
 */
#include "framework/ui/guide/tap_col_mgr.h"

#include <cmath>

#include "engine/core/reflection_builder.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/format.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/core/game_logger.h"
#include "framework/core/script_events.h"

namespace {

engine::ui::GraphicRaycaster* RaycasterOn(engine::SceneObject* object) {
  return object ? object->GetComponent<engine::ui::GraphicRaycaster>() : nullptr;
}

// Takes the first camera with the tag in the engine's order, or null when there is none.
engine::render::Camera* MainCamera() {
  for (engine::render::Camera* camera : engine::render::Camera::AllCameras())
    if (camera->GetSceneObject()->CompareTag("MainCamera")) return camera;
  return nullptr;
}

}  // namespace

void TapColMgr::Awake() {
  // When this is not accepted as the singleton, nothing is looked up.
  if (!AwakeAsSingleton()) return;
  graphicRaycaster = RaycasterOn(engine::SceneObject::Find("Canvas"));
}

void TapColMgr::LateUpdate() {
  // With no finger or several, the gesture stands still: fields keep their values, and it goes on
  // if the tracked finger is alone again.
  if (engine::Input::TouchCount() != 1) return;
  const engine::Touch& touch = engine::Input::GetTouch(0);
  // Converted once here, so that the UI raycasts and the camera query work from the same screen
  // point.
  const engine::Vector2 position = engine::ui::ScreenPointFromInput(touch.position);
  if (touch.phase == engine::TouchPhase::Began) {
    m_finger = touch.fingerId;
    Began(position);
    return;
  }
  // Ignores a finger whose Began was not seen here. For example, if finger 0 is tracked, finger 1
  // joins and finger 0 lifts, finger 1 is left alone but starts no drag. An empty m_finger equals
  // no id.
  if (m_finger != touch.fingerId) return;
  switch (touch.phase) {
    case engine::TouchPhase::Moved: Moved(position); break;
    case engine::TouchPhase::Stationary: engine::Log::Info("长按"); break;
    case engine::TouchPhase::Ended: Ended(position); break;
    case engine::TouchPhase::Canceled: Canceled(); break;
    case engine::TouchPhase::Began: break;
  }
}

void TapColMgr::Began(engine::Vector2 position) {
  startPos = {};
  hit = {};
  moveLock = LOCK_NONE;
  // Remembered for the whole touch: a finger that went down on the UI never drags the camera, even
  // after sliding off it.
  m_beganOnUi = IsClickUI(position);
  if (m_beganOnUi) {
    Restart(position);
    return;
  }
  startPos = position;
  // Finds the collider at once, so a tap without any movement still has its hit when it ends.
  QueryWorld(position);
}

// Sends a camera move only while the finger is over neither the UI nor a collider. Over either one
// the start point follows the finger, so a drag that leaves it begins from there without a jump.
void TapColMgr::Moved(engine::Vector2 position) {
  if (m_beganOnUi) {
    Restart(position);
    return;
  }
  QueryWorld(position);
  const bool overUi = IsClickUI(position);
  // A collider the UI covers is not under the finger.
  if (overUi) hit = {};
  if (overUi || hit) {
    Restart(position);
    return;
  }
  endPos = position;
  diff = endPos - startPos;
  // Past LOCK_DISTANCE the larger component picks the axis, and the choice then stays. With a drag
  // that long, (-30, 12) locks horizontally, while a tie such as (20, 20) locks vertically. The
  // script gets diff with both components in either case.
  if (diff.Magnitude() > LOCK_DISTANCE && moveLock == LOCK_NONE)
    moveLock = std::fabs(diff.x) > std::fabs(diff.y) ? LOCK_HORIZONTAL : LOCK_VERTICAL;
  ScriptEvents::CallEvent("CallSetCameraEvent", {int32_t{moveLock}, diff, int32_t{CAMERA_MOVE}});
}

// Settles the gesture first and reports it afterwards: a click if a collider was hit, then the
// camera's end unless the touch began or ended on the UI.
void TapColMgr::Ended(engine::Vector2 position) {
  // From here until the next Began, further phases of this finger are ignored.
  m_finger.reset();
  // Everything this touch decides is settled before the script hears of it, so a script that
  // destroys this manager or the tapped object inside a call changes nothing here.
  const engine::Ref<engine::SceneObject> tapped = hit ? hit.collider->GetSceneObject() : nullptr;
  hit = {};
  const bool endsOnUi = m_beganOnUi || IsClickUI(position);
  const int lock = moveLock;
  if (endsOnUi) {
    Restart(position);
  } else {
    endPos = position;
    diff = endPos - startPos;
    moveLock = LOCK_NONE;
    // Folds the end back onto the start once diff has been taken, so the distance stays in diff
    // alone.
    endPos = startPos;
  }
  const engine::Vector2 movement = diff;

  if (engine::SceneObject* object = tapped.Get()) {
    const engine::Vector3 at = object->GetTransform()->Position();
    engine::Log::Info(engine::Format("Target Position: ({0:F2}, {1:F2}, {2:F2})", at.x, at.y, at.z));
    ClickAction(object);
  }
  // Reads locals only. The click above may have destroyed this manager, so no member may be used
  // from here on.
  if (!endsOnUi) ScriptEvents::CallEvent("CallSetCameraEvent", {int32_t{lock}, movement, int32_t{CAMERA_END}});
}

// Drops the touch without a click or a camera event; the lock is cleared by the next Began.
void TapColMgr::Canceled() {
  m_finger.reset();
  startPos = {};
  hit = {};
}

// Makes the start and end equal, so the next diff is measured from this position.
void TapColMgr::Restart(engine::Vector2 position) { startPos = endPos = position; }

void TapColMgr::QueryWorld(engine::Vector2 screenPoint) {
  engine::render::Camera* camera = MainCamera();
  if (camera == nullptr) {
    // Logged once for the manager's lifetime, as this would otherwise repeat with every touch that
    // moves.
    if (!m_warnedNoCamera) GameLogger::LogWarning("TapColMgr: no enabled camera tagged MainCamera, taps reach no collider");
    m_warnedNoCamera = true;
    // Cleared so that a collider found earlier cannot be clicked in place of the one that could
    // not be looked up.
    hit = {};
    return;
  }
  // The colliders are two-dimensional, so only x and y of the world point are used.
  const engine::Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
  hit = engine::Physics2D::OverlapPoint({world.x, world.y});
}

bool TapColMgr::IsClickUI() {
  return IsClickUI(engine::ui::ScreenPointFromInput(engine::Input::MousePosition()));
}

// Asks the main canvas first and the dialogue's canvas only if that one has no hit. Without an
// event system nothing counts as UI.
bool TapColMgr::IsClickUI(engine::Vector2 screenPoint) {
  if (engine::ui::EventSystem::current() == nullptr) return false;
  // Searched again on each call while it is null, which covers a canvas that appears after Awake
  // or is replaced.
  if (graphicRaycaster == nullptr) graphicRaycaster = RaycasterOn(engine::SceneObject::Find("Canvas"));
  if (engine::ui::GraphicRaycaster* main = graphicRaycaster.Get(); main && RaycastHits(*main, screenPoint)) return true;
  // The dialogue system may come and go; a scene-wide search for it runs at most once a frame.
  if (graphicRaycasterDialogue == nullptr && m_dialogueSearchFrame != engine::Time::frameCount()) {
    m_dialogueSearchFrame = engine::Time::frameCount();
    engine::SceneObject* dialogue = engine::SceneObject::Find("Dialogue Manager(Clone)");
    engine::Transform* canvas = dialogue ? dialogue->GetTransform()->Find("Canvas") : nullptr;
    graphicRaycasterDialogue = RaycasterOn(canvas ? canvas->GetSceneObject() : nullptr);
  }
  engine::ui::GraphicRaycaster* dialogue = graphicRaycasterDialogue.Get();
  return dialogue && RaycastHits(*dialogue, screenPoint);
}

bool TapColMgr::RaycastHits(engine::ui::GraphicRaycaster& raycaster, engine::Vector2 screenPoint) {
  engine::ui::PointerEventData data;
  data.position = screenPoint;
  // The list is a member reused between calls, so it must be emptied or old hits would count for
  // this point.
  m_results.clear();
  raycaster.Raycast(data, m_results);
  return !m_results.empty();
}

void TapColMgr::ClickAction(engine::SceneObject* object) {
  if (object != nullptr) ScriptEvents::CallClickEvent(*object);
}

const engine::TypeInfo& Reflect(engine::TypeTag<TapColMgr>) {
  // Makes the drag state readable by name; the tracked finger and the hit are left out.
  static const engine::TypeInfo& type = engine::TypeBuilder<TapColMgr>("TapColMgr")
                                            .Base<engine::Behaviour>()
                                            .Field("startPos", &TapColMgr::startPos)
                                            .Field("endPos", &TapColMgr::endPos)
                                            .Field("diff", &TapColMgr::diff)
                                            .Field("moveLock", &TapColMgr::moveLock)
                                            .Register();
  return type;
}
