#pragma once
// The frame loop. Engine::Step(dt) runs one frame, deterministically for a given dt:
//
//   1. time advances; frame start: Log::DrainMainThread, Start of behaviours enabled since the
//      last frame (then they join the loop), FramePhase::FrameStart callbacks
//   2. fixed steps: per step, every FixedUpdate, then FramePhase::FixedStep callbacks
//   3. every Update, then FramePhase::Update callbacks
//   4. routines waiting for a frame, seconds or a condition resume
//   5. every LateUpdate, then FramePhase::LateUpdate callbacks
//   6. FramePhase::WebRequests callbacks (request completions)
//   7. end of frame: routines waiting for EndOfFrame resume, FramePhase::EndOfFrame
//      callbacks, due delayed destroys, then every pending destroy takes effect
//   8. FramePhase::GuiBegin callbacks, every OnGUI, FramePhase::GuiEnd callbacks
//   9. FramePhase::Render callbacks
//  10. FramePhase::FrameEnd callbacks
//
// Within a phase behaviours run in the order they joined the loop and callbacks in the order
// they were added. An exception from a hook, routine or callback is logged (LogType::Exception,
// with the object and component in the context text) and the frame goes on.
// Main thread only.

#include <cstdint>
#include <functional>

namespace engine {

enum class FramePhase : uint8_t {
  FrameStart,
  FixedStep,
  Update,
  LateUpdate,
  WebRequests,
  EndOfFrame,
  GuiBegin,
  GuiEnd,
  Render,
  FrameEnd,
};
inline constexpr int FRAME_PHASE_COUNT = 10;

const char* FramePhaseName(FramePhase phase);

enum class ApplicationEvent : uint8_t { FocusGained, FocusLost, Paused, Resumed, Quitting };

class Engine {
 public:
  using CallbackId = uint64_t;

  // One frame of dt real seconds (>= 0, finite; throws std::invalid_argument otherwise).
  // The first Step (or Reset) makes its thread the main thread (Log::SetMainThread); throws
  // std::logic_error when called from another thread or from inside a frame.
  static void Step(double dt);
  static bool InFrame();

  // For engine services (input, work queues, tweens, web requests, GUI): `callback` runs at
  // `phase` of every frame until removed. Added during a frame, it first runs at the next
  // occurrence of its phase that begins after it was added. Never returns 0.
  static CallbackId AddFrameCallback(FramePhase phase, std::function<void()> callback);
  // False when the id is unknown or already removed. Safe from inside a callback.
  static bool RemoveFrameCallback(CallbackId id);
  // True while the callback is installed (a reset removes every callback).
  static bool HasFrameCallback(CallbackId id);

  // For engine services: `callback` runs for every application event, after the behaviours'
  // hooks have run (so it sees what they wrote), until removed. Never returns 0.
  static CallbackId AddApplicationCallback(std::function<void(ApplicationEvent)> callback);
  static bool RemoveApplicationCallback(CallbackId id);

  // Application events, sent to every live behaviour that is active and enabled.
  static void SetApplicationFocus(bool hasFocus);
  static void SetApplicationPause(bool paused);
  static bool HasFocus();
  static bool IsPaused();
  // Calls OnApplicationQuit on every live behaviour (enabled or not, once each) and marks the
  // application as quitting; the host loop stops stepping when IsQuitting is true.
  static void Quit();
  static bool IsQuitting();

  // Back to a clean world: destroys every object (with OnDisable/OnDestroy), stops every
  // routine, removes frame and application callbacks and scene builders, resets time and application state.
  // Makes the calling thread the main thread. Tests call it before each case.
  static void Reset();
};

}  // namespace engine
