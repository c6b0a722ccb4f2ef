#pragma once
// Scripted touches for a headless run, injected into the engine's input as a finger would
// press: a tap at a screen point on a given frame ("X,Y@FRAME", pixels from the top left), or
// a tap at the centre of a named UI object each time it becomes active (a scene path such as
// "Canvas/LoadPanel(Clone)/startButton"). A tap presses before its frame and lifts before the
// next. Main thread only.

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "engine/platform/outcome.h"

struct ScriptedTap {
  engine::Vector2 point;  // screen pixels, origin top left
  int frame = 0;          // from 1
};

// "640,440@90" → {640, 440} on frame 90.
[[nodiscard]] engine::Outcome<ScriptedTap> ParseScriptedTap(std::string_view text);

class InputScript {
 public:
  InputScript(std::vector<ScriptedTap> taps, std::vector<std::string> tapWhenActive);

  // Call before the frame steps.
  void BeforeFrame(int frame);
  // Call after the frame stepped: objects that became active are tapped on the next frames.
  void AfterFrame(int frame, std::ostream& report);
  // A tap of the object's centre on `frame`; false when it is not an active UI rect.
  bool TapObject(const std::string& path, int frame, std::ostream& report);

 private:
  std::multimap<int, engine::Vector2> m_presses;
  std::multimap<int, engine::Vector2> m_lifts;
  std::vector<std::string> m_watched;
  std::vector<bool> m_wasActive;
};
