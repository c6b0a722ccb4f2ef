#pragma once
// One food entry of a panel, filled in by the script. The two images are held as plain
// components until the engine has UI image components; then they become images.
// Main thread.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

class FoodItem : public engine::Behaviour {
 public:
  engine::Ref<engine::Component> m_ShadowImage;
  engine::Ref<engine::Component> m_FoodImage;
  std::string foodType;
  int foodLevel = 0;
  int indexData = 0;
  int ID = 0;
  int formulaSuccefulID = 0;

  // The live food items in creation order, for lookups by the script (held by Ref: a
  // lookup's callback may destroy some).
  static std::vector<engine::Ref<FoodItem>> Live();

 protected:
  void Awake() override;
  // The shadow is a scene object of its own; it goes with this item.
  void OnDestroy() override;
};

const engine::TypeInfo& Reflect(engine::TypeTag<FoodItem>);
