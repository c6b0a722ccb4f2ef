#pragma once
// The process-wide event bus: handlers registered under an event name are called in order by
// DispatchEvent with one argument. Main thread only.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/event_handler.h"
#include "framework/core/event_name_def.h"

class EventDispatcher {
 public:
  static EventDispatcher& instance();

  // Appends handler to the chain of evt, also when it is already there; an empty one is ignored.
  void Regist(const std::string& evt, const EventHandler& handler);
  // Removes the last occurrence of handler from the chain of evt.
  void UnRegist(const std::string& evt, const EventHandler& handler);
  // Calls the handlers in the chain when the dispatch begins; changes made by a handler take
  // effect from the next dispatch. A throwing handler is logged with the event name and the
  // rest of the chain still runs; handlers whose target object is gone are skipped.
  void DispatchEvent(const std::string& evt, const std::any& arg = {});
  // Forgets every handler of the event key.
  void ClearEvents(const std::string& key);

  // Number of handlers registered under evt (0 when it has no chain).
  size_t HandlerCount(const std::string& evt) const;

 private:
  using Chain = std::vector<EventHandler>;
  // Chains are shared with running dispatches and copied only when changed during one, so a
  // dispatch costs no allocation.
  using SharedChain = std::shared_ptr<Chain>;

  Chain& Writable(SharedChain& chain);

  std::unordered_map<std::string, SharedChain> listeners;
};
