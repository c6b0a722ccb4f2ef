#pragma once
// The flag that a launching routine waits on after EnterHotGameAsync, set by each
// OnCompleteHotFix. The host keeps the completion callback for the rest of the process, and the
// script may report again after the routine that entered it, or the object running that
// routine, has gone. So the callback owns a share of the flag, and reaches the owner's own
// follow-up only while the owner is alive. Copies share one flag. Main thread only.

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/ref.h"

class HotFixCompletion {
 public:
  HotFixCompletion() : m_state(std::make_shared<State>()) {}

  // For EnterHotGameAsync: each call sets the flag and counts the report.
  std::function<void()> Callback() const;
  // The same, then onReport, but only while owner has not been destroyed.
  std::function<void()> Callback(engine::Ref<engine::Object> owner, std::function<void()> onReport) const;

  bool IsSet() const { return m_state->set; }
  int Reports() const { return m_state->reports; }

 private:
  struct State {
    bool set = false;
    int reports = 0;
  };
  std::shared_ptr<State> m_state;
};
