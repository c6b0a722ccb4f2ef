#pragma once
// Touch and mouse input, advanced once per frame from injected events.
//
// A front end (the window, or a test) injects raw events at any time from any thread; the
// frame loop calls BeginFrame() once at the start of each frame, which turns the events that
// arrived since into this frame's state. Every query then reads that one state for the whole
// frame, so all code in a frame agrees on what was pressed. Coordinates are screen pixels,
// origin top-left, y down.

#include <mutex>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the previous frame; zero on the Began frame
  TouchPhase phase = TouchPhase::Began;
};

class InputSystem {
 public:
  static constexpr int MOUSE_BUTTON_COUNT = 3;  // 0 primary, 1 secondary, 2 middle
  // Finger id of the touch that the mouse's primary button makes when it simulates touches.
  static constexpr int MOUSE_TOUCH_ID = -1;

  // Any thread. Events apply at the next BeginFrame, in order. A change that would undo one
  // already made in that frame (a finger lifted in the frame it went down) waits for the next
  // frame, so that every press is visible for at least one frame.
  void InjectTouchBegan(int fingerId, Vector2 position);
  void InjectTouchMoved(int fingerId, Vector2 position);
  void InjectTouchEnded(int fingerId, Vector2 position);
  void InjectTouchCanceled(int fingerId);
  void InjectMouseMove(Vector2 position);
  // Throws std::out_of_range for a button outside 0..MOUSE_BUTTON_COUNT-1.
  void InjectMouseButton(int button, bool down);
  void InjectMouseWheel(Vector2 delta);  // y > 0 scrolls up (away from the user)

  // Main thread, once per frame before any query.
  void BeginFrame();

  // Queries, main thread. Ended and Canceled touches stay listed for the one frame of that
  // phase and are gone at the next BeginFrame.
  int TouchCount() const { return static_cast<int>(m_touches.size()); }
  const Touch& GetTouch(int index) const;  // throws std::out_of_range
  const std::vector<Touch>& Touches() const { return m_touches; }
  // Follows the primary touch while there is one (when touches simulate the mouse).
  Vector2 MousePosition() const { return m_mousePosition; }
  Vector2 MouseScrollDelta() const { return m_scrollDelta; }
  bool GetMouseButton(int button) const;      // held
  bool GetMouseButtonDown(int button) const;  // went down this frame
  bool GetMouseButtonUp(int button) const;    // went up this frame

  // On by default: the first touch drives mouse button 0 and the mouse position, as on a
  // phone, so code written for the mouse works with fingers.
  void SetSimulateMouseWithTouches(bool on) { m_simulateMouseWithTouches = on; }
  bool SimulateMouseWithTouches() const { return m_simulateMouseWithTouches; }
  // Off by default: mouse button 0 makes a touch with MOUSE_TOUCH_ID, for desktop testing of
  // touch code.
  void SetSimulateTouchWithMouse(bool on) { m_simulateTouchWithMouse = on; }
  bool SimulateTouchWithMouse() const { return m_simulateTouchWithMouse; }

  // Drops pending events and all state (tests sharing the default instance).
  void Reset();

 private:
  enum class EventKind { TouchBegan, TouchMoved, TouchEnded, TouchCanceled, MouseMove, MouseButton, MouseWheel };
  struct Event {
    EventKind kind;
    int id = 0;  // finger id or mouse button
    Vector2 value;
    bool down = false;
  };
  enum class Applied { Yes, Dropped, Deferred };

  void Push(const Event& event);
  Applied ApplyTouch(const Event& event);
  Applied ApplyMouse(const Event& event);
  Touch* FindTouch(int fingerId);
  void UpdatePrimaryPointer();

  std::mutex m_pendingMutex;
  std::vector<Event> m_pending;  // guarded by m_pendingMutex

  std::vector<Touch> m_touches;
  Vector2 m_mousePosition;
  Vector2 m_realMousePosition;
  Vector2 m_scrollDelta;
  bool m_realHeld[MOUSE_BUTTON_COUNT] = {};
  bool m_realChanged[MOUSE_BUTTON_COUNT] = {};
  bool m_held[MOUSE_BUTTON_COUNT] = {};
  bool m_prevHeld[MOUSE_BUTTON_COUNT] = {};
  bool m_hasPrimary = false;
  int m_primaryFinger = 0;
  bool m_simulateMouseWithTouches = true;
  bool m_simulateTouchWithMouse = false;
};

// The process-wide input the frame loop advances, Unity-style static access.
class Input {
 public:
  static InputSystem& Default();

  static void BeginFrame() { Default().BeginFrame(); }
  static int TouchCount() { return Default().TouchCount(); }
  static const Touch& GetTouch(int index) { return Default().GetTouch(index); }
  static Vector2 MousePosition() { return Default().MousePosition(); }
  static Vector2 MouseScrollDelta() { return Default().MouseScrollDelta(); }
  static bool GetMouseButton(int button) { return Default().GetMouseButton(button); }
  static bool GetMouseButtonDown(int button) { return Default().GetMouseButtonDown(button); }
  static bool GetMouseButtonUp(int button) { return Default().GetMouseButtonUp(button); }
};

}  // namespace engine
