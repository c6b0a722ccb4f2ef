// The tutorial guide and the world touch router driven from the sample script on the real
// runtime, and the router's script events reaching the script's event handler.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/input/collider_2d.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/rasterizer.h"
#include "engine/runtime/frame_services.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_types.h"
#include "framework/scripthost/hot_fix_call_click_event.h"
#include "framework/scripthost/script_values.h"
#include "framework/ui/guide/circle_shader_controller.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/global_objs.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "framework/ui/guide/new_guide.h"
#include "framework/ui/guide/tap_col_mgr.h"
#include "tests/script_host_fixture.h"

namespace {

using engine::script::Value;

// A 1280 x 720 overlay canvas ("Canvas", its local origin at the screen's centre) with a
// button-sized target and a full-screen mask, an event system, and a world camera.
class ScriptGuideTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    engine::Input::Default().Reset();
    engine::Screen::SetResolution(1280, 720);
    engine::ui::RegisterUiTypes();
    engine::InstallFrameServices();
    engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicRaycaster>();
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    Place("Target", {900, 500, 100, 60});
    Place("Second", {100, 100, 100, 60});
    m_mask = Place("Mask", {0, 0, 1280, 720});
    m_mask->GetComponent<engine::ui::Image>()->material =
        std::make_shared<engine::Material>("GuideMask.mat", engine::render::GUIDE_MASK_SHADER);
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::render::Camera>();
    LoadSample();
  }
  void TearDown() override {
    engine::Input::Default().Reset();
    ScriptHostTest::TearDown();
  }

  engine::SceneObject* Place(const std::string& name, engine::ui::Rect rect) {
    auto* transform = engine::SceneObject::Create(name, engine::SceneObject::Find("Canvas")->GetTransform())
                          ->AddComponent<engine::ui::RectTransform>();
    transform->SetAnchorMin({0, 0});
    transform->SetAnchorMax({0, 0});
    transform->SetPivot({0, 0});
    transform->SetSizeDelta(rect.size());
    transform->SetAnchoredPosition(rect.min());
    transform->GetSceneObject()->AddComponent<engine::ui::Image>();
    return transform->GetSceneObject();
  }
  std::string Call(const char* method, std::vector<Value> args) {
    const Value value = ValueOrThrow(CallScript("HotFix_Project.GuideProbe", method, std::move(args)));
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<int32_t>(value));
  }
  // Input pixels have their origin at the top left.
  static engine::Vector2 InputAt(engine::Vector2 screen) { return {screen.x, 720 - screen.y}; }

  engine::SceneObject* m_mask = nullptr;
};

TEST_F(ScriptGuideTest, TheScriptPointsTheGuideMaskAndStepsTheCircleMask) {
  m_mask->AddComponent<EventPermeate>();
  m_mask->AddComponent<GuideMaskBhv>();
  // Target centre (950, 530) is (310, 170) canvas-local; half its diagonal is 58.31.
  EXPECT_EQ(Call("PointMask", {std::string("Mask"), std::string("Target")}), "Target Target Canvas 58.31 True (0.00, 0.00)");
  EXPECT_EQ(GlobalObjs::s_canvas.Get(), engine::SceneObject::Find("Canvas")->GetComponent<engine::ui::Canvas>());

  m_mask->AddComponent<EventPenetrate>();
  m_mask->AddComponent<CircleShaderController>();
  Frame();  // Start, with no targets yet: logged
  EXPECT_EQ(Count("CircleShaderController: no Targets to guide to: Mask"), 1);
  EXPECT_EQ(Call("StepCircle", {std::string("Mask"), std::string("Target,Second")}), "Target 1 (-640.00, -360.00)");
  EXPECT_EQ(Call("StepCircle", {std::string("Mask"), std::string("Target,Second")}), "Second 2 (-640.00, -360.00)");
  // At the target's centre: caught while the hole is on the second image, let through with the
  // target's own filter, caught again with the filter unset.
  EXPECT_EQ(Call("Filters", {std::string("Mask"), std::string("Target"), 950.0f, 530.0f}), "True False True");
}

TEST_F(ScriptGuideTest, TheScriptDismissesTheFirstTimeGuide) {
  const auto folder = std::filesystem::temp_directory_path() / ("script_ui_guide_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  engine::SettingsStore store(folder / "settings.sqlite");
  NewGuide::s_store = &store;
  engine::SceneObject::Create("Guide")->AddComponent<NewGuide>();
  EXPECT_EQ(Call("DismissGuide", {std::string("Guide")}), "1");
  EXPECT_EQ(store.GetInt("isFirstTime"), 1);
  EXPECT_EQ(Count("新手引导点击完毕，回复正常"), 1);
  NewGuide::s_store = nullptr;
  std::filesystem::remove_all(folder);
}

TEST_F(ScriptGuideTest, TheRoutersTapsAndCameraDragsReachTheScriptsEventHandler) {
  engine::SceneObject* crate = engine::SceneObject::Create("Crate");
  crate->GetTransform()->SetPosition({2, 0, 0});  // (784, 360) on screen
  crate->AddComponent<engine::BoxCollider2D>();
  crate->AddComponent<HotFixCallClickEvent>();
  engine::ui::Image* mask = m_mask->GetComponent<engine::ui::Image>();
  mask->raycastTarget = false;
  TapColMgr::Instance();

  engine::Input::Default().InjectTouchBegan(0, InputAt({784, 360}));
  Frame();
  engine::Input::Default().InjectTouchEnded(0, InputAt({784, 360}));
  Frame();
  EXPECT_EQ(Count("[EventHandler]click Crate #" + std::to_string(crate->InstanceId())), 1);
  EXPECT_EQ(Count("[EventHandler]camera lock 0 diff (0.00, 0.00) phase 3"), 1);

  engine::Input::Default().InjectTouchBegan(0, InputAt({400, 200}));
  Frame();
  engine::Input::Default().InjectTouchMoved(0, InputAt({430, 205}));
  Frame();
  engine::Input::Default().InjectTouchEnded(0, InputAt({430, 205}));
  Frame();
  EXPECT_EQ(Count("[EventHandler]camera lock 1 diff (30.00, 5.00) phase 1"), 1);
  EXPECT_EQ(Count("[EventHandler]camera lock 1 diff (30.00, 5.00) phase 3"), 1);

  // The script's own calls: a click through the router, and what the router holds. With the
  // mask catching again the pointer is over UI.
  mask->raycastTarget = true;
  EXPECT_EQ(Call("Router", {std::string("Crate")}), "True 0 (400.00, 200.00) (400.00, 200.00) (30.00, 5.00)");
  EXPECT_EQ(Count("[EventHandler]click Crate #"), 2);
}

}  // namespace
