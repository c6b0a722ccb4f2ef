#include <array>
#include <string>
#include <string_view>

#include "engine/log/log.h"

namespace engine {
namespace {

// Tags whose opening form takes a value ("<color=#ff0000>", "<size=20>").
constexpr std::array<std::string_view, 2> VALUED_TAGS = {"color", "size"};
constexpr std::array<std::string_view, 4> PLAIN_TAGS = {"b", "i", "color", "size"};

// Length of the rich-text tag starting at text[0] ('<'), or 0 when it is not one.
size_t TagLength(std::string_view text) {
  size_t close = text.find('>');
  if (close == std::string_view::npos) return 0;
  std::string_view inner = text.substr(1, close - 1);
  if (!inner.empty() && inner.front() == '/') {
    inner.remove_prefix(1);
    for (auto tag : PLAIN_TAGS)
      if (inner == tag) return close + 1;
    return 0;
  }
  for (auto tag : VALUED_TAGS)
    if (inner.size() > tag.size() && inner.starts_with(tag) && inner[tag.size()] == '=') return close + 1;
  if (inner == "b" || inner == "i") return close + 1;
  return 0;
}

}  // namespace

std::string StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      if (size_t len = TagLength(text.substr(i)); len > 0) {
        i += len;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace engine
