/*
 * Subscribes to the engine log for the object's lifetime and sorts texts into errors and, for
 * every other type, infos, with terminal output off meanwhile.
 */
#pragma once
// Test helper: collects the error texts the engine log receives while it lives.

#include <mutex>
#include <string>
#include <vector>

#include "engine/log/log.h"

class SpLogCapture {
 public:
  SpLogCapture() {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeAnyThread([this](const std::string& text, const std::string&, engine::LogType type) {
      std::lock_guard<std::mutex> guard(m_lock);
      (type == engine::LogType::Error ? m_errors : m_infos).push_back(text);
    });
  }
  ~SpLogCapture() {
    // Comes before the members are destroyed, because the callback captures this and writes to
    // them.
    engine::Log::Unsubscribe(m_id);
    engine::Log::SetTerminalOutput(true);
  }
  std::vector<std::string> Errors() {
    std::lock_guard<std::mutex> guard(m_lock);
    // A copy made under the lock, so the caller can read it while logging goes on.
    return m_errors;
  }
  std::vector<std::string> Infos() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_infos;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_errors;
  std::vector<std::string> m_infos;
  engine::Log::SubscriptionId m_id = 0;
};
