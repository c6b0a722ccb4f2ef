#pragma once
// Named object references set up in an object template, so code finds a panel's controls by
// name instead of by path. The lookup map is built from `items` on the first lookup; later
// changes to `items` are not seen.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/log/log.h"

class PrefabBinder : public engine::Behaviour {
 public:
  struct Item {
    std::string name;
    engine::Ref<engine::Object> obj;  // a scene object or one of its components
  };

  std::vector<Item> items;

  // Builds the map once. A name given twice binds nothing: it is logged and looks up as null.
  void Init();
  // Null for an empty, absent or repeated name, or a destroyed object.
  engine::Object* GetObj(std::string_view name);
  // Also null (with "PrefabBinder GetObj name = " + name in the engine log) when the bound
  // object is not a T, or the name was repeated in `items`.
  template <class T>
  T* GetObj(std::string_view name) {
    Init();
    if (m_repeated.count(std::string(name)) == 0) {
      engine::Object* found = GetObj(name);
      if (found == nullptr) return nullptr;
      if (T* typed = dynamic_cast<T*>(found)) return typed;
    }
    engine::Log::Error("PrefabBinder GetObj name = " + std::string(name));
    return nullptr;
  }

 private:
  bool m_built = false;
  std::unordered_map<std::string, engine::Ref<engine::Object>> _itemDic;
  std::unordered_set<std::string> m_repeated;
};

const engine::TypeInfo& Reflect(engine::TypeTag<PrefabBinder>);
const engine::TypeInfo& Reflect(engine::TypeTag<PrefabBinder::Item>);
