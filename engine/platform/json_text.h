#pragma once
// JSON text to and from nlohmann::json values, with errors as results instead of exceptions.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/outcome.h"

namespace engine {

struct JsonParseOptions {
  // Also accept strings and member names in single quotes ({'x':1.5}), as some stored texts have.
  bool singleQuotedStrings = false;
  // Skip /* */ and // comments.
  bool allowComments = false;
  // Deeper nesting of arrays and objects is refused: code that walks a value recursively
  // (dumping, mapping to records) must not run out of stack on hostile input.
  int maxDepth = 512;
};

// Errors read "<label>: <problem> at line L, column C (offset O)".
[[nodiscard]] Outcome<nlohmann::json> ParseJson(std::string_view text, const JsonParseOptions& options = {},
                                                std::string_view label = "json text");

// Compact by default, or indented by indent spaces. Invalid UTF-8 in strings is replaced by
// U+FFFD instead of throwing.
std::string DumpJson(const nlohmann::json& value, int indent = -1);

}  // namespace engine
