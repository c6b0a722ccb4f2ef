#pragma once
// Test support: the start tags of a text as the scanner reads them and as XmlDocument parses
// them, in one comparable form.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/xml_document.h"
#include "engine/platform/xml_scanner.h"

namespace engine::xml_compare {

struct Tag {
  size_t depth = 0;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool operator==(const Tag&) const = default;
};

inline Tag TagOf(const XmlElementView& element, size_t depth) {
  Tag tag{depth, std::string(element.name), {}};
  for (const XmlAttribute& attribute : element.attributes) tag.attributes.emplace_back(attribute.name, attribute.value);
  return tag;
}

// nullopt when the scanner declines the text.
inline std::optional<std::vector<Tag>> Scanned(std::string_view text) {
  XmlScanner scanner(text);
  std::vector<Tag> tags;
  while (scanner.Next()) tags.push_back(TagOf(scanner.Element(), scanner.Depth()));
  if (!scanner.Completed()) return std::nullopt;
  return tags;
}

inline void CollectTags(const XmlElement& element, size_t depth, std::vector<Tag>& out,
                        std::vector<XmlAttribute>& storage) {
  out.push_back(TagOf(element.View(storage), depth));
  for (const XmlElement& child : element.Children()) CollectTags(child, depth + 1, out, storage);
}

// Whether every tag the scanner gives one layout has the same name and attribute names as the
// others of that layout, as readers that reuse their lookups by layout rely on.
inline bool LayoutsKeepTheirNames(std::string_view text) {
  XmlScanner scanner(text);
  std::map<uint64_t, std::vector<std::string>> namesByLayout;
  while (scanner.Next()) {
    const XmlElementView element = scanner.Element();
    std::vector<std::string> names{std::string(element.name)};
    for (const XmlAttribute& attribute : element.attributes) names.emplace_back(attribute.name);
    auto [it, added] = namesByLayout.try_emplace(element.layout, names);
    if (element.layout == 0 || (!added && it->second != names)) return false;
  }
  return true;
}

// nullopt when the document does not parse.
inline std::optional<std::vector<Tag>> Parsed(std::string_view text) {
  Outcome<XmlDocument> document = XmlDocument::Parse(text);
  if (!document) return std::nullopt;
  std::vector<Tag> tags;
  std::vector<XmlAttribute> storage;
  for (pugi::xml_node node : document->Native().children())
    if (node.type() == pugi::node_element) CollectTags(XmlElement(node), 0, tags, storage);
  return tags;
}

}  // namespace engine::xml_compare
