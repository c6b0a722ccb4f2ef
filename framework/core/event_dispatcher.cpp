/*
 * Keeps one shared handler list per event name. A dispatch holds a reference to the list it walks,
 * and a change made meanwhile goes to a copy, so the running loop never sees its list change.
 */
#include "framework/core/event_dispatcher.h"

#include <algorithm>
#include <exception>

#include "framework/core/game_logger.h"

EventDispatcher& EventDispatcher::instance() {
  // Leaked on purpose: services are never torn down (see docs/decisions.md).
  static EventDispatcher* s_instance = new EventDispatcher();
  return *s_instance;
}

EventDispatcher::Chain& EventDispatcher::Writable(SharedChain& chain) {
  // A count above one means a dispatch is still walking this list.
  if (chain.use_count() > 1) chain = std::make_shared<Chain>(*chain);
  return *chain;
}

void EventDispatcher::Regist(const std::string& evt, const EventHandler& handler) {
  if (!handler) return;
  SharedChain& chain = listeners[evt];
  if (!chain) chain = std::make_shared<Chain>();
  Writable(chain).push_back(handler);
}

void EventDispatcher::UnRegist(const std::string& evt, const EventHandler& handler) {
  if (!handler) return;
  auto it = listeners.find(evt);
  if (it == listeners.end()) return;
  const Chain& current = *it->second;
  auto last = std::find(current.rbegin(), current.rend(), handler);
  if (last == current.rend()) return;
  // Turns the reverse iterator into a forward index: removing A from A, B, A gives 3 - 1 = 2. An
  // index stays valid when Writable swaps in a copy; an iterator would not.
  size_t index = static_cast<size_t>(std::distance(last, current.rend())) - 1;
  Chain& chain = Writable(it->second);
  chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(index));
  if (chain.empty()) listeners.erase(it);
}

void EventDispatcher::DispatchEvent(const std::string& evt, const std::any& arg) {
  auto it = listeners.find(evt);
  if (it == listeners.end()) return;
  // Also keeps the list alive if a handler clears the event.
  SharedChain snapshot = it->second;
  for (const EventHandler& handler : *snapshot) {
    // Checked just before each call, as an earlier handler may have destroyed the target.
    if (!handler.IsLive()) continue;
    try {
      handler(arg);
    } catch (const std::exception& e) {
      GameLogger::LogError("[EventDispatcher] handler of \"" + evt + "\" failed: " + e.what());
    } catch (...) {
      GameLogger::LogError("[EventDispatcher] handler of \"" + evt + "\" failed");
    }
  }
}

void EventDispatcher::ClearEvents(const std::string& key) { listeners.erase(key); }

size_t EventDispatcher::HandlerCount(const std::string& evt) const {
  auto it = listeners.find(evt);
  return it == listeners.end() ? 0 : it->second->size();
}
