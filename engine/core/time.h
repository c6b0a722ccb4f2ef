#pragma once
// Frame time, read by game code. The names mirror the script-side API (lower camel case).
// Values change only inside Engine::Step; outside a frame they hold the last frame's values.

#include <cstdint>
#include <functional>

namespace engine {

class Time {
 public:
  // Game seconds of this frame (scaled, capped at maximumDeltaTime); fixedDeltaTime inside
  // FixedUpdate.
  static float deltaTime();
  static float unscaledDeltaTime();
  // Game seconds since start (scaled); the fixed step's time inside FixedUpdate.
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float fixedTime();
  // Seconds of the real-time clock since the engine started (or was reset).
  static float realtimeSinceStartup();
  // Frames begun; 1 during the first Step.
  static int64_t frameCount();
  static float timeScale();
  static float fixedDeltaTime();
  static float maximumDeltaTime();
  static bool inFixedTimeStep();

  // >= 0; 0 freezes game time (and fixed steps), unscaled time goes on.
  static void SetTimeScale(float scale);
  // > 0; default 0.02.
  static void SetFixedDeltaTime(float seconds);
  // > 0; default 1/3: a long frame counts as at most this much game time, which also caps the
  // fixed-step catch-up at maximumDeltaTime / fixedDeltaTime steps.
  static void SetMaximumDeltaTime(float seconds);
  // The clock behind realtimeSinceStartup (seconds, monotonic); an empty function restores
  // the default steady clock. Tests inject one. Reset keeps the clock.
  static void SetRealtimeClock(std::function<double()> clock);
};

}  // namespace engine
