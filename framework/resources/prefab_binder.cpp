/*
 * Turns the template's item list into a name map on the first lookup and answers from it
 * afterwards. Names found twice move to a separate set, which the typed lookup in the header
 * consults to log again on each request.
 */
#include "framework/resources/prefab_binder.h"

#include "engine/core/reflection_builder.h"

void PrefabBinder::Init() {
  if (m_built) return;
  m_built = true;
  for (const Item& item : items) {
    // Without this check a third occurrence would bind after the second had erased the entry: for
    // x, x, x the map would end up holding the last object.
    if (m_repeated.count(item.name) != 0) continue;
    if (!_itemDic.emplace(item.name, item.obj).second) {
      // Which of the two objects the template meant cannot be known; binding neither makes
      // the mistake visible instead of silently picking one.
      _itemDic.erase(item.name);
      m_repeated.insert(item.name);
      engine::Log::Error("PrefabBinder GetObj name = " + item.name);
    }
  }
}

engine::Object* PrefabBinder::GetObj(std::string_view name) {
  Init();
  if (name.empty()) return nullptr;
  auto it = _itemDic.find(std::string(name));
  // A bound object that has since been destroyed also comes out as null here, because the map
  // holds references and not raw pointers.
  return it == _itemDic.end() ? nullptr : it->second.Get();
}

const engine::TypeInfo& Reflect(engine::TypeTag<PrefabBinder::Item>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<PrefabBinder::Item>("PrefabBinder.Item")
                                            .Field("name", &PrefabBinder::Item::name)
                                            .Field("obj", &PrefabBinder::Item::obj)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<PrefabBinder>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<PrefabBinder>("PrefabBinder")
                                            .Base<engine::Behaviour>()
                                            .Field("items", &PrefabBinder::items)
                                            .Register();
  return type;
}
