#include "framework/resources/resource_config_item.h"

#include "engine/core/reflection_builder.h"
#include "engine/platform/byte_lanes.h"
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

std::string_view ResourceConfigItem::NameOf(std::string_view editorPath) {
  // Read back from the end sixteen bytes at a time: every catalogue row asks, and the file name
  // is nearly always within the last sixteen.
  using namespace engine::lanes;
  const char* const begin = editorPath.data();
  const char* const end = begin + editorPath.size();
  const char* dot = nullptr;  // the last '.' after the last '/'
  const char* p = end;
  auto name = [&](const char* from) { return std::string_view(from, static_cast<size_t>((dot ? dot : end) - from)); };
  while (p - begin >= 16) {
    p -= 16;
    const Lanes bytes = Load(p);
    const unsigned slashes = LaneBits(bytes == Splat('/'));
    unsigned dots = LaneBits(bytes == Splat('.'));
    if (slashes != 0) dots &= ~((2u << LastSet(slashes)) - 1);
    if (dot == nullptr && dots != 0) dot = p + LastSet(dots);
    if (slashes != 0) return name(p + LastSet(slashes) + 1);
  }
  for (; p > begin && p[-1] != '/'; --p)
    if (dot == nullptr && p[-1] == '.') dot = p - 1;
  return name(p);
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
