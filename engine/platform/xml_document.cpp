#include "engine/platform/xml_document.h"

#include "engine/platform/atomic_file.h"
#include "engine/platform/text_position.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace engine {
namespace {

std::string Str(std::string_view text) { return std::string(text); }

bool IsNamed(const pugi::xml_node& node, std::string_view tag) {
  return node.type() == pugi::node_element && std::string_view(node.name()) == tag;
}

// Every element below root with the tag, in document order. pugixml's own walk is iterative,
// so deep documents cannot exhaust the stack, and it runs inside the library: a walk made of
// its node calls costs several calls per node.
class TagCollector : public pugi::xml_tree_walker {
 public:
  TagCollector(std::string_view tag, std::vector<XmlElement>& out) : m_tag(tag), m_out(out) {}

  bool for_each(pugi::xml_node& node) override {
    // Names first: text nodes have the empty name, and most elements are not the tag.
    if (std::strcmp(node.name(), m_tag.c_str()) == 0 && node.type() == pugi::node_element) m_out.emplace_back(node);
    return true;
  }

 private:
  std::string m_tag;
  std::vector<XmlElement>& m_out;
};

void CollectDescendants(const pugi::xml_node& node, std::string_view tag, std::vector<XmlElement>& out) {
  // A tag with a NUL in it names no element; strcmp would see only its first part.
  if (tag.find('\0') != std::string_view::npos) return;
  TagCollector collector(tag, out);
  pugi::xml_node(node).traverse(collector);
}

}  // namespace

// ---- XmlElement ----

std::optional<std::string_view> XmlElement::Attribute(std::string_view name) const {
  for (pugi::xml_attribute attribute : m_node.attributes())
    if (std::string_view(attribute.name()) == name) return std::string_view(attribute.value());
  return std::nullopt;
}

std::vector<XmlAttribute> XmlElement::Attributes() const {
  std::vector<XmlAttribute> out;
  View(out);
  return out;
}

XmlElementView XmlElement::View(std::vector<XmlAttribute>& storage) const {
  storage.clear();
  for (pugi::xml_attribute attribute : m_node.attributes()) storage.push_back({attribute.name(), attribute.value()});
  return {Name(), storage};
}

void XmlElement::SetAttribute(std::string_view name, std::string_view value) {
  if (!*this) return;
  std::string key = Str(name);
  pugi::xml_attribute attribute = m_node.attribute(key.c_str());
  if (!attribute) attribute = m_node.append_attribute(key.c_str());
  attribute.set_value(Str(value).c_str());
}

bool XmlElement::RemoveAttribute(std::string_view name) { return *this && m_node.remove_attribute(Str(name).c_str()); }

std::string XmlElement::Text() const {
  std::string text;
  for (pugi::xml_node child : m_node.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return text;
}

std::vector<XmlElement> XmlElement::Children(std::string_view tag) const {
  std::vector<XmlElement> out;
  for (pugi::xml_node child : m_node.children())
    if (child.type() == pugi::node_element && (tag.empty() || IsNamed(child, tag))) out.emplace_back(child);
  return out;
}

XmlElement XmlElement::Child(std::string_view tag) const {
  for (pugi::xml_node child : m_node.children())
    if (IsNamed(child, tag)) return XmlElement(child);
  return {};
}

XmlElement XmlElement::Parent() const {
  pugi::xml_node parent = m_node.parent();
  return parent.type() == pugi::node_element ? XmlElement(parent) : XmlElement();
}

std::vector<XmlElement> XmlElement::Descendants(std::string_view tag) const {
  std::vector<XmlElement> out;
  if (*this) CollectDescendants(m_node, tag, out);
  return out;
}

XmlElement XmlElement::AppendChild(std::string_view tag) {
  if (!*this) return {};
  return XmlElement(m_node.append_child(Str(tag).c_str()));
}

// ---- parsing ----

unsigned XmlParseFlags(const XmlParseOptions& options) {
  // parse_default leaves out parse_doctype: the DOCTYPE is checked for form and dropped.
  unsigned flags = pugi::parse_default | pugi::parse_declaration;
  if (options.keepComments) flags |= pugi::parse_comments;
  if (options.keepWhitespace) flags |= pugi::parse_ws_pcdata;
  return flags;
}

namespace {

// pugixml reports a byte offset; lines and columns are what a person looks for.
std::string PositionText(std::span<const uint8_t> bytes, ptrdiff_t at) {
  return TextPosition({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                      static_cast<size_t>(std::max<ptrdiff_t>(at, 0)));
}

// Up to this many attributes a pairwise scan beats collecting and sorting the names.
constexpr size_t PAIRWISE_ATTRIBUTES = 16;

// The smallest repeated name, the one the error names; empty when none repeats.
std::string_view SmallestRepeat(const pugi::xml_node& node, std::vector<std::string_view>& names) {
  names.clear();
  for (pugi::xml_attribute attribute : node.attributes()) names.emplace_back(attribute.name());
  // Sorted, so an element with very many attributes costs n log n, not n squared.
  std::sort(names.begin(), names.end());
  auto twice = std::adjacent_find(names.begin(), names.end());
  return twice == names.end() ? std::string_view() : *twice;
}

// XML forbids an attribute twice on one element; pugixml keeps both, so look after it.
// pugixml walks the tree itself (its calls do not inline into ours, so walking it here costs
// several calls per node), and small elements are scanned pairwise without allocating; only
// a repeat, or an element with many attributes, takes the sorting path.
class UniqueAttributeCheck : public pugi::xml_tree_walker {
 public:
  pugi::xml_node offender;
  std::string_view repeated;

  bool for_each(pugi::xml_node& node) override {
    pugi::xml_attribute attribute = node.first_attribute();
    if (!attribute) return true;
    const char* seen[PAIRWISE_ATTRIBUTES];
    size_t count = 0;
    bool suspect = false;
    for (; attribute && !suspect; attribute = attribute.next_attribute()) {
      if (count == PAIRWISE_ATTRIBUTES) {
        suspect = true;
        break;
      }
      const char* name = attribute.name();
      for (size_t i = 0; i < count && !suspect; ++i) suspect = std::strcmp(seen[i], name) == 0;
      seen[count++] = name;
    }
    if (!suspect) return true;
    repeated = SmallestRepeat(node, m_names);
    if (repeated.empty()) return true;
    offender = node;
    return false;
  }

 private:
  std::vector<std::string_view> m_names;
};

Status CheckUniqueAttributes(const pugi::xml_document& document, std::span<const uint8_t> bytes,
                             std::string_view label) {
  UniqueAttributeCheck check;
  // traverse is not const, though it changes nothing.
  if (const_cast<pugi::xml_document&>(document).traverse(check)) return {};
  return Fail(std::string(label) + ": duplicate attribute \"" + std::string(check.repeated) + "\" on <" +
              check.offender.name() + "> at " + PositionText(bytes, check.offender.offset_debug()));
}

}  // namespace

std::string XmlParseErrorText(const pugi::xml_parse_result& result, std::span<const uint8_t> bytes,
                              std::string_view label) {
  return std::string(label) + ": " + result.description() + " at " + PositionText(bytes, result.offset);
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : m_doc(std::make_unique<pugi::xml_document>()) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

Outcome<XmlDocument> XmlDocument::ParseBytes(std::span<const uint8_t> bytes, const XmlParseOptions& options,
                                             std::string_view label) {
  XmlDocument document;
  pugi::xml_parse_result result =
      document.m_doc->load_buffer(bytes.data(), bytes.size(), XmlParseFlags(options), pugi::encoding_auto);
  if (!result) return Fail(XmlParseErrorText(result, bytes, label));
  if (Status unique = CheckUniqueAttributes(*document.m_doc, bytes, label); !unique) return Fail(unique.Error());
  return document;
}

Outcome<XmlDocument> XmlDocument::Parse(std::string_view text, const XmlParseOptions& options, std::string_view label) {
  return ParseBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options, label);
}

Outcome<XmlDocument> XmlDocument::LoadFile(const std::filesystem::path& path, const XmlParseOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("cannot read " + path.string());
  return ParseBytes(bytes, options, path.string());
}

XmlElement XmlDocument::Root() const { return XmlElement(m_doc->document_element()); }

XmlElement XmlDocument::SetRoot(std::string_view tag) {
  m_doc->reset();
  return XmlElement(m_doc->append_child(Str(tag).c_str()));
}

std::vector<XmlElement> XmlDocument::ElementsByTagName(std::string_view tag) const {
  std::vector<XmlElement> out;
  CollectDescendants(*m_doc, tag, out);
  return out;
}

std::string XmlDocument::ToText(bool indent) const {
  std::ostringstream out;
  m_doc->save(out, "  ", indent ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

Status XmlDocument::SaveFile(const std::filesystem::path& path, bool indent) const {
  std::string text = ToText(indent);
  return WriteFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace engine
