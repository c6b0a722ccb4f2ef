// The loop scroll list driven by the sample script on the real runtime: the script creates the
// list with its own filler and data, hears the end of the data and loads more inside that call.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "framework/ui/loop_list/views.h"
#include "tests/script_host_fixture.h"

namespace {

engine::ui::RectTransform& AddRect(const std::string& name, engine::Vector2 size, engine::Transform* parent) {
  engine::SceneObject* object = engine::SceneObject::Create(name, parent);
  auto* rect = object->AddComponent<engine::ui::RectTransform>();
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({0, 1});
  rect->SetPivot({0, 1});
  rect->SetSizeDelta(size);
  return *rect;
}

class ScriptLoopListTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    LoadSample();
    // A list whose view holds four 50-unit items (the harness would reset the script host).
    engine::ui::RectTransform& list = AddRect("LoopList", {200, 200}, nullptr);
    engine::ui::RectTransform& viewport = AddRect("Viewport", {200, 200}, &list);
    engine::ui::RectTransform& content = AddRect("Content", {200, 0}, &viewport);
    auto* grid = content.GetSceneObject()->AddComponent<engine::ui::GridLayoutGroup>();
    grid->cellSize = {200, 50};
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    content.GetSceneObject()->AddComponent<engine::ui::ContentSizeFitter>()->verticalFit =
        engine::ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = list.GetSceneObject()->AddComponent<engine::ui::ScrollRect>();
    scroll->content = &content;
    scroll->viewport = &viewport;
    scroll->horizontal = false;
    AddRect("LoopItemTemplate", {200, 50}, nullptr);  // active, so the script finds it by name
  }

  std::string Call(const char* method) {
    auto result = CallScript("HotFix_Project.LoopListProbe", method);
    if (!result.Ok()) {
      ADD_FAILURE() << method << ": " << result.Error()->Text();
      return "";
    }
    return std::get<std::string>(result.GetValue());
  }
};

TEST_F(ScriptLoopListTest, TheScriptCreatesFillsAndExtendsTheList) {
  EXPECT_EQ(Call("Start"), "Vertical 1 True");
  Views* views = engine::SceneObject::Find("LoopList")->GetComponent<Views>();
  ASSERT_NE(views, nullptr);
  for (int i = 0; i < 10; ++i) Frame();
  // The data end loads two more items inside the call, which then cover the view, so the end
  // is heard once; the first fails in the script's filler, which is logged and leaves the list
  // going.
  EXPECT_EQ(Call("Report"), "0:a 1:b 2:c 3:boom 4:e | ends 1 | live 5");
  EXPECT_EQ(Count("filler failed on 3"), 1);
  EXPECT_EQ(views->ActiveItemCount(), 5);

  EXPECT_EQ(Call("Restart"), "1 True");
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(views->ActiveItemCount(), 1);
  EXPECT_EQ(Call("Report").substr(0, 30), "0:a 1:b 2:c 3:boom 4:e 7:z | e");
}

TEST_F(ScriptLoopListTest, AListObjectWithoutItsPartsIsRefusedWithTheReason) {
  engine::SceneObject::Find("LoopList/Viewport")->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(Call("Start"), "Vertical 0 True");
  EXPECT_EQ(Count("初始化content失败"), 1);
  EXPECT_EQ(Count("the list is not set up, InitData ignored"), 1);
}

}  // namespace
