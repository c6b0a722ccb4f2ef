/*
 * Runs the filler against a small UI tree and records the error lines it logs. One good record is
 * written first; three refused calls follow, and the title must still show the first value.
 */
#include "framework/ui/loop_list/set_item_data.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/text.h"

namespace {

// A valid LoopData that is not a LoopDataItem, so the cast in SetData fails on a non-null pointer.
class OtherData : public LoopData {};

TEST(SetItemData, WritesTheIdIntoTheTitleAndRefusesWhatItCannotFill) {
  engine::testing::UiHarness ui;
  engine::ui::RectTransform& item = ui.AddRect("Item", {0, 0, 200, 50});
  engine::ui::RectTransform& bg = ui.AddRect("BG", {0, 0, 200, 50}, &item);
  auto& title = ui.Add<engine::ui::Text>("TitleText", {0, 0, 200, 50}, &bg);
  // Has no "BG" child, so the title lookup fails although the record is good.
  engine::ui::RectTransform& bare = ui.AddRect("Bare", {0, 0, 200, 50});
  auto* filler = item.GetSceneObject()->AddComponent<SetItemData>();
  std::vector<std::string> errors;
  const auto id = engine::Log::SubscribeAnyThread([&](const std::string& text, const std::string&, engine::LogType type) {
    if (type == engine::LogType::Error) errors.push_back(text);
  });

  // A negative id shows that the sign is written too.
  filler->SetData(*item.GetSceneObject(), std::make_shared<LoopDataItem>(-42));
  EXPECT_EQ(title.GetText(), "-42");
  filler->SetData(*item.GetSceneObject(), std::make_shared<OtherData>());
  filler->SetData(*item.GetSceneObject(), nullptr);
  filler->SetData(*bare.GetSceneObject(), std::make_shared<LoopDataItem>(7));
  // The callback writes to the local `errors`, so it is removed before that vector goes away.
  engine::Log::Unsubscribe(id);
  EXPECT_EQ(title.GetText(), "-42");
  EXPECT_EQ(errors, (std::vector<std::string>{"SetItemData: the data of item 'Canvas/Item' is not a LoopDataItem",
                                              "SetItemData: the data of item 'Canvas/Item' is not a LoopDataItem",
                                              "SetItemData: no text at 'BG/TitleText' in item 'Canvas/Bare'"}));
}

}  // namespace
