/*
 * Both overloads capture the shared state and not this, so a callback may outlive the object that
 * made it.
 */
#include "framework/scripthost/hot_fix_completion.h"

std::function<void()> HotFixCompletion::Callback() const {
  return [state = m_state] {
    state->set = true;
    ++state->reports;
  };
}

std::function<void()> HotFixCompletion::Callback(engine::Ref<engine::Object> owner, std::function<void()> onReport) const {
  return [state = m_state, owner = std::move(owner), onReport = std::move(onReport)] {
    // Set before onReport runs, so the follow-up already sees the flag and the new count.
    state->set = true;
    ++state->reports;
    if (owner && onReport) onReport();
  };
}
