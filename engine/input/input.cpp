/*
 * Collects injected events in a locked queue and turns them, once per frame, into touches, pointer
 * position, scroll and button states. BeginFrame takes the queue, ages the last frame's state,
 * applies each event through ApplyTouch or ApplyMouse, puts postponed events back, and lets
 * UpdatePrimaryPointer merge the primary finger into the mouse. The m_real fields hold what the
 * mouse itself did, while m_held is what queries report. Only the queue is shared between threads.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// Touch events use their finger id as the key, so no finger may have this value as its id.
constexpr int MOUSE_KEY = 1 << 30;  // deferral key shared by all mouse events (keeps their order)

bool IsLive(TouchPhase phase) { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }

// Injection checks too, so a bad button throws in the caller and ApplyMouse can index its arrays
// without another test.
void CheckButton(int button) {
  if (button < 0 || button >= InputSystem::MOUSE_BUTTON_COUNT) {
    throw std::out_of_range("mouse button " + std::to_string(button) + " out of range");
  }
}
}  // namespace

// Nothing but the queue is touched here, which lets other threads inject while the main thread
// reads the frame's state.
void InputSystem::Push(const Event& event) {
  std::lock_guard lock(m_pendingMutex);
  m_pending.push_back(event);
}

void InputSystem::InjectTouchBegan(int fingerId, Vector2 position) {
  Push({EventKind::TouchBegan, fingerId, position});
}
void InputSystem::InjectTouchMoved(int fingerId, Vector2 position) {
  Push({EventKind::TouchMoved, fingerId, position});
}
void InputSystem::InjectTouchEnded(int fingerId, Vector2 position) {
  Push({EventKind::TouchEnded, fingerId, position});
}
void InputSystem::InjectTouchCanceled(int fingerId) { Push({EventKind::TouchCanceled, fingerId, {}}); }
void InputSystem::InjectMouseMove(Vector2 position) { Push({EventKind::MouseMove, 0, position}); }
void InputSystem::InjectMouseButton(int button, bool down) {
  CheckButton(button);
  Push({EventKind::MouseButton, button, {}, down});
}
void InputSystem::InjectMouseWheel(Vector2 delta) { Push({EventKind::MouseWheel, 0, delta}); }

// The pointer goes into m_touches and is invalid once a touch is added or erased. Null means the
// finger is not listed.
Touch* InputSystem::FindTouch(int fingerId) {
  auto it = std::find_if(m_touches.begin(), m_touches.end(),
                         [fingerId](const Touch& t) { return t.fingerId == fingerId; });
  return it == m_touches.end() ? nullptr : &*it;
}

// Keeps at most one entry per finger. A Deferred result leaves the touch unchanged, so the same
// event can be tried again next frame.
InputSystem::Applied InputSystem::ApplyTouch(const Event& event) {
  Touch* touch = FindTouch(event.id);
  switch (event.kind) {
    case EventKind::TouchBegan:
      if (touch == nullptr) {
        m_touches.push_back({event.id, event.value, {}, TouchPhase::Began});
        return Applied::Yes;
      }
      if (!IsLive(touch->phase)) return Applied::Deferred;  // lifted this frame: new touch next frame
      // A second "down" for a finger already down means the front end lost an "up"; keep the
      // one touch and treat it as a move rather than listing the finger twice.
      [[fallthrough]];
    case EventKind::TouchMoved:
      if (touch == nullptr || !IsLive(touch->phase)) return Applied::Dropped;
      // A touch that began this frame keeps its phase and zero delta, and only its position moves.
      // Otherwise a quick move would hide the press.
      if (touch->phase != TouchPhase::Began) {
        // Several moves in one frame add up: from 0 to 3 to 9 gives 3 + 6 = 9. The old position is
        // needed here, so it is overwritten afterwards.
        touch->deltaPosition += event.value - touch->position;
        touch->phase = TouchPhase::Moved;
      }
      touch->position = event.value;
      return Applied::Yes;
    case EventKind::TouchEnded:
    case EventKind::TouchCanceled:
      if (touch == nullptr || !IsLive(touch->phase)) return Applied::Dropped;
      if (touch->phase == TouchPhase::Began) return Applied::Deferred;
      if (event.kind == EventKind::TouchEnded) {
        touch->deltaPosition += event.value - touch->position;
        touch->position = event.value;
        touch->phase = TouchPhase::Ended;
      } else {
        // A cancel carries no position, so the last one stays, along with any movement already
        // gathered this frame.
        touch->phase = TouchPhase::Canceled;
      }
      return Applied::Yes;
    default:
      return Applied::Dropped;
  }
}

InputSystem::Applied InputSystem::ApplyMouse(const Event& event) {
  switch (event.kind) {
    case EventKind::MouseMove:
      m_realMousePosition = event.value;
      m_mousePosition = event.value;
      // If simulation was switched on while the button was already down, there is no such touch
      // and the move is dropped.
      if (m_simulateTouchWithMouse && m_realHeld[0]) {
        ApplyTouch({EventKind::TouchMoved, MOUSE_TOUCH_ID, event.value});
      }
      return Applied::Yes;
    case EventKind::MouseWheel:
      m_scrollDelta += event.value;
      return Applied::Yes;
    case EventKind::MouseButton: {
      const int b = event.id;
      if (m_realHeld[b] == event.down) return Applied::Dropped;
      // Each button changes at most once per frame. A press and release applied together would
      // leave m_held equal to m_prevHeld, and the click would not show.
      if (m_realChanged[b]) return Applied::Deferred;
      m_realHeld[b] = event.down;
      m_realChanged[b] = true;
      if (m_simulateTouchWithMouse && b == 0) {
        // Button events carry no position, so the touch starts or ends where the mouse last moved.
        ApplyTouch({event.down ? EventKind::TouchBegan : EventKind::TouchEnded, MOUSE_TOUCH_ID,
                    m_realMousePosition});
      }
      return Applied::Yes;
    }
    default:
      return Applied::Dropped;
  }
}

void InputSystem::BeginFrame() {
  std::vector<Event> events;
  {
    std::lock_guard lock(m_pendingMutex);
    // Swapping keeps the lock short; events injected from here on wait for the next frame.
    events.swap(m_pending);
  }

  // Finished touches go before new events apply, so a finger lifted last frame can go down again
  // in this one instead of being deferred once more.
  std::erase_if(m_touches, [](const Touch& t) { return !IsLive(t.phase); });
  for (Touch& t : m_touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  m_scrollDelta = {};
  std::fill(std::begin(m_realChanged), std::end(m_realChanged), false);
  // This copy must be made before UpdatePrimaryPointer rewrites m_held, because the Down and Up
  // queries compare the two.
  std::copy(std::begin(m_held), std::end(m_held), std::begin(m_prevHeld));

  // Once one event of a finger (or of the mouse) waits, the later ones of the same source
  // wait too, so a source's events always apply in the order they came.
  std::vector<Event> deferred;
  std::vector<int> deferredKeys;
  for (const Event& event : events) {
    const bool isMouse = event.kind == EventKind::MouseMove || event.kind == EventKind::MouseButton ||
                         event.kind == EventKind::MouseWheel;
    const int key = isMouse ? MOUSE_KEY : event.id;
    if (std::find(deferredKeys.begin(), deferredKeys.end(), key) != deferredKeys.end()) {
      deferred.push_back(event);
      continue;
    }
    if ((isMouse ? ApplyMouse(event) : ApplyTouch(event)) == Applied::Deferred) {
      deferred.push_back(event);
      deferredKeys.push_back(key);
    }
  }
  if (!deferred.empty()) {
    std::lock_guard lock(m_pendingMutex);
    // Other threads may have injected since the swap. Those events are newer, so the deferred ones
    // go in front.
    m_pending.insert(m_pending.begin(), deferred.begin(), deferred.end());
  }

  UpdatePrimaryPointer();
}

void InputSystem::UpdatePrimaryPointer() {
  // Starting from the real buttons each frame means a lifted finger cannot release a button the
  // mouse still holds.
  std::copy(std::begin(m_realHeld), std::end(m_realHeld), std::begin(m_held));
  if (!m_simulateMouseWithTouches) {
    // The primary is forgotten, so a finger that is already down when the setting comes back on
    // does not take the pointer.
    m_hasPrimary = false;
    return;
  }
  // An ended primary is still listed in its last frame, so the pointer follows it to the lift
  // point. It is released once BeginFrame has erased the touch.
  Touch* primary = m_hasPrimary ? FindTouch(m_primaryFinger) : nullptr;
  if (primary == nullptr) {
    m_hasPrimary = false;
    // Only a finger going down takes the pointer over: when the primary finger lifts while
    // others stay, those others never produce a second "press".
    for (Touch& t : m_touches) {
      // The touch made by the mouse is left out, as its button state already arrived through
      // m_realHeld.
      if (t.phase == TouchPhase::Began && t.fingerId != MOUSE_TOUCH_ID) {
        primary = &t;
        m_hasPrimary = true;
        m_primaryFinger = t.fingerId;
        break;
      }
    }
  }
  if (primary != nullptr) {
    m_mousePosition = primary->position;
    m_held[0] = m_held[0] || IsLive(primary->phase);
  }
}

const Touch& InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) {
    throw std::out_of_range("touch index " + std::to_string(index) + " out of range (count " +
                            std::to_string(TouchCount()) + ")");
  }
  return m_touches[static_cast<size_t>(index)];
}

bool InputSystem::GetMouseButton(int button) const {
  CheckButton(button);
  return m_held[button];
}
bool InputSystem::GetMouseButtonDown(int button) const {
  CheckButton(button);
  // True for one frame only, because the next BeginFrame copies m_held into m_prevHeld.
  return m_held[button] && !m_prevHeld[button];
}
bool InputSystem::GetMouseButtonUp(int button) const {
  CheckButton(button);
  return !m_held[button] && m_prevHeld[button];
}

// Both simulation settings return to their defaults as well, so a caller that changed them must
// set them again.
void InputSystem::Reset() {
  {
    std::lock_guard lock(m_pendingMutex);
    m_pending.clear();
  }
  m_touches.clear();
  m_mousePosition = m_realMousePosition = m_scrollDelta = {};
  std::fill(std::begin(m_realHeld), std::end(m_realHeld), false);
  std::fill(std::begin(m_realChanged), std::end(m_realChanged), false);
  std::fill(std::begin(m_held), std::end(m_held), false);
  std::fill(std::begin(m_prevHeld), std::end(m_prevHeld), false);
  m_hasPrimary = false;
  m_simulateMouseWithTouches = true;
  m_simulateTouchWithMouse = false;
}

InputSystem& Input::Default() {
  static InputSystem* s_input = new InputSystem();  // never destroyed: pool threads may inject at exit
  return *s_input;
}

}  // namespace engine
