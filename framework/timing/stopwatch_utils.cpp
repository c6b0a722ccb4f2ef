/*
 * Keeps one process-wide stopwatch with a label: the start calls store the label, and the stop
 * call logs it with the accumulated time as a warning.
 */
#include "framework/timing/stopwatch_utils.h"

#include "engine/platform/format.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"

StopwatchUtils& StopwatchUtils::Instance() {
  static StopwatchUtils* instance = nullptr;
  std::lock_guard lock(locker);
  if (!instance) instance = new StopwatchUtils();
  return *instance;
}

void StopwatchUtils::StartStopwatch(std::string_view text) {
  if (!AppConst::DebugMode) return;
  sw.Start();
  des = text;
}

void StopwatchUtils::ReStartStopwatch(std::string_view text) {
  if (!AppConst::DebugMode) return;
  sw.Restart();
  des = text;
}

void StopwatchUtils::ResetStopwatch() {
  if (!AppConst::DebugMode) return;
  sw.Reset();
}

bool StopwatchUtils::StopwatchisRun() const { return AppConst::DebugMode && sw.IsRunning(); }

void StopwatchUtils::StopStopwatch() {
  if (!AppConst::DebugMode) return;
  sw.Stop();
  // Whole milliseconds become seconds with a fraction: 1234 gives 1.234.
  float seconds = static_cast<float>(sw.ElapsedMilliseconds()) / 1000.0f;
  GameLogger::LogWarning(engine::Format("{0}{1}s", des, seconds));
}

// Running state and accumulated time go with the old stopwatch; des stays. DebugMode is not
// consulted.
void StopwatchUtils::SetTimeSource(engine::Stopwatch::TimeSource now) { sw = engine::Stopwatch(std::move(now)); }
