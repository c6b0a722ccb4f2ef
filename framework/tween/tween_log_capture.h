#pragma once
// Collects the engine log's errors during a test, with the terminal echo off.

#include <string>
#include <vector>

#include "engine/log/log.h"

namespace Ondrel::Code::test {

class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetTerminalOutput(false);
    m_id = engine::Log::SubscribeMainThread([this](const std::string& text, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Error) errors.push_back(text);
    });
  }
  ~LogCapture() {
    engine::Log::Unsubscribe(m_id);
    engine::Log::SetTerminalOutput(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> errors;

 private:
  engine::Log::SubscriptionId m_id;
};

}  // namespace Ondrel::Code::test
