/*
 * Walks the calling thread's stack with backtrace, turns the addresses into text lines and
 * replaces mangled C++ names by readable ones. A line that cannot be demangled is kept as it is.
 */
#include "engine/log/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// "binary(mangled+0x1f) [0x...]" with the symbol demangled where it can be.
std::string Readable(std::string_view line) {
  size_t open = line.find('('), plus = line.find('+', open);
  // A frame without a symbol name, such as "app(+0x1f)", has nothing between the bracket and the
  // plus sign.
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) return std::string(line);
  std::string mangled(line.substr(open + 1, plus - open - 1));
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !demangled) return std::string(line);
  return std::string(line.substr(0, open + 1)) + demangled.get() + std::string(line.substr(plus));
}

}  // namespace

std::string CurrentStackTrace(int maxFrames) {
  // The extra slot is for this function's own frame, which the loop skips: 32 requested frames
  // need 33 slots.
  std::vector<void*> frames(static_cast<size_t>(maxFrames) + 1);
  int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  // The strings share one malloc block with the pointer array, so a single free releases them. A
  // null result yields an empty trace.
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames.data(), count), std::free);
  std::string text;
  for (int i = 1; i < count && symbols; ++i) {
    text += "  at ";
    text += Readable(symbols.get()[i]);
    text += '\n';
  }
  return text;
}

}  // namespace engine
