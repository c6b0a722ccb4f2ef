#pragma once

#include <string>

namespace engine {

// The calling thread's native stack, one frame a line, innermost first (this call left out).
std::string CurrentStackTrace(int maxFrames = 32);

}  // namespace engine
