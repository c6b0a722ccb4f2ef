#pragma once
// For tests of services that arm timers through a TimerFactory: armed timers that fire only
// when the test says so, on the test's thread (which then plays the pool thread).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/pool_timer.h"

namespace engine {

class ManualTimers {
 public:
  struct Armed {
    std::function<void()> onExpiry;
    int64_t dueMs = 0;
    int64_t periodMs = 0;
    bool stopped = false;
  };

  TimerFactory Factory() {
    return [this](std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) -> std::unique_ptr<ArmedTimer> {
      auto armed = std::make_shared<Armed>(Armed{std::move(onExpiry), dueMs, periodMs, false});
      m_armed.push_back(armed);
      return std::make_unique<Handle>(armed);
    };
  }

  size_t Count() const { return m_armed.size(); }
  const Armed& At(size_t i) const { return *m_armed.at(i); }
  // Fires armed timer i as its platform timer would (nothing once it was stopped).
  void Fire(size_t i) {
    if (!m_armed.at(i)->stopped) FireAnyway(i);
  }
  // Fires even a stopped timer: its callback was already on its way when it was stopped.
  void FireAnyway(size_t i) {
    auto armed = m_armed.at(i);  // the callback may free the handle
    armed->onExpiry();
  }
  size_t LiveCount() const {
    size_t live = 0;
    for (const auto& a : m_armed) live += a->stopped ? 0 : 1;
    return live;
  }

 private:
  class Handle final : public ArmedTimer {
   public:
    explicit Handle(std::shared_ptr<Armed> armed) : m_armed(std::move(armed)) {}
    void Stop() override { m_armed->stopped = true; }

   private:
    std::shared_ptr<Armed> m_armed;
  };

  std::vector<std::shared_ptr<Armed>> m_armed;
};

}  // namespace engine
