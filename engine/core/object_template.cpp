/*
 * Turns JSON into a checked tree of nodes, live scene trees into that JSON, and the node tree into
 * live copies. Saving runs its own output back through the parser, so a saved template passes the
 * same checks as a loaded one, and cloning a live tree is a save followed by an instantiation.
 * References travel as paths from the root: one codec writes them, a second checks them against
 * the parsed nodes and a third resolves them against the copy. All three must agree on how a path
 * segment and a component index pick their target.
 */
#include "engine/core/object_template.h"

#include <charconv>
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/core/json_mapping.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

using nlohmann::json;

// FromLive writes this number and Parser::Run accepts no other, so raising it makes documents
// saved before unreadable unless Run learns both.
constexpr int FORMAT_VERSION = 1;
constexpr const char* CLONE_SUFFIX = "(Clone)";

// One reference in a template: {"ref": path, "component": type, "index": n} or {"external": n}.
struct RefSpec {
  // No segments means the root of the tree, which is what an empty "ref" gives.
  std::vector<std::string> segments;
  std::string component;  // empty: the scene object itself
  // Counts from 0 and only over components assignable to `component`; the others on the same
  // object are skipped.
  size_t index = 0;
  // When set, the path and component play no part and the number is a position in ObjectTemplate's
  // m_externals.
  std::optional<size_t> external;
};

// Reads "#1" as child number 1. A lone "#", "#1a", "#-1" or a number too large for size_t gives
// nullopt, and the callers then look for a child with that text as its name.
std::optional<size_t> ChildIndexSegment(std::string_view segment) {
  if (segment.size() < 2 || segment[0] != '#') return std::nullopt;
  size_t index = 0;
  auto [end, ec] = std::from_chars(segment.data() + 1, segment.data() + segment.size(), index);
  if (ec != std::errc() || end != segment.data() + segment.size()) return std::nullopt;
  return index;
}

// Looks at the reference object alone and not at a tree, so the parse-time and the live codec
// share one reading of it. Unknown keys and wrong value kinds are errors; a negative index fails
// too, as it is no unsigned number.
Outcome<RefSpec> ParseRef(const json& j) {
  if (!j.is_object()) return Failure{"expected a reference object {\"ref\": path}, got " + DescribeJson(j)};
  RefSpec spec;
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    const json& v = item.value();
    if (key == "ref" && v.is_string()) {
      std::string path = v.get<std::string>();
      if (path.empty()) continue;
      size_t start = 0;
      // Splits at each slash: "A/B" gives A, then start is 2 and no slash is left, so B ends the
      // loop. In "A//B" the next slash sits at position 2 itself, which makes an empty segment, as
      // a trailing slash does.
      while (true) {
        size_t slash = path.find('/', start);
        std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty()) return Failure{"bad reference path '" + path + "': empty segment"};
        spec.segments.push_back(std::move(segment));
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
    } else if (key == "component" && v.is_string()) {
      spec.component = v.get<std::string>();
    } else if (key == "index" && v.is_number_unsigned()) {
      spec.index = v.get<size_t>();
    } else if (key == "external" && v.is_number_unsigned()) {
      spec.external = v.get<size_t>();
    } else {
      return Failure{"bad reference key '" + key + "' (" + DescribeJson(v) + ")"};
    }
  }
  // An external reference stands on its own; otherwise "ref" must be there, even if empty, so that
  // an object with only a "component" is not taken for a reference to the root.
  if (!spec.external && !j.contains("ref")) return Failure{"a reference needs \"ref\""};
  return spec;
}

std::string PathText(const RefSpec& spec) {
  std::string out;
  for (const std::string& s : spec.segments) out += (out.empty() ? "" : "/") + s;
  return "'" + out + "'";
}

// A component's registered type only when it is the component's exact type, so a saved
// template recreates what was there.
Outcome<const TypeInfo*> ExactType(Component& component) {
  Outcome<Instance> instance = InstanceOf(component);
  // typeid of a polymorphic reference gives the dynamic type, so a component for which only a base
  // type is registered fails here instead of being saved as that base.
  if (!instance || instance->type->CppType() != typeid(component))
    return Failure{"component " + component.TypeName() + " has no registered type of its own"};
  return instance->type;
}

// The component of `owner` that a reference names, or an error.
Outcome<Component*> LiveComponent(SceneObject& owner, const RefSpec& spec) {
  const TypeInfo* wanted = FindType(spec.component);
  if (!wanted) return Failure{"unknown component type '" + spec.component + "'"};
  size_t seen = 0;
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    Component* c = owner.ComponentAt(i);
    Outcome<Instance> instance = InstanceOf(*c);
    // The count goes up only on a type match, because && stops before seen++ otherwise. With
    // Transform, Health, Health and index 1 for Health, the first Health is number 0 and moves the
    // count to 1, and the second is returned. Parser::Resolve and Writer::WriteRef count the same
    // way and must stay in step.
    if (instance && instance->type->IsAssignableTo(*wanted) && seen++ == spec.index) return c;
  }
  return Failure{"no " + spec.component + " #" + std::to_string(spec.index) + " on '" + owner.Name() + "'"};
}

// Resolves references against the copy being built.
class LiveReferences {
 public:
  // The codec's lambda captures `this`, so an instance must stay where it was built while its
  // codec is in use. The root and the externals are borrowed and must outlive it.
  LiveReferences(SceneObject& root, const std::vector<Ref<Object>>& externals) : m_root(root), m_externals(externals) {
    m_codec.read = [this](const json& j, const ValueType&) { return Read(j); };
  }
  const JsonReferenceCodec& Codec() const { return m_codec; }

 private:
  Outcome<Value> Read(const json& j) {
    Outcome<RefSpec> spec = ParseRef(j);
    if (!spec) return Failure{spec.Error()};
    // The index was checked against the number of externals when the template was parsed. The Ref
    // kept there reads as null if its object has been destroyed since the save.
    if (spec->external) return Value(m_externals.at(*spec->external));
    // Walks down from the copy's root, never from the scene, so a path cannot lead to the
    // original. Among children of one name the first wins, the same choice Parser::Resolve makes.
    SceneObject* at = &m_root;
    for (const std::string& segment : spec->segments) {
      Transform* t = at->GetTransform();
      Transform* next = nullptr;
      if (auto index = ChildIndexSegment(segment)) {
        next = t->GetChild(static_cast<int>(*index));
      } else {
        for (int i = 0; i < t->ChildCount() && !next; ++i)
          if (t->GetChild(i)->GetSceneObject()->Name() == segment) next = t->GetChild(i);
      }
      if (!next) return Failure{"reference path " + PathText(*spec) + " not found in the copy"};
      at = next->GetSceneObject();
    }
    if (spec->component.empty()) return Value(at);
    Outcome<Component*> component = LiveComponent(*at, *spec);
    if (!component) return Failure{component.Error()};
    return Value(*component);
  }

  SceneObject& m_root;
  const std::vector<Ref<Object>>& m_externals;
  JsonReferenceCodec m_codec;
};

}  // namespace

// --- parsing -------------------------------------------------------------------------------

class ObjectTemplate::Parser {
 public:
  // externalCount is the number of links this process holds for the document: 0 for a document
  // from outside, which makes every external reference in it an error.
  explicit Parser(size_t externalCount) : m_externalCount(externalCount) {
    m_codec.read = [this](const json& j, const ValueType& target) { return Resolve(j, target); };
  }

  Status Run(const json& document, Node& root) {
    if (!document.is_object()) return Failure{"template: expected a JSON object, got " + DescribeJson(document)};
    for (const auto& item : document.items())
      if (item.key() != "template" && item.key() != "root") return Failure{"template: unknown key '" + item.key() + "'"};
    auto version = document.find("template");
    if (version == document.end() || !version->is_number_integer() || version->get<int>() != FORMAT_VERSION)
      return Failure{"template: \"template\" must be " + std::to_string(FORMAT_VERSION)};
    auto rootJson = document.find("root");
    if (rootJson == document.end()) return Failure{"template: missing \"root\""};
    // Two passes are needed: a field may refer to a node that comes later in the document, so the
    // whole tree is read first. m_root must be set before CheckFields, because Resolve starts its
    // walk there.
    if (Status read = ReadNode(*rootJson, root, "root", ""); !read) return read;
    m_root = &root;
    return CheckFields(root);
  }

 private:
  static Failure AtNode(const Node& node, const std::string& jsonPath, const std::string& problem) {
    return Failure{"node '" + node.path + "' (" + jsonPath + "): " + problem};
  }

  Status ReadNode(const json& j, Node& node, const std::string& jsonPath, const std::string& parentPath) {
    // Until the name is known, messages carry the parent's path; for a root with a bad name that
    // is the empty string, as in "node '' (root)".
    node.path = parentPath;
    if (!j.is_object()) return AtNode(node, jsonPath, "expected an object, got " + DescribeJson(j));
    // Fetched ahead of the loop because json iterates its keys in sorted order: "children" comes
    // before "name", and the children build their paths from this node's.
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) return AtNode(node, jsonPath, "\"name\" must be a string");
    node.name = name->get<std::string>();
    node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    m_jsonPaths.emplace(&node, jsonPath);
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      const json& v = item.value();
      if (key == "name") continue;
      if (key == "active" && v.is_boolean()) {
        node.active = v.get<bool>();
      } else if (key == "tag" && v.is_string()) {
        node.tag = v.get<std::string>();
      } else if (key == "layer" && v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32) {
        // Layers run from 0 to 31; a value such as 40 fails the condition above and ends in the
        // bad key branch instead.
        node.layer = v.get<int>();
      } else if (key == "components" && v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i)
          if (Status c = ReadComponent(v[i], node, jsonPath + ".components[" + std::to_string(i) + "]"); !c) return c;
      } else if (key == "children" && v.is_array()) {
        // Sized once before any child is read. m_jsonPaths uses node addresses as keys, so growing
        // this vector child by child would move nodes already entered there.
        node.children.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (Status c = ReadNode(v[i], node.children[i], jsonPath + ".children[" + std::to_string(i) + "]", node.path); !c)
            return c;
      } else {
        return AtNode(node, jsonPath, "bad key '" + key + "' (" + DescribeJson(v) + ")");
      }
    }
    // Every object has its transform first; a template may omit a plain one.
    if (node.components.empty() || !node.components.front().transform)
      node.components.insert(node.components.begin(), ComponentNode{&TypeOf<Transform>(), json::object(), true});
    return {};
  }

  Status ReadComponent(const json& j, Node& node, const std::string& jsonPath) {
    if (!j.is_object()) return AtNode(node, jsonPath, "expected a component object, got " + DescribeJson(j));
    ComponentNode component;
    // Stays an empty object when the entry has no "fields", which CheckFields and Instantiate both
    // take as nothing to set.
    component.fields = json::object();
    for (const auto& item : j.items()) {
      if (item.key() == "type" && item.value().is_string()) {
        std::string name = item.value().get<std::string>();
        component.type = FindType(name);
        if (!component.type) return AtNode(node, jsonPath, "unknown type '" + name + "'");
      } else if (item.key() == "fields" && item.value().is_object()) {
        component.fields = item.value();
      } else {
        return AtNode(node, jsonPath, "bad key '" + item.key() + "' (" + DescribeJson(item.value()) + ")");
      }
    }
    if (!component.type) return AtNode(node, jsonPath, "a component needs \"type\"");
    const TypeInfo& type = *component.type;
    if (!type.IsAssignableTo<Component>()) return AtNode(node, jsonPath, "type '" + type.FullName() + "' is not a component");
    component.transform = type.IsAssignableTo<Transform>();
    // The plain Transform is let through without a public constructor because Instantiate never
    // creates one; it reuses the transform that comes with the object.
    if (!type.CanCreate() && &type != &TypeOf<Transform>())
      return AtNode(node, jsonPath, "type '" + type.FullName() + "' cannot be created (no public default constructor)");
    if (component.transform) {
      // A transform, if there is one, sits at the front, so looking at the front is enough to find
      // a second. One listed late is moved up: Health, Transform becomes Transform, Health.
      if (!node.components.empty() && node.components.front().transform)
        return AtNode(node, jsonPath, "a second transform (" + type.FullName() + ")");
      node.components.insert(node.components.begin(), std::move(component));
    } else {
      node.components.push_back(std::move(component));
    }
    return {};
  }

  // Field names, kinds and reference targets, once the whole tree is known.
  Status CheckFields(const Node& node) {
    for (size_t i = 0; i < node.components.size(); ++i) {
      const ComponentNode& component = node.components[i];
      for (const auto& item : component.fields.items()) {
        const Member* member = component.type->FindMember(item.key());
        std::string where = component.type->FullName() + "." + item.key();
        if (!member) return AtNode(node, m_jsonPaths.at(&node), "unknown field '" + where + "'");
        if (!member->CanWrite()) return AtNode(node, m_jsonPaths.at(&node), "field '" + where + "' is read-only");
        // A trial read: ValueFromJson does the full conversion, with references going to Resolve,
        // and the value is dropped. No setter is called, so errors a setter would raise appear
        // only in Instantiate.
        JsonReadOptions options{true, &m_codec};
        if (Outcome<Value> value = ValueFromJson(item.value(), member->Type(), options); !value)
          return AtNode(node, m_jsonPaths.at(&node), "field '" + where + "': " + value.Error());
      }
    }
    for (const Node& child : node.children)
      if (Status c = CheckFields(child); !c) return c;
    return {};
  }

  // A reference checked against the parsed tree; the value itself is only a placeholder.
  Outcome<Value> Resolve(const json& j, const ValueType& target) {
    Outcome<RefSpec> spec = ParseRef(j);
    if (!spec) return Failure{spec.Error()};
    if (spec->external) {
      // Valid numbers are 0 to m_externalCount - 1, so with a count of 0 even "external": 0 fails.
      if (*spec->external >= m_externalCount)
        return Failure{"external reference " + std::to_string(*spec->external) + " is only valid in the process that saved it"};
      return Value(nullptr);
    }
    const Node* at = m_root;
    for (const std::string& segment : spec->segments) {
      const Node* next = nullptr;
      if (auto index = ChildIndexSegment(segment)) {
        if (*index < at->children.size()) next = &at->children[*index];
      } else {
        for (const Node& child : at->children)
          if (!next && child.name == segment) next = &child;
      }
      if (!next) return Failure{"reference path " + PathText(*spec) + " not found in the template"};
      at = next;
    }
    // Without a component name the reference means the scene object itself. The type found is
    // carried to the end to be compared with what the field can hold.
    const TypeInfo* found = &TypeOf<SceneObject>();
    if (!spec->component.empty()) {
      const TypeInfo* wanted = FindType(spec->component);
      if (!wanted) return Failure{"unknown component type '" + spec->component + "'"};
      found = nullptr;
      size_t seen = 0;
      // `!found` comes first so that counting stops at the hit. The list includes the transform
      // that ReadNode adds to nodes without one, so a reference to an omitted transform resolves
      // too.
      for (const ComponentNode& c : at->components)
        if (!found && c.type->IsAssignableTo(*wanted) && seen++ == spec->index) found = c.type;
      if (!found)
        return Failure{"no " + spec->component + " #" + std::to_string(spec->index) + " on node '" + at->path + "'"};
    }
    // A derived type fits a field of its base type. A field that wants a Health refuses the empty
    // path, because that names a scene object.
    if (!found->IsAssignableTo(*target.Type()))
      return Failure{"reference " + PathText(*spec) + " is a " + found->FullName() + ", expected " + target.Name()};
    return Value(nullptr);
  }

  size_t m_externalCount;
  // Null until ReadNode has finished the whole tree; Resolve may be called only after that.
  const Node* m_root = nullptr;
  // Where each node stood in the document, for messages from the second pass. Keys are addresses
  // inside the tree being filled, so that tree must not move while the parser is at work.
  std::unordered_map<const Node*, std::string> m_jsonPaths;
  JsonReferenceCodec m_codec;
};

Outcome<ObjectTemplate> ObjectTemplate::Parse(const json& document) {
  ObjectTemplate parsed;
  Parser parser(0);
  if (Status run = parser.Run(document, parsed.m_root); !run) return Failure{run.Error()};
  // Kept as it was given, so Text() shows what was loaded, with omitted transforms still omitted.
  // Instantiate works from the nodes, not from this copy.
  parsed.m_json = document;
  return parsed;
}

Outcome<ObjectTemplate> ObjectTemplate::ParseText(std::string_view text) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& e) {
    // parse_error names the byte offset; a number too large for a double is out_of_range.
    return Failure{std::string("template: ") + e.what()};
  }
  return Parse(document);
}

// --- saving --------------------------------------------------------------------------------

class ObjectTemplate::Writer {
 public:
  // `externals` is the vector of the template being saved: the numbers written into the JSON are
  // positions in it, so the two must stay together. As in LiveReferences, the lambda ties the
  // codec to this instance.
  Writer(const SceneObject& root, bool keepExternal, std::vector<Ref<Object>>& externals)
      : m_root(root), m_keepExternal(keepExternal), m_externals(externals) {
    m_codec.write = [this](const Object* target) { return WriteRef(target); };
  }

  Outcome<json> WriteNode(const SceneObject& object) {
    json node = {{"name", object.Name()}};
    // This and the next two lines leave out values equal to the defaults in ObjectTemplate::Node,
    // which the parser puts back. The defaults must match: a different one on either side would
    // change objects on a round trip.
    if (!object.ActiveSelf()) node["active"] = false;
    if (object.Tag() != "Untagged") node["tag"] = object.Tag();
    if (object.Layer() != 0) node["layer"] = object.Layer();
    json components = json::array();
    const TypeInfo& objectType = TypeOf<Object>();
    for (int i = 0; i < object.ComponentCount(); ++i) {
      Component* component = object.ComponentAt(i);
      Outcome<const TypeInfo*> type = ExactType(*component);
      if (!type) return Failure{"node '" + object.Path() + "': " + type.Error()};
      json fields = json::object();
      // ExactType has just succeeded for this component, so InstanceOf holds a value here and can
      // be read without a check.
      void* instance = InstanceOf(*component)->ptr;
      // Members declared by Object itself are left out; the name is stored on the node. A getter
      // expects a pointer to its declaring type, and a base part can lie at another address than
      // the whole object, hence the CastTo.
      for (const Member* member : (*type)->AllMembers())
        if (member->IsSerialized() && &member->DeclaringType() != &objectType)
          fields[member->Name()] = ValueToJson(member->Get((*type)->CastTo(instance, member->DeclaringType())), &m_codec);
      json entry = {{"type", (*type)->FullName()}};
      if (!fields.empty()) entry["fields"] = std::move(fields);
      components.push_back(std::move(entry));
    }
    node["components"] = std::move(components);
    Transform* t = object.GetTransform();
    if (t->ChildCount() > 0) {
      json children = json::array();
      // Children are saved in sibling order, inactive ones included, so that a "#n" segment taken
      // from the live tree means the same child in the saved one.
      for (int i = 0; i < t->ChildCount(); ++i) {
        Outcome<json> child = WriteNode(*t->GetChild(i)->GetSceneObject());
        if (!child) return child;
        children.push_back(std::move(*child));
      }
      node["children"] = std::move(children);
    }
    return node;
  }

 private:
  // Segments from the saved root down to `object`, or nullopt when it lies outside the tree.
  std::optional<std::string> PathOf(const SceneObject& object) const {
    // Climbs from the object to the saved root and collects segments from the bottom up, which is
    // why they are joined in reverse. The root itself gives an empty path, which is not the same
    // as nullopt.
    std::vector<std::string> segments;
    for (const Transform* t = object.GetTransform(); t != m_root.GetTransform(); t = t->Parent()) {
      const Transform* parent = t->Parent();
      if (!parent) return std::nullopt;
      const std::string& name = t->GetSceneObject()->Name();
      int index = t->GetSiblingIndex();
      // A name is used only if reading it back finds this very child: not empty, no slash, no
      // leading # and no sibling of the same name. With two children called Label, both are
      // written by position, #0 and #1, and a child Deep of the first becomes #0/Deep.
      bool unique = !name.empty() && name.find('/') == std::string::npos && name[0] != '#';
      for (int i = 0; i < parent->ChildCount() && unique; ++i)
        if (i != index && parent->GetChild(i)->GetSceneObject()->Name() == name) unique = false;
      segments.push_back(unique ? name : std::string("#").append(std::to_string(index)));
    }
    std::string path;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
      if (!path.empty()) path.push_back('/');
      path.append(*it);
    }
    return path;
  }

  json WriteRef(const Object* target) {
    const auto* component = dynamic_cast<const Component*>(target);
    // A component is located through its owner. A target that is neither a component nor a scene
    // object has no path and is handled like one outside the tree.
    const SceneObject* object = component ? component->GetSceneObject() : dynamic_cast<const SceneObject*>(target);
    std::optional<std::string> path = object ? PathOf(*object) : std::nullopt;
    if (!path) {
      if (!m_keepExternal) return nullptr;
      // Each outside reference gets its own slot, even when two share a target: the first is
      // number 0, the next number 1.
      m_externals.emplace_back(const_cast<Object*>(target));
      return {{"external", m_externals.size() - 1}};
    }
    json ref = {{"ref", *path}};
    if (component) {
      Outcome<const TypeInfo*> type = ExactType(*const_cast<Component*>(component));
      // The component lies inside the tree, so WriteNode reports the missing type when it gets to
      // the component itself.
      if (!type) return nullptr;
      // Counts the earlier components that a reader looking for this type would also accept,
      // derived ones included. For the second of two Health components this gives 1; 0 is left
      // out, as it is what ParseRef assumes.
      size_t index = 0;
      for (int i = 0; i < object->ComponentCount() && object->ComponentAt(i) != component; ++i) {
        Outcome<Instance> other = InstanceOf(*object->ComponentAt(i));
        if (other && other->type->IsAssignableTo(**type)) ++index;
      }
      ref["component"] = (*type)->FullName();
      // A size_t is stored as an unsigned number, the only kind ParseRef takes. FromLive passes
      // this JSON to the parser without going through text, so the stored kind matters.
      if (index > 0) ref["index"] = index;
    }
    return ref;
  }

  const SceneObject& m_root;
  bool m_keepExternal;
  std::vector<Ref<Object>>& m_externals;
  JsonReferenceCodec m_codec;
};

Outcome<ObjectTemplate> ObjectTemplate::FromLive(const SceneObject& root, bool keepExternalReferences) {
  ObjectTemplate saved;
  Writer writer(root, keepExternalReferences, saved.m_externals);
  Outcome<json> node = writer.WriteNode(root);
  if (!node) return Failure{node.Error()};
  saved.m_json = {{"template", FORMAT_VERSION}, {"root", std::move(*node)}};
  // Built only after WriteNode has run, since the number of externals is not known earlier.
  // Parsing fills m_root, which Instantiate needs, and checks the written document on the way.
  Parser parser(saved.m_externals.size());
  if (Status run = parser.Run(saved.m_json, saved.m_root); !run) return Failure{run.Error()};
  return saved;
}

// --- instantiation -------------------------------------------------------------------------

namespace {

// Fields that wait until the whole tree exists. The JSON and the path are borrowed from the
// template, the component from the copy, so an entry is valid only during one Instantiate call.
struct PendingFields {
  Component* component;
  const nlohmann::json* fields;
  const std::string* nodePath;
};

}  // namespace

// Works in two steps: `build` creates objects and components from the top down and queues their
// fields, then the queue is read into them. A failure in either step leaves a message in
// `failure`, and the partial copy is destroyed.
Outcome<SceneObject*> Instantiate(const ObjectTemplate& source, Transform* parent) {
  if (parent && !parent->IsAlive()) return Failure{"Instantiate: the parent is destroyed"};
  using Node = ObjectTemplate::Node;
  SceneObject* root = nullptr;
  std::string failure;
  {
    // Must enclose creation, field reading and the undo alike. Closing the scope before the fields
    // are set would let Awake see default values.
    DeferHooks defer;
    std::vector<PendingFields> pending;
    // Path of the node being created or filled. It is declared outside the try so that the handler
    // can name the node when a constructor or setter throws.
    std::string building = source.m_root.path;
    std::function<void(const Node&, Transform*)> build = [&](const Node& node, Transform* under) {
      building = node.path;
      SceneObject* object = SceneObject::Create(node.name, under);
      // Parents are created before their children, so the first object made is the copy's root. It
      // is recorded at once so that a later failure can undo whatever hangs below it.
      if (!root) root = object;
      object->SetTag(node.tag);
      object->SetLayer(node.layer);
      for (const auto& c : node.components) {
        // The object already has its transform, so a plain one is reused and only gets its fields.
        // Other component types are created and added.
        Component* added = object->GetTransform();
        if (c.type != &TypeOf<Transform>()) {
          std::unique_ptr<Object> made = c.type->CreateObject();
          auto* component = dynamic_cast<Component*>(made.get());
          made.release();
          added = object->AddComponent(std::unique_ptr<Component>(component));
        }
        if (!c.fields.empty()) pending.push_back({added, &c.fields, &node.path});
      }
      // The transform is asked for again after the components are in place, since a template may
      // list a type derived from Transform.
      for (const Node& child : node.children) build(child, object->GetTransform());
      if (!node.active) object->SetActive(false);
    };
    try {
      build(source.m_root, parent);
      LiveReferences references(*root, source.m_externals);
      JsonReadOptions options{true, &references.Codec()};
      // All objects and components exist by now, so a field may refer to a later sibling, to its
      // parent or round a cycle. The first error ends the loop, because the whole copy is given
      // up.
      for (const PendingFields& p : pending) {
        building = *p.nodePath;
        Outcome<Instance> instance = InstanceOf(*p.component);
        Status read = instance ? ReadJsonFields(*p.fields, *instance, options) : Status(Failure{instance.Error()});
        if (!read) {
          failure = "Instantiate: node '" + building + "': " + read.Error();
          break;
        }
      }
      // Built from the template's name: Panel becomes Panel(Clone), and a clone of that copy
      // becomes Panel(Clone)(Clone). Paths leave out the root's own name, so the change does not
      // affect references.
      if (failure.empty()) root->SetName(source.m_root.name + CLONE_SUFFIX);
    } catch (const std::exception& e) {
      failure = "Instantiate: node '" + building + "': " + e.what();
    }
    // Undone before the hooks would run: a half-built copy never wakes up.
    if (!failure.empty() && root) DestroyImmediate(root);
  }
  if (!failure.empty()) return Failure{failure};
  return root;
}

Outcome<SceneObject*> Instantiate(const SceneObject& original, Transform* parent) {
  // Outside links can be kept because the clone lives in the same process. `saved` owns the Refs
  // they resolve to and stays alive through the call below.
  Outcome<ObjectTemplate> saved = ObjectTemplate::FromLive(original, true);
  if (!saved) return Failure{saved.Error()};
  return Instantiate(*saved, parent);
}

}  // namespace engine
