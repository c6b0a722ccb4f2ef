/*
 * Appends one entry per received event and answers each query by scanning that list, which stays
 * in arrival order.
 */
#include "engine/testing/pointer_recorder.h"

#include <stdexcept>

namespace engine::testing {

void EventLog::Record(ui::PointerEventKind kind, const ui::PointerEventData& e) {
  entries.push_back({kind, e.pointerId, e.position, e.delta, e.pointerCurrentRaycast.IsValid()});
}

std::string EventLog::Kinds() const {
  std::string text;
  for (const Entry& entry : entries) {
    if (!text.empty()) text += ' ';
    text += ui::PointerEventKindName(entry.kind);
  }
  return text;
}

int EventLog::Count(ui::PointerEventKind kind) const {
  int count = 0;
  for (const Entry& entry : entries) count += entry.kind == kind ? 1 : 0;
  return count;
}

// Searches from the newest entry back. The reference points into entries, so a later Record or
// Clear can leave it dangling.
const EventLog::Entry& EventLog::Last(ui::PointerEventKind kind) const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->kind == kind) return *it;
  throw std::out_of_range(std::string("no ") + ui::PointerEventKindName(kind) + " event was recorded");
}

}  // namespace engine::testing
