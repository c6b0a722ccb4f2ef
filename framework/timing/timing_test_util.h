#pragma once
// Shared by the timing tests: a clean engine per case, captured error log lines, and timers
// that fire only when a test says so.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/timing/timer_thread.h"

class EngineCase : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    engine::Engine::Reset();
    m_logId = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
      std::lock_guard lock(m_logMutex);
      m_errors.push_back(text);
    });
  }
  void TearDown() override {
    engine::Log::Unsubscribe(m_logId);
    engine::Engine::Reset();
    engine::Log::SetTerminalOutput(true);
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(m_logMutex);
    return m_errors;
  }
  void Steps(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(dt);
  }

 private:
  engine::Log::SubscriptionId m_logId = 0;
  std::mutex m_logMutex;
  std::vector<std::string> m_errors;
};

// Armed timers that fire when the test calls Fire; the test thread plays the pool thread.
class ManualTimers {
 public:
  struct Armed {
    std::function<void()> onExpiry;
    int64_t dueMs = 0;
    int64_t periodMs = 0;
    bool stopped = false;
  };

  TimerThread::TimerFactory Factory() {
    return [this](std::function<void()> onExpiry, int64_t dueMs, int64_t periodMs) {
      auto armed = std::make_shared<Armed>(Armed{std::move(onExpiry), dueMs, periodMs, false});
      m_armed.push_back(armed);
      return std::unique_ptr<TimerThread::ArmedTimer>(new Handle(armed));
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
  class Handle final : public TimerThread::ArmedTimer {
   public:
    explicit Handle(std::shared_ptr<Armed> armed) : m_armed(std::move(armed)) {}
    void Stop() override { m_armed->stopped = true; }

   private:
    std::shared_ptr<Armed> m_armed;
  };

  std::vector<std::shared_ptr<Armed>> m_armed;
};
