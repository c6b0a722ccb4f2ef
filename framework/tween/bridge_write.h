#pragma once
// The one place where a failing bridge becomes a logged error: tweens over bridges stop on the
// first failure (usually a destroyed target) instead of letting it escape into the library.

#include <exception>
#include <string>
#include <string_view>

#include "framework/core/game_logger.h"

namespace Ondrel::Code::detail {

// Runs write(); an exception is logged once as "<what>: <reason>" and gives false.
template <class Fn>
bool WriteOrLog(std::string_view what, Fn&& write) {
  try {
    write();
    return true;
  } catch (const std::exception& e) {
    GameLogger::LogError(std::string(what) + ": " + e.what());
  } catch (...) {
    GameLogger::LogError(std::string(what) + ": unknown exception");
  }
  return false;
}

}  // namespace Ondrel::Code::detail
