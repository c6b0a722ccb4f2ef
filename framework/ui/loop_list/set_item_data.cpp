/*
 * Fills one list item per call. The record's type and the title text are both checked first, and
 * the text is written only when both are found.
 */
#include "framework/ui/loop_list/set_item_data.h"

#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/ui/text.h"
#include "framework/core/game_logger.h"

void SetItemData::SetData(engine::SceneObject& item, const LoopDataRef& data) {
  // A cast of a null pointer gives null, so empty data ends in the same error as a record of
  // another type.
  const auto* record = dynamic_cast<const LoopDataItem*>(data.get());
  if (!record) {
    GameLogger::LogError("SetItemData: the data of item '" + item.Path() + "' is not a LoopDataItem");
    return;
  }
  engine::Transform* title = item.GetTransform()->Find("BG/TitleText");
  auto* text = title ? title->GetComponent<engine::ui::Text>() : nullptr;
  if (!text) {
    GameLogger::LogError("SetItemData: no text at 'BG/TitleText' in item '" + item.Path() + "'");
    return;
  }
  text->SetText(std::to_string(record->id));
}

const engine::TypeInfo& Reflect(engine::TypeTag<SetItemData>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<SetItemData>("SetItemData").Base<engine::Behaviour>().Register();
  return type;
}
