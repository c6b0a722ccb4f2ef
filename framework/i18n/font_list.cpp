/*
 * Reads font uris straight from a template's JSON and turns single entries into loaded fonts on
 * request. ListIn walks the node tree for the first component whose type text equals the name that
 * Reflect registers, so the search and the registration share one constant. Font then loads one
 * entry at a time through BundleMgr, so a uri that does not load costs a log line and a null, not
 * the whole list.
 */
#include "framework/i18n/font_list.h"

#include "engine/core/reflection_builder.h"
#include "framework/core/game_logger.h"
#include "framework/resources/bundle_mgr.h"

namespace {

constexpr std::string_view TYPE_NAME = "FontTest";

// Depth first, as the template lists its nodes.
const nlohmann::json* FindFontTest(const nlohmann::json& node) {
  // A node's own components are checked before its children, so a match on a parent wins over one
  // below it.
  if (auto components = node.find("components"); components != node.end() && components->is_array()) {
    for (const nlohmann::json& component : *components) {
      if (component.value("type", "") == TYPE_NAME) return &component;
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (const nlohmann::json& child : *children) {
      if (const nlohmann::json* found = FindFontTest(child)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const engine::Font> FontTest::Font(size_t index) const {
  if (index >= fontList.size()) return nullptr;
  // An asset of another type fails the cast and is logged like one that does not load.
  auto font = std::dynamic_pointer_cast<const engine::Font>(BundleMgr::instance().LoadAsset(fontList[index]));
  if (!font) GameLogger::LogError("FontTest: font " + std::to_string(index) + " does not load: " + fontList[index]);
  return font;
}

std::optional<std::vector<std::string>> FontTest::ListIn(const engine::ObjectTemplate& source) {
  const nlohmann::json& root = source.Json();
  auto rootNode = root.find("root");
  if (rootNode == root.end()) return std::nullopt;
  const nlohmann::json* component = FindFontTest(*rootNode);
  if (!component) return std::nullopt;
  std::vector<std::string> fonts;
  // The template was checked against the reflected field when it loaded.
  if (auto fields = component->find("fields"); fields != component->end()) {
    if (auto list = fields->find("fontList"); list != fields->end() && list->is_array()) {
      // A non-string entry becomes an empty string instead of being dropped, so later entries keep
      // their language index: ["a", 5, "c"] gives "a", "", "c", and index 2 still reads "c".
      for (const nlohmann::json& uri : *list) fonts.push_back(uri.is_string() ? uri.get<std::string>() : std::string());
    }
  }
  return fonts;
}

const engine::TypeInfo& Reflect(engine::TypeTag<FontTest>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<FontTest>(std::string(TYPE_NAME))
                                            .Base<engine::Component>()
                                            .Field("fontList", &FontTest::fontList)
                                            .Register();
  return type;
}
