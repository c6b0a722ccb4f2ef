#include "framework/resources/resource_config_item.h"

#include <cstring>

#include "engine/core/reflection_builder.h"
#include "engine/platform/format.h"

std::string ResourceConfigItem::GetKey() const {
  if (!m_hasId || editorPath.empty()) return {};
  return std::to_string(id);
}

void ResourceConfigItem::OnItemParsed() { name.assign(NameOf(editorPath)); }

bool ResourceConfigItem::Parse(const engine::XmlElementView& element) {
  // A missing id would read as 0 and silently take the key of a real resource 0.
  m_hasId = element.Attribute("id").has_value();
  return ConfigItem::Parse(element);
}

std::string ResourceConfigItem::ToString() const {
  return engine::Format("id = {0},path = {1},description = {2}", id, editorPath, desc);
}

namespace {

// The last `c` in text, searched with the C library's vector scan: every catalogue row asks.
const char* LastOf(std::string_view text, char c) {
  return static_cast<const char*>(memrchr(text.data(), c, text.size()));
}

}  // namespace

std::string_view ResourceConfigItem::NameOf(std::string_view editorPath) {
  std::string_view file = editorPath;
  if (const char* slash = LastOf(file, '/')) file.remove_prefix(static_cast<size_t>(slash + 1 - file.data()));
  if (const char* dot = LastOf(file, '.')) file = file.substr(0, static_cast<size_t>(dot - file.data()));
  return file;
}

const engine::TypeInfo& Reflect(engine::TypeTag<ResourceConfigItem>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<ResourceConfigItem>("ResourceConfigItem")
                                            .Field("id", &ResourceConfigItem::id)
                                            .Field("editorPath", &ResourceConfigItem::editorPath)
                                            .Field("desc", &ResourceConfigItem::desc)
                                            .Field("name", &ResourceConfigItem::name)
                                            .Register();
  return type;
}
