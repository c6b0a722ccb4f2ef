/*
 * Turns a JSON scene description into a registered engine scene and loads it. The file variant
 * only reads the text and passes it on. The text variant registers the component types, checks the
 * document's shape, writes the given launcher config into it, parses each root into a template,
 * then registers a builder that instantiates them. Bad input returns a failed Status naming its
 * origin, before anything is registered; a root that cannot be instantiated throws from the
 * builder instead.
 */
#include "framework/launch/launch_scene.h"

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object_template.h"
#include "engine/core/scene.h"
#include "engine/platform/atomic_file.h"
#include "engine/ui/ui_types.h"
#include "framework/launch/launch_types.h"

namespace {

struct SceneRoot {
  std::string name;
  engine::ObjectTemplate content;
};

// Looks only at the components directly on each root, not at children, and replaces Config on each
// match. False means no match was found.
bool SetLauncherConfig(nlohmann::json& roots, const GameConfig& config) {
  bool found = false;
  for (nlohmann::json& root : roots) {
    if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) continue;
    for (nlohmann::json& component : root["components"]) {
      if (!component.is_object() || component.value("type", "") != "GameLanch") continue;
      component["fields"]["Config"] = {{"isRelease", config.isRelease},
                                       {"isNoDeveloper", config.isNoDeveloper},
                                       {"winUseAB", config.winUseAB},
                                       {"useTouch", config.useTouch}};
      found = true;
    }
  }
  return found;
}

}  // namespace

engine::Status LoadLaunchSceneText(std::string_view text, const std::string& origin, const std::optional<GameConfig>& config) {
  engine::ui::RegisterUiTypes();
  RegisterLaunchTypes();
  // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return engine::Fail(origin + ": not JSON");
  if (!document.is_object() || document.value("scene", 0) != 1 || !document.contains("roots") ||
      !document["roots"].is_array() || !document.contains("name") || !document["name"].is_string()) {
    return engine::Fail(origin + ": not a scene file (needs \"scene\": 1, a \"name\" and a \"roots\" array)");
  }
  nlohmann::json& roots = document["roots"];
  // Must come before the parsing loop, because the templates are made from these roots.
  if (config && !SetLauncherConfig(roots, *config)) return engine::Fail(origin + ": no root carries a GameLanch");
  // Shared with the builder, which keeps the templates alive after this function returns.
  auto parsed = std::make_shared<std::vector<SceneRoot>>();
  // All roots are parsed before the scene is registered, so one bad root leaves no half-built
  // scene behind.
  for (size_t i = 0; i < roots.size(); ++i) {
    auto content = engine::ObjectTemplate::Parse({{"template", 1}, {"root", roots[i]}});
    if (!content) return engine::Fail(origin + ": roots[" + std::to_string(i) + "]: " + content.Error());
    parsed->push_back({roots[i].value("name", ""), std::move(*content)});
  }
  const std::string name = document["name"];
  engine::RegisterScene(name, [parsed] {
    for (const SceneRoot& root : *parsed) {
      auto made = engine::Instantiate(root.content);
      if (!made) throw std::runtime_error("scene root '" + root.name + "': " + made.Error());
      (*made)->SetName(root.name);  // a scene's objects keep their own names, unlike clones
    }
  });
  engine::LoadScene(name);
  return {};
}

engine::Status LoadLaunchScene(const std::filesystem::path& file, const std::optional<GameConfig>& config) {
  auto text = engine::ReadWholeFile(file);
  if (!text) return engine::Fail(text.Error());
  return LoadLaunchSceneText(*text, file.string(), config);
}
