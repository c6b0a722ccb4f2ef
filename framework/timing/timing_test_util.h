#pragma once
// Shared by the timing tests: a clean engine per case, captured error log lines, and timers
// that fire only when a test says so (engine::ManualTimers).

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/manual_timers_test_util.h"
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
