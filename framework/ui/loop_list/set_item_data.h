#pragma once
// SetItemData: the sample item filler. It writes the decimal id of a LoopDataItem into the
// text at "BG/TitleText" of the item. Anything else (another data type, no such text) is
// logged as an error naming the item, which is left as it was. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "framework/ui/loop_list/loop_data.h"

class SetItemData : public engine::Behaviour, public ISetLoopDataItem {
 public:
  void SetData(engine::SceneObject& item, const LoopDataRef& data) override;
};

const engine::TypeInfo& Reflect(engine::TypeTag<SetItemData>);
