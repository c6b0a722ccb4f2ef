#pragma once
// Object templates (".prefab"): a tree of scene objects with their components, field values
// and references by path inside the tree, stored as JSON (docs/formats.md, "Object
// templates"). Parse checks the whole document up front (types, fields, value kinds,
// reference paths), so instantiating a parsed template only fails on errors raised by the
// components themselves.
//
// Instantiate builds the copy inside one DeferHooks scope: Awake/OnEnable of the copy run
// after every object, component and field of it exists, and references inside the copy
// point at the copy's own objects. The copy's root is named "<name>(Clone)". Main thread.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/outcome.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace engine {

class ObjectTemplate {
 public:
  // Errors name the node ("node 'Panel/Label' (root.children[0])") and the type or field.
  [[nodiscard]] static Outcome<ObjectTemplate> Parse(const nlohmann::json& document);
  [[nodiscard]] static Outcome<ObjectTemplate> ParseText(std::string_view text);
  // Saves the live tree under `root` (included). A reference to an object outside the tree is
  // saved as null, or with keepExternalReferences as a link to that very object (valid in
  // this process only; ParseText of such a document fails). Error for a component whose
  // exact type is not registered.
  [[nodiscard]] static Outcome<ObjectTemplate> FromLive(const SceneObject& root, bool keepExternalReferences = false);

  const nlohmann::json& Json() const { return m_json; }
  std::string Text(int indent = 2) const { return m_json.dump(indent); }

 private:
  friend Outcome<SceneObject*> Instantiate(const ObjectTemplate& source, Transform* parent);

  struct ComponentNode {
    const TypeInfo* type = nullptr;
    nlohmann::json fields;
    bool transform = false;
  };
  struct Node {
    std::string name;
    std::string path;  // for messages
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    std::vector<ComponentNode> components;
    std::vector<Node> children;
  };
  class Parser;
  class Writer;

  nlohmann::json m_json;
  Node m_root;
  std::vector<Ref<Object>> m_externals;
};

// A copy of the template under `parent` (nullptr: a root of the active scene); local pose
// values are the template root's, relative to the new parent.
[[nodiscard]] Outcome<SceneObject*> Instantiate(const ObjectTemplate& source, Transform* parent = nullptr);
// A clone of a live tree (only registered, serialized members are copied). References inside
// the original tree point into the clone; references to other objects are kept.
[[nodiscard]] Outcome<SceneObject*> Instantiate(const SceneObject& original, Transform* parent = nullptr);

}  // namespace engine
