#pragma once
// UIEvent<Args...>: a control's listener list (a button's click, a slider's value change).
//
// Invoke calls the listeners in the order they were added. A change to the list made while it
// is being invoked (a listener adding or removing listeners, even itself) takes effect from the
// next Invoke: the call in progress runs over the list as it was when it began. An exception
// from a listener is logged and the remaining listeners still run. Main thread only.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/log.h"

namespace engine::ui {

using ListenerId = uint64_t;

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener; an empty function is kept as a listener that does nothing.
  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++m_nextId;
    Entries next = Snapshot();
    next.push_back({id, std::make_shared<Listener>(std::move(listener))});
    m_entries = std::make_shared<const Entries>(std::move(next));
    return id;
  }
  // False for an unknown id.
  bool RemoveListener(ListenerId id) {
    Entries next = Snapshot();
    const auto removed = std::erase_if(next, [id](const Entry& e) { return e.id == id; });
    if (removed == 0) return false;
    m_entries = std::make_shared<const Entries>(std::move(next));
    return true;
  }
  // Removes every listener `match(const Listener&)` accepts; returns how many went.
  template <class Match>
  int RemoveListenersIf(Match&& match) {
    Entries next = Snapshot();
    const auto removed = std::erase_if(next, [&](const Entry& e) { return match(std::as_const(*e.listener)); });
    if (removed == 0) return 0;
    m_entries = std::make_shared<const Entries>(std::move(next));
    return static_cast<int>(removed);
  }
  void RemoveAllListeners() { m_entries.reset(); }
  int ListenerCount() const { return m_entries ? static_cast<int>(m_entries->size()) : 0; }

  void Invoke(Args... args) const {
    // The list is immutable once built; holding it keeps this call's view fixed.
    const std::shared_ptr<const Entries> entries = m_entries;
    if (!entries) return;
    for (const Entry& entry : *entries) {
      const std::shared_ptr<Listener> listener = entry.listener;
      if (!*listener) continue;
      try {
        (*listener)(args...);
      } catch (const std::exception& e) {
        Log::Exception(std::string("UI event listener threw: ") + e.what());
      } catch (...) {
        Log::Exception("UI event listener threw a non-standard exception");
      }
    }
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Listener> listener;
  };
  using Entries = std::vector<Entry>;

  Entries Snapshot() const { return m_entries ? *m_entries : Entries{}; }

  std::shared_ptr<const Entries> m_entries;
  ListenerId m_nextId = 0;
};

}  // namespace engine::ui
