/*
 * Helpers that turn side effects into values a test can compare. LogLines collects engine log
 * messages for as long as it lives, and CameraEvents picks the camera calls out of a
 * ScriptEventRecorder's list.
 */
#pragma once
// Shared pieces of the guide and touch-routing tests: the engine log as lines, and the camera
// events a recorder saw as values.

#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "framework/core/script_events_test_util.h"

namespace guide_test {

class LogLines {
 public:
  // Terminal output is off while this object lives, and the destructor turns it back on whatever
  // it was before, so two of these should not overlap.
  LogLines() {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeMainThread([this](const std::string& text, const std::string&, engine::LogType type) {
      lines.emplace_back(type, text);
    });
  }
  ~LogLines() {
    engine::Log::Unsubscribe(m_id);
    engine::Log::SetTerminalOutput(true);
  }
  // The subscribed callback holds this object's address, so a copy would not receive lines and
  // would unsubscribe the same id a second time.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Counts exact matches of the whole text, whatever the log type.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines) n += line.second == text;
    return n;
  }
  std::vector<std::string> Of(engine::LogType type) const {
    std::vector<std::string> out;
    for (const auto& [t, text] : lines)
      if (t == type) out.push_back(text);
    return out;
  }

  std::vector<std::pair<engine::LogType, std::string>> lines;

 private:
  engine::Log::SubscriptionId m_id;
};

struct CameraEvent {
  int lock = 0;
  engine::Vector2 diff;
  int phase = 0;
  bool operator==(const CameraEvent&) const = default;
};

inline std::vector<CameraEvent> CameraEvents(const ScriptEventRecorder& recorder) {
  std::vector<CameraEvent> events;
  for (const ScriptEventRecorder::Call& call : recorder.calls) {
    // Other events and calls with a different argument count are skipped. An argument of the wrong
    // type is not skipped: std::get throws.
    if (call.eventName != "CallSetCameraEvent" || call.args.size() != 3) continue;
    events.push_back({std::get<int32_t>(call.args[0]), std::get<engine::Vector2>(call.args[1]),
                      std::get<int32_t>(call.args[2])});
  }
  return events;
}

// Lets GoogleTest print an event readably when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const CameraEvent& e) {
  return out << "(" << e.lock << ", (" << e.diff.x << ", " << e.diff.y << "), " << e.phase << ")";
}

}  // namespace guide_test
