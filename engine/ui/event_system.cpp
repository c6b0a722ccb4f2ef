/*
 * Turns each frame's touches or mouse buttons into press, move, release and cancel steps for UI
 * objects. Process picks the source, and each pointer that is down has one shared data record,
 * keyed by id, which Press creates, Move updates and Release or Cancel removes. Every step
 * raycasts or clears the record first and then runs handlers. Handlers may disable this system or
 * cancel pointers, so the code checks again after calling them. The registry of enabled systems
 * decides which one the frame callback drives, and that callback has to be installed once for
 * routing to run.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycaster.h"

namespace engine::ui {

namespace {

// Ordered by enabling, latest at the back. A function-local static exists from its first use,
// whatever the order in which other statics start.
std::vector<EventSystem*>& Registry() {
  static std::vector<EventSystem*> s_systems;
  return s_systems;
}

// The first point of the segment from -> to at `radius` from `centre` (from lies inside).
Vector2 ThresholdCrossing(Vector2 centre, Vector2 from, Vector2 to, float radius) {
  // Solves |f + t*d| = radius for t. With centre (0,0), from (4,0), to (24,0) and radius 10: a =
  // 400, b = 160, c = -84, the root is 400, t = 240 / 800 = 0.3 and the result is (10,0).
  const Vector2 d = to - from, f = from - centre;
  const float a = Vector2::Dot(d, d), b = 2 * Vector2::Dot(f, d), c = Vector2::Dot(f, f) - radius * radius;
  // A start on or outside the circle has no crossing to look for, and a zero-length segment would
  // divide by zero below.
  if (c >= 0 || a <= 0) return from;
  // With c negative the two roots have opposite signs, so the plus root is the one ahead of
  // `from`.
  const float t = (-b + std::sqrt(std::max(0.0f, b * b - 4 * a * c))) / (2 * a);
  return from + d * std::clamp(t, 0.0f, 1.0f);
}

// Button 0 becomes -1, button 1 becomes -2. Negative ids keep buttons apart from fingers, and the
// `id >= 0` tests in this file rely on that.
constexpr int MouseId(int button) { return -1 - button; }

}  // namespace

// On a screen 1080 high, input y 100 becomes 980; x is unchanged.
Vector2 ScreenPointFromInput(Vector2 inputPixels) {
  return {inputPixels.x, static_cast<float>(Screen::Height()) - inputPixels.y};
}

EventSystem* EventSystem::current() { return Registry().empty() ? nullptr : Registry().back(); }

void EventSystem::OnEnable() { Registry().push_back(this); }

// The ids are saved before cancelling, because Cancel erases the map entries they come from. The
// registry entry goes last, so handlers run by the cancel can still find this system through
// current().
void EventSystem::OnDisable() {
  for (const auto& [id, data] : m_pointers) m_ignored.push_back(id);
  CancelAllPointers();
  std::erase(Registry(), this);
}

// The new selection is stored before OnDeselect runs, so a handler that reads the selection sees
// the new one. Selecting the same object again notifies nobody.
void EventSystem::SetSelectedGameObject(SceneObject* object) {
  SceneObject* previous = m_selected.Get();
  if (previous == object) return;
  m_selected = object;
  if (previous == nullptr) return;
  std::vector<Ref<Component>> handlers;
  // Held as refs and resolved again before each call, since one OnDeselect may destroy a component
  // later in the list.
  for (IDeselectHandler* h : previous->GetComponents<IDeselectHandler>()) handlers.emplace_back(dynamic_cast<Component*>(h));
  for (const Ref<Component>& ref : handlers)
    if (auto* h = dynamic_cast<IDeselectHandler*>(ref.Get())) h->OnDeselect();
}

PointerEventData* EventSystem::FindPointer(int pointerId) {
  auto it = m_pointers.find(pointerId);
  return it == m_pointers.end() ? nullptr : it->second.get();
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  // Copied: a raycaster may be enabled or disabled by what it reads. Later canvases paint
  // over earlier ones of the same order, so they are asked first.
  const std::vector<BaseRaycaster*> raycasters = BaseRaycaster::AllRaycasters();
  for (auto it = raycasters.rbegin(); it != raycasters.rend(); ++it) {
    BaseRaycaster* raycaster = *it;
    if (!raycaster->IsAlive() || !raycaster->IsActiveAndEnabled()) continue;
    const size_t first = results.size();
    raycaster->Raycast(eventData, results);
    // Only the hits this raycaster appended get its order; earlier ones keep theirs.
    for (size_t i = first; i < results.size(); ++i) results[i].sortingOrder = raycaster->SortOrderPriority();
  }
  // The stable sort keeps the asking order among equals. If A, B and C are listed in that order
  // with sort orders 0, 0 and 5, the hits come out as C, B, A.
  std::stable_sort(results.begin(), results.end(),
                   [](const RaycastResult& a, const RaycastResult& b) { return a.sortingOrder > b.sortingOrder; });
  for (size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

// m_hits is a scratch list that each raycast overwrites. With no hit the current raycast is reset,
// but enterEventCamera keeps its earlier value.
void EventSystem::RaycastInto(PointerEventData& data) {
  RaycastAll(data, m_hits);
  data.pointerCurrentRaycast = m_hits.empty() ? RaycastResult{} : m_hits.front();
  data.pointerEnter = data.pointerCurrentRaycast.sceneObject;
  if (BaseRaycaster* module = data.pointerCurrentRaycast.module.Get()) data.enterEventCamera = module->EventCamera();
}

// A pointer that is down is answered from its last raycast, without a new one. A finger that is
// not down is over nothing, while the mouse can hover and so gets a fresh probe.
bool EventSystem::IsPointerOverGameObject(int pointerId) {
  if (PointerEventData* data = FindPointer(pointerId)) return data->pointerCurrentRaycast.IsValid();
  if (pointerId >= 0) return false;
  PointerEventData probe;
  probe.pointerId = pointerId;
  probe.position = ScreenPointFromInput(Input::MousePosition());
  RaycastAll(probe, m_hits);
  return !m_hits.empty();
}

void EventSystem::Process() {
  if (!IsActiveAndEnabled()) return;
  if (Input::TouchCount() > 0) {
    ProcessTouches();
  } else {
    // No touch is listed: a finger still tracked lifted without an end we could see.
    std::vector<int> lost;
    // Ids are collected first because Cancel erases from the map being walked.
    for (const auto& [id, data] : m_pointers)
      if (id >= 0) lost.push_back(id);
    for (int id : lost) Cancel(id);
    // With no touch listed, no lift will be reported for these fingers, so waiting for one would
    // leave their ids ignored.
    std::erase_if(m_ignored, [](int id) { return id >= 0; });
    ProcessMouse();
  }
}

void EventSystem::ProcessTouches() {
  const std::vector<Touch> touches = Input::Default().Touches();
  std::vector<int> listed;
  for (const Touch& touch : touches) {
    // A handler run for the previous touch may have disabled or destroyed this system.
    if (!IsAlive() || !IsActiveAndEnabled()) return;
    const int id = touch.fingerId;
    listed.push_back(id);
    const Vector2 point = ScreenPointFromInput(touch.position);
    auto ignored = std::find(m_ignored.begin(), m_ignored.end(), id);
    if (ignored != m_ignored.end()) {
      // An ignored finger is skipped up to and including its end. A Began means its lift went
      // unseen, so the id is dropped and the touch handled as a normal press.
      if (touch.phase != TouchPhase::Began) {
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) m_ignored.erase(ignored);
        continue;
      }
      m_ignored.erase(ignored);  // a new press of that finger
    }
    const bool tracked = m_pointers.contains(id);
    switch (touch.phase) {
      case TouchPhase::Began:
        if (tracked) Cancel(id);  // its end was lost
        Press(id, InputButton::Left, point);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (tracked) Move(m_pointers[id], point);
        break;
      case TouchPhase::Ended:
        if (tracked) Release(id, point);
        break;
      case TouchPhase::Canceled:
        if (tracked) Cancel(id);
        break;
    }
  }
  // A tracked finger that vanished from the list without an end is cancelled, so its press and
  // drag targets still get their closing events.
  std::vector<int> lost;
  for (const auto& [id, data] : m_pointers)
    if (id >= 0 && std::find(listed.begin(), listed.end(), id) == listed.end()) lost.push_back(id);
  for (int id : lost) Cancel(id);
}

void EventSystem::ProcessMouse() {
  const Vector2 point = ScreenPointFromInput(Input::MousePosition());
  for (int button = 0; button < InputSystem::MOUSE_BUTTON_COUNT; ++button) {
    if (!IsAlive() || !IsActiveAndEnabled()) return;
    const int id = MouseId(button);
    const bool held = Input::GetMouseButton(button);
    auto ignored = std::find(m_ignored.begin(), m_ignored.end(), id);
    // A button held across a disable stays ignored until it is seen up; the next press then
    // counts.
    if (ignored != m_ignored.end()) {
      if (!held) m_ignored.erase(ignored);
      continue;
    }
    if (m_pointers.contains(id)) {
      if (held) {
        Move(m_pointers[id], point);
      } else {
        Release(id, point);
      }
    } else if (held && Input::GetMouseButtonDown(button)) {
      // Needs the down edge: a button that is merely held and not tracked starts no press.
      Press(id, static_cast<InputButton>(button), point);
    }
  }
  const Vector2 wheel = Input::MouseScrollDelta();
  // The wheel uses a temporary record that never enters m_pointers, so scrolling does not count as
  // a pointer being down.
  if (wheel.SqrMagnitude() > 0 && IsAlive() && IsActiveAndEnabled()) {
    PointerEventData data;
    data.pointerId = MouseId(0);
    data.position = point;
    data.scrollDelta = wheel;
    RaycastInto(data);
    ExecuteEvents::ExecuteHierarchy(data.pointerCurrentRaycast.sceneObject.Get(), data, PointerEventKind::Scroll);
  }
}

void EventSystem::Press(int id, InputButton button, Vector2 position) {
  auto data = std::make_shared<PointerEventData>();
  // Stored before any handler runs, so a handler can find this pointer or cancel it.
  m_pointers[id] = data;
  data->pointerId = id;
  data->button = button;
  data->position = data->pressPosition = position;
  data->eligibleForClick = true;
  data->clickTime = static_cast<float>(Time::unscaledTime());
  RaycastInto(*data);
  // Later moves overwrite the current raycast; this copy keeps what was under the pointer at the
  // press.
  data->pointerPressRaycast = data->pointerCurrentRaycast;
  data->pressEventCamera = data->enterEventCamera;
  SceneObject* hit = data->pointerCurrentRaycast.sceneObject.Get();
  data->rawPointerPress = hit;
  // Each target is looked up separately from the same hit, so a press on a button inside a scroll
  // area can have the button as click target and the area as drag target.
  data->pointerClick = ExecuteEvents::GetEventHandler(hit, PointerEventKind::PointerClick);
  data->pointerDrag = ExecuteEvents::GetEventHandler(hit, PointerEventKind::Drag);
  SceneObject* press = ExecuteEvents::GetEventHandler(hit, PointerEventKind::PointerDown);
  data->pointerPress = press;
  // Pressing anywhere else ends the selection (an input field stops editing).
  if (SceneObject* selected = m_selected.Get(); selected && selected != press && selected != data->pointerClick.Get())
    SetSelectedGameObject(nullptr);
  if (press) ExecuteEvents::Execute(press, *data, PointerEventKind::PointerDown);
  if (SceneObject* drag = data->pointerDrag.Get(); drag && m_pointers[id] == data)
    ExecuteEvents::Execute(drag, *data, PointerEventKind::InitializePotentialDrag);
}

void EventSystem::Move(const PointerRef& pointer, Vector2 position) {
  const PointerRef data = pointer;  // the map entry may go while handlers run
  // An unmoved pointer costs no raycast and sends no event, but its delta must be cleared or last
  // frame's would linger.
  if (position == data->position) {
    data->delta = {};
    return;
  }
  const Vector2 previous = data->position;
  data->delta = position - previous;
  data->position = position;
  RaycastInto(*data);
  // Comparing the record as well as the id catches a handler that cancelled this pointer and let a
  // new press take the same id. `contains` comes first because operator[] would insert an empty
  // entry.
  const auto stillTracked = [&] { return IsAlive() && m_pointers.contains(data->pointerId) && m_pointers[data->pointerId] == data; };
  if (!data->dragging) {
    SceneObject* drag = data->pointerDrag.Get();
    if (drag == nullptr) return;
    const float threshold = static_cast<float>(std::max(0, pixelDragThreshold));
    // Squared lengths avoid a root. With threshold 10, an offset of (6,7) gives 85 < 100 and
    // waits, while (8,6) gives 100 and starts the drag.
    if (data->useDragThreshold && (position - data->pressPosition).SqrMagnitude() < threshold * threshold) return;
    // The frame's movement is split at the crossing so none is lost. Pressed at (0,0), moved from
    // (4,0) to (24,0) with threshold 10: BeginDrag is at (10,0) with delta 6, then Drag at (24,0)
    // with delta 14.
    const Vector2 crossing =
        data->useDragThreshold ? ThresholdCrossing(data->pressPosition, previous, position, threshold) : previous;
    // Marked before the handler runs, so a cancel from inside it pairs the begin with an end.
    data->dragging = true;
    data->eligibleForClick = false;
    data->position = crossing;
    data->delta = crossing - previous;
    ExecuteEvents::Execute(drag, *data, PointerEventKind::BeginDrag);
    if (!stillTracked()) return;
    if (SceneObject* press = data->pointerPress.Get(); press && press != drag) {
      // Cleared before the up is sent, so Release or Cancel finds no press target and sends no
      // second up.
      data->pointerPress = nullptr;
      ExecuteEvents::Execute(press, *data, PointerEventKind::PointerUp);
      if (!stillTracked()) return;
    }
    data->position = position;
    data->delta = position - crossing;
  }
  if (data->delta.SqrMagnitude() > 0)
    if (SceneObject* drag = data->pointerDrag.Get()) ExecuteEvents::Execute(drag, *data, PointerEventKind::Drag);
}

void EventSystem::Release(int id, Vector2 position) {
  const PointerRef data = m_pointers[id];
  // Movement in the lifting frame is routed first, so a fast flick can still begin or continue a
  // drag before it ends.
  Move(data, position);
  if (!IsAlive() || !m_pointers.contains(id) || m_pointers[id] != data) return;
  // Forgotten before the handlers below run, so a cancel from inside one finds no entry and cannot
  // repeat the up or end-drag.
  Forget(id);
  // Raycast again, because Move does none for an unmoved pointer and its handlers may have changed
  // what lies here.
  RaycastInto(*data);
  data->delta = {};
  SceneObject* over = data->pointerCurrentRaycast.sceneObject.Get();
  if (SceneObject* press = data->pointerPress.Get()) ExecuteEvents::Execute(press, *data, PointerEventKind::PointerUp);
  SceneObject* click = data->pointerClick.Get();
  // Compares click handlers, not hit objects: pressing a button's label and releasing on its
  // background still clicks, as both resolve to the button.
  if (data->eligibleForClick && click && click == ExecuteEvents::GetEventHandler(over, PointerEventKind::PointerClick)) {
    ++data->clickCount;
    ExecuteEvents::Execute(click, *data, PointerEventKind::PointerClick);
  } else if (data->dragging) {
    ExecuteEvents::ExecuteHierarchy(over, *data, PointerEventKind::Drop);
  }
  if (data->dragging)
    if (SceneObject* drag = data->pointerDrag.Get()) ExecuteEvents::Execute(drag, *data, PointerEventKind::EndDrag);
  data->lastPress = data->pointerPress;
  data->pointerPress = nullptr;
  data->dragging = false;
}

// An unknown id is ignored, so a repeated cancel does nothing. The entry is removed before the
// handlers run, and the raycast is emptied so an end-drag handler sees no object under the
// pointer.
void EventSystem::Cancel(int id) {
  auto it = m_pointers.find(id);
  if (it == m_pointers.end()) return;
  const PointerRef data = it->second;
  Forget(id);
  data->pointerCurrentRaycast = {};
  data->pointerEnter = nullptr;
  data->delta = {};
  data->eligibleForClick = false;
  if (SceneObject* press = data->pointerPress.Get()) ExecuteEvents::Execute(press, *data, PointerEventKind::PointerUp);
  if (data->dragging)
    if (SceneObject* drag = data->pointerDrag.Get()) ExecuteEvents::Execute(drag, *data, PointerEventKind::EndDrag);
  data->pointerPress = nullptr;
  data->dragging = false;
}

void EventSystem::CancelAllPointers() {
  std::vector<int> ids;
  for (const auto& [id, data] : m_pointers) ids.push_back(id);
  // A handler may already have cancelled a later id; Cancel then returns at once.
  for (int id : ids) Cancel(id);
}

void EventSystem::Forget(int id) { m_pointers.erase(id); }

const TypeInfo& Reflect(TypeTag<EventSystem>) {
  static const TypeInfo& type = TypeBuilder<EventSystem>("engine.ui.EventSystem")
                                    .Base<Behaviour>()
                                    .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
                                    .Register();
  return type;
}

namespace {
Engine::CallbackId s_pointerCallback = 0;
}  // namespace

void InstallUiFrameServices() {
  // The stored id outlives an engine reset but its callback does not, so both are checked. This
  // one id stands for both callbacks installed below.
  if (s_pointerCallback != 0 && Engine::HasFrameCallback(s_pointerCallback)) return;
  s_pointerCallback = Engine::AddFrameCallback(FramePhase::FrameStart, [] {
    // Root rects are refreshed before routing, so this frame's raycasts use them. The list is
    // copied in case it changes during the walk.
    for (Canvas* canvas : std::vector<Canvas*>(Canvas::AllCanvases())) canvas->UpdateRootRect();
    if (EventSystem* system = EventSystem::current()) system->Process();
  });
  // After every Update, LateUpdate and destroy of the frame, before anything paints.
  Engine::AddFrameCallback(FramePhase::GuiBegin, [] { Canvas::ForceUpdateCanvases(); });
}

}  // namespace engine::ui
