/*
 * Keeps a process-wide list of the awake food items and describes the component's fields to the
 * engine's reflection. Awake appends an item and OnDestroy takes it out, which keeps the list in
 * creation order, while Live first prunes dead entries and then hands out a copy.
 */
#include "framework/scripthost/food_item.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace {

std::vector<engine::Ref<FoodItem>>& Registry() {
  // Allocated once and not deleted, so the list is still there for items destroyed late in process
  // exit.
  static auto* s_items = new std::vector<engine::Ref<FoodItem>>();
  return *s_items;
}

}  // namespace

std::vector<engine::Ref<FoodItem>> FoodItem::Live() {
  auto& items = Registry();
  std::erase_if(items, [](const engine::Ref<FoodItem>& item) { return item.Get() == nullptr; });
  return items;
}

void FoodItem::Awake() { Registry().emplace_back(this); }

void FoodItem::OnDestroy() {
  // Entries whose object is already gone are dropped in the same pass.
  std::erase_if(Registry(), [this](const engine::Ref<FoodItem>& item) { return item.Get() == nullptr || item.Get() == this; });
  // A shadow that was not set or is already destroyed gives null and is skipped.
  if (engine::Component* shadow = m_ShadowImage.Get()) {
    if (engine::SceneObject* owner = shadow->GetSceneObject()) engine::Destroy(owner);
  }
}

const engine::TypeInfo& Reflect(engine::TypeTag<FoodItem>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<FoodItem>("FoodItem")
                                            .Base<engine::Behaviour>()
                                            .Field("m_ShadowImage", &FoodItem::m_ShadowImage)
                                            .Field("m_FoodImage", &FoodItem::m_FoodImage)
                                            .Field("foodType", &FoodItem::foodType)
                                            .Field("foodLevel", &FoodItem::foodLevel)
                                            .Field("indexData", &FoodItem::indexData)
                                            .Field("ID", &FoodItem::ID)
                                            .Field("formulaSuccefulID", &FoodItem::formulaSuccefulID)
                                            .Register();
  return type;
}
