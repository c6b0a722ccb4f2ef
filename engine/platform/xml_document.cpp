#include "engine/platform/xml_document.h"

#include "engine/platform/atomic_file.h"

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

void CollectDescendants(const pugi::xml_node& node, std::string_view tag, std::vector<XmlElement>& out) {
  // Iterative pre-order walk: deep documents must not exhaust the stack.
  pugi::xml_node current = node.first_child();
  while (current && current != node) {
    if (IsNamed(current, tag)) out.emplace_back(current);
    if (current.first_child()) {
      current = current.first_child();
      continue;
    }
    while (current != node && !current.next_sibling()) current = current.parent();
    if (current != node) current = current.next_sibling();
  }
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
  for (pugi::xml_attribute attribute : m_node.attributes()) out.push_back({attribute.name(), attribute.value()});
  return out;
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

// ---- parsing helpers ----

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
  size_t offset = std::min<size_t>(static_cast<size_t>(std::max<ptrdiff_t>(at, 0)), bytes.size());
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (offset " + std::to_string(offset) + ")";
}

// XML forbids an attribute twice on one element; pugixml keeps both, so look after it.
Status CheckUniqueAttributes(const pugi::xml_node& root, std::span<const uint8_t> bytes, std::string_view label) {
  for (pugi::xml_node node = root; node;) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
        if (std::string_view(a.name()) == b.name())
          return Fail(std::string(label) + ": duplicate attribute \"" + a.name() + "\" on <" + node.name() + "> at " +
                      PositionText(bytes, node.offset_debug()));
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return {};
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
  if (Status unique = CheckUniqueAttributes(document.Root().Native(), bytes, label); !unique) return Fail(unique.Error());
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
