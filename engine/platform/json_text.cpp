#include "engine/platform/json_text.h"

#include <vector>

namespace engine {
namespace {

// Rewrites single-quoted strings as double-quoted ones; map[i] is the offset in the original
// text of byte i of the result, so error positions still point into what the caller gave.
std::string DoubleQuoted(std::string_view text, std::vector<size_t>& map) {
  std::string out;
  out.reserve(text.size());
  map.reserve(text.size() + 1);
  auto put = [&](char c, size_t from) {
    out += c;
    map.push_back(from);
  };
  char quote = 0;  // the quote of the string we are in, 0 outside strings
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote == 0) {
      if (c == '"' || c == '\'') {
        quote = c;
        c = '"';
      }
      put(c, i);
    } else if (c == '\\' && i + 1 < text.size()) {
      if (quote == '\'' && text[i + 1] == '\'') {
        put('\'', i);  // \' means a quote inside a single-quoted string; JSON has no such escape
      } else {
        put(c, i);
        put(text[i + 1], i + 1);
      }
      ++i;
    } else if (c == quote) {
      quote = 0;
      put('"', i);
    } else if (c == '"') {  // a double quote inside a single-quoted string
      put('\\', i);
      put('"', i);
    } else {
      put(c, i);
    }
  }
  map.push_back(text.size());
  return out;
}

std::string PositionText(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (offset " + std::to_string(offset) + ")";
}

// Offset of the first bracket that opens a level deeper than maxDepth, or npos. Brackets
// inside strings do not count; quoting follows the text as nlohmann will read it.
size_t TooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// nlohmann's what() repeats its own position prefix; keep only the problem.
std::string Problem(const nlohmann::json::parse_error& error) {
  std::string what = error.what();
  size_t colon = what.find(": ", what.find("parse error"));
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

Outcome<nlohmann::json> ParseJson(std::string_view text, const JsonParseOptions& options, std::string_view label) {
  std::vector<size_t> map;
  std::string rewritten;
  std::string_view input = text;
  if (options.singleQuotedStrings) {
    rewritten = DoubleQuoted(text, map);
    input = rewritten;
  }
  if (size_t deep = TooDeepAt(input, options.maxDepth); deep != std::string_view::npos) {
    size_t at = options.singleQuotedStrings ? map[deep] : deep;
    return Fail(std::string(label) + ": nesting deeper than " + std::to_string(options.maxDepth) + " levels at " +
                PositionText(text, at));
  }
  try {
    return nlohmann::json::parse(input.begin(), input.end(), nullptr, true, options.allowComments);
  } catch (const nlohmann::json::parse_error& error) {
    // error.byte counts from 1 and points at the byte that failed.
    size_t at = error.byte > 0 ? error.byte - 1 : 0;
    if (options.singleQuotedStrings) at = map[std::min(at, map.size() - 1)];
    return Fail(std::string(label) + ": " + Problem(error) + " at " + PositionText(text, at));
  } catch (const nlohmann::json::exception& error) {
    return Fail(std::string(label) + ": " + error.what());
  }
}

std::string DumpJson(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
