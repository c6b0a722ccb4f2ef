#pragma once
// "line L, column C (offset O)" for a byte offset into a text, for parser errors.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Lines and columns count from 1; columns count bytes. offset is clamped to the text.
inline std::string TextPosition(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) + " (offset " +
         std::to_string(offset) + ")";
}

}  // namespace engine
