/*
 * Adapts the engine's pool timer to the NetTimer interface: each call of the returned factory
 * builds an adapter that owns its timer and forwards Stop to it.
 */
#include "framework/net/net_clock.h"

#include "engine/platform/pool_timer.h"

namespace {

class PoolNetTimer final : public NetTimer {
 public:
  PoolNetTimer(std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) : m_timer(std::move(onExpiry), dueMs, periodMs) {}
  void Stop() override { m_timer.Stop(); }

 private:
  engine::PoolTimer m_timer;
};

}  // namespace

NetTimerFactory PoolNetTimers() {
  return [](std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) -> std::unique_ptr<NetTimer> {
    return std::make_unique<PoolNetTimer>(std::move(onExpiry), dueMs, periodMs);
  };
}
