#pragma once
// One measured interval for the debug log. Every operation does nothing unless
// AppConst::DebugMode is on. Main thread.

#include <mutex>
#include <string>
#include <string_view>

#include "engine/platform/clock.h"

class StopwatchUtils {
 public:
  // Created once, under locker.
  static StopwatchUtils& Instance();

  // Starts, continuing any time already accumulated.
  void StartStopwatch(std::string_view des);
  // From zero.
  void ReStartStopwatch(std::string_view des);
  // Stops and sets the time to zero.
  void ResetStopwatch();
  bool StopwatchisRun() const;
  // Stops and logs a warning: des, elapsed whole ms / 1000 as a float, "s".
  void StopStopwatch();

  // Replaces the stopwatch with a stopped one on this time source (tests).
  void SetTimeSource(engine::Stopwatch::TimeSource now);

  engine::Stopwatch sw;
  std::string des;

 private:
  StopwatchUtils() = default;
  static inline std::mutex locker;
};
