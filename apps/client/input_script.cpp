/*
 * Turns scripted taps into pairs of begin and end touches and feeds them to the engine's input as
 * frames pass. Fixed taps are queued at construction, AfterFrame queues more through TapObject
 * when a watched object turns active, and BeforeFrame injects what is keyed to the frame about to
 * step. Keys are matched exactly, so a touch queued for a frame already begun is not picked up by
 * later ones.
 */
#include "apps/client/input_script.h"

#include <charconv>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/rect_transform.h"

namespace {

constexpr int TAP_FINGER = 0;

bool ParseNumber(std::string_view text, float& out) {
  // Parsing stops at the first character that does not fit, so "12px" yields 12 with end at 'p'
  // and is refused by the end check.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

engine::Outcome<ScriptedTap> ParseScriptedTap(std::string_view text) {
  const size_t comma = text.find(',');
  const size_t at = text.find('@');
  ScriptedTap tap;
  // In "640,440@90" the comma is at 3 and the '@' at 7, so y is the 3 characters from 4. The order
  // check comes first because the length at - comma - 1 would wrap round if '@' came before the
  // comma.
  if (comma == std::string_view::npos || at == std::string_view::npos || at < comma ||
      !ParseNumber(text.substr(0, comma), tap.point.x) || !ParseNumber(text.substr(comma + 1, at - comma - 1), tap.point.y)) {
    return engine::Fail("--tap needs X,Y@FRAME (screen pixels from the top left), not '" + std::string(text) + "'");
  }
  std::string_view frame = text.substr(at + 1);
  auto [end, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), tap.frame);
  if (ec != std::errc() || end != frame.data() + frame.size() || tap.frame <= 0) {
    return engine::Fail("--tap needs a positive frame after '@', not '" + std::string(text) + "'");
  }
  return tap;
}

InputScript::InputScript(std::vector<ScriptedTap> taps, std::vector<std::string> tapWhenActive)
    : m_watched(std::move(tapWhenActive)), m_wasActive(m_watched.size(), false) {
  for (const ScriptedTap& tap : taps) {
    m_presses.emplace(tap.frame, tap.point);
    m_lifts.emplace(tap.frame + 1, tap.point);
  }
}

void InputScript::BeforeFrame(int frame) {
  engine::InputSystem& input = engine::Input::Default();
  // Lifts first, so a tap due on the frame another one lifts still starts fresh.
  for (auto [it, end] = m_lifts.equal_range(frame); it != end; ++it) input.InjectTouchEnded(TAP_FINGER, it->second);
  for (auto [it, end] = m_presses.equal_range(frame); it != end; ++it) input.InjectTouchBegan(TAP_FINGER, it->second);
}

void InputScript::AfterFrame(int frame, std::ostream& report) {
  for (size_t i = 0; i < m_watched.size(); ++i) {
    engine::SceneObject* object = engine::SceneObject::Find(m_watched[i]);
    const bool active = object != nullptr && object->ActiveInHierarchy();
    // Only the change from inactive to active taps. The state is stored even when TapObject
    // returns false, so an object without a rect is not tried again until it has been inactive
    // once more.
    if (active && !m_wasActive[i]) TapObject(m_watched[i], frame + 1, report);
    m_wasActive[i] = active;
  }
}

bool InputScript::TapObject(const std::string& path, int frame, std::ostream& report) {
  engine::SceneObject* object = engine::SceneObject::Find(path);
  auto* rect = object != nullptr ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (rect == nullptr || !object->ActiveInHierarchy()) return false;
  // World corners of an overlay canvas are screen pixels from the bottom left.
  auto corners = rect->GetWorldCorners();
  // Opposite corners average to the centre, and y is flipped: on a 720 pixel high screen, corner
  // heights 100 and 180 give 720 - 140 = 580.
  engine::Vector2 point{(corners[0].x + corners[2].x) / 2,
                        static_cast<float>(engine::Screen::Height()) - (corners[0].y + corners[2].y) / 2};
  m_presses.emplace(frame, point);
  m_lifts.emplace(frame + 1, point);
  report << "client: tap on " << path << " at " << static_cast<int>(point.x) << "," << static_cast<int>(point.y) << "@" << frame
         << "\n";
  return true;
}
