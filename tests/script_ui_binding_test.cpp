// The binding helpers and small widgets called from the sample script on the real runtime:
// callbacks bound by the script hear the native controls, and a drop reaches the script's
// OnEndDrag through the event handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/resources/prefab_binder.h"
#include "framework/ui/binding/ui_event_listener.h"
#include "framework/ui/widgets/drag.h"
#include "framework/ui/widgets/rotary_table_panel.h"
#include "framework/ui/widgets/small_widgets.h"
#include "tests/script_host_fixture.h"

namespace {

using namespace engine::ui;

// Checks traffic in both directions between the sample script's UiProbe and native controls: what
// the script writes shows up on the components, and what happens to the components reaches the
// script's callbacks. Those callbacks add short entries to a record in the script, and Heard
// returns the record and empties it, so each comparison covers only what happened since the last
// one. A test creates its named objects, lets the script bind to them, acts on the controls and
// then compares the record.
class ScriptUiBindingTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    LoadSample();
    // Throws away entries made before the test, so the first comparison starts from an empty
    // record.
    Heard();
  }

  std::string Call(const char* method) {
    auto result = CallScript("HotFix_Project.UiProbe", method);
    if (!result.Ok()) {
      ADD_FAILURE() << method << ": " << result.Error()->Text();
      return "";
    }
    // A probe that returns no string, such as one called just for its effect, gives an empty
    // string without failing the test.
    auto* text = std::get_if<std::string>(&result.GetValue());
    return text == nullptr ? "" : *text;
  }
  std::string Heard() { return Call("Heard"); }

  // A UI object of its own (the harness would reset the engine under the script host).
  template <class T>
  static T& Add(const std::string& name, engine::Transform* parent = nullptr) {
    engine::SceneObject* object = engine::SceneObject::Create(name, parent);
    object->AddComponent<RectTransform>();
    return *object->AddComponent<T>();
  }
  static RectTransform& AddRect(const std::string& name, engine::Transform* parent = nullptr) {
    return *engine::SceneObject::Create(name, parent)->AddComponent<RectTransform>();
  }
};

TEST_F(ScriptUiBindingTest, TheScriptBindsControlsByNameAndHearsThem) {
  auto& title = Add<Text>("Title");
  auto& buy = Add<Button>("Buy");
  auto& name = Add<InputField>("Name");
  auto& sort = Add<Dropdown>("Sort");
  sort.AddOptions(std::vector<std::string>{"价格", "Name"});
  auto& sound = Add<Toggle>("Sound");
  auto& volume = Add<Slider>("Volume");
  auto& binder = Add<PrefabBinder>("Panel");
  binder.items = {{"Title", &title}, {"Buy", &buy}, {"Name", &name}, {"Sort", &sort}, {"Sound", &sound}, {"Volume", &volume}};

  EXPECT_EQ(Call("Bind"), "商店 Shop Buy Name Sort Sound Volume missing missing");
  // An unknown name is logged and not thrown; an exception would have made the Bind call itself
  // fail.
  EXPECT_EQ(Count("SetButton Error, obj is null: Nope"), 1);
  EXPECT_EQ(Count("SetToggle Error, obj is null: Sound"), 1);
  EXPECT_EQ(title.GetText(), "商店 Shop");

  buy.Press();
  name.ActivateInputField();
  // The record below has one name entry holding the whole text, so activating the field and
  // appending to it add no entries of their own.
  name.AppendText("阿Lan");
  name.Submit();
  sort.SetValue(1);
  sound.SetIsOn(false);
  volume.SetValue(0.5f);
  EXPECT_EQ(Heard(), "buy Buy;name 阿Lan;sort 1;sound False;volume 0.5;");

  Call("SetValues");
  EXPECT_TRUE(sound.IsOn());
  // The slider did move to 0.25, yet the record that follows has no volume entry.
  EXPECT_FLOAT_EQ(volume.Value(), 0.25f);
  EXPECT_EQ(Heard(), "sound again True;sort again 0;read 0;") << "the re-bound toggle and drop-down hear only the new callback";
  sort.SetValue(1);
  EXPECT_EQ(Heard(), "sort again 1;");
}

TEST_F(ScriptUiBindingTest, AListenerTheScriptSetReceivesTheEvents) {
  engine::SceneObject* card = Add<Image>("Card").GetSceneObject();
  Call("Listen");
  // The test adds no such component itself, so finding one shows that the script's call put it on
  // the card.
  auto* listener = card->GetComponent<UIEventListener>();
  ASSERT_NE(listener, nullptr);
  PointerEventData e;
  e.pointerId = 2;
  e.position = {10, 20};
  e.delta = {3, 0};
  // Events are sent straight to the card, with no hit test. Six go out and five entries come back,
  // as PointerUp leaves none; the drag entry carries the delta (3, 0) and not the position.
  for (PointerEventKind kind : {PointerEventKind::PointerDown, PointerEventKind::BeginDrag, PointerEventKind::Drag,
                                PointerEventKind::EndDrag, PointerEventKind::PointerUp, PointerEventKind::PointerClick})
    ExecuteEvents::Execute(card, e, kind);
  EXPECT_EQ(Heard(), "down 2 (10.00, 20.00);begin 2;drag (3.00, 0.00);end (10.00, 20.00);click 2 (10.00, 20.00);");
  EXPECT_EQ(Count("Exception"), 0);
}

TEST_F(ScriptUiBindingTest, TheScriptReachesTheWidgetsAndAcceptsADrop) {
  auto* events = engine::SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto& slot0 = Add<Image>("Slot0");
  auto& slot1 = Add<Image>("Slot1");
  slot1.GetTransform()->SetPosition({300, 0, 0});
  auto& gem = Add<Image>("Gem", slot0.GetTransform());
  auto& sword = Add<Image>("Sword", slot0.GetTransform());
  Drag* drag = sword.GetSceneObject()->AddComponent<Drag>();
  auto& top = AddRect("Top");
  auto& wheel = AddRect("Wheel");
  // The rewards become the wheel's children in creation order, so GetChild(2) in the halo check is
  // Reward2.
  for (int i = 0; i < 4; ++i) AddRect("Reward" + std::to_string(i), &wheel);
  auto& halo = AddRect("Halo");
  auto* panel = wheel.GetSceneObject()->AddComponent<RotaryTablePanel>();
  panel->rewardImgTran = &wheel;
  panel->HaloImgTransform = &halo;
  auto* input = events->GetSceneObject()->AddComponent<InputUtils>();
  input->EventSystem = events;
  // Gives the new components a frame to start before the script uses them.
  Frame();

  // One call with several effects: the checks after it confirm on the native side the drag's top
  // parent, the gem's move to Slot1, the halo's position and the switched-off event system.
  EXPECT_EQ(Call("Widgets"), "no drag 0 True False True 0.5 -2 ");
  EXPECT_EQ(drag->TopPos.Get(), &top);
  EXPECT_EQ(gem.GetTransform()->Parent(), slot1.GetTransform());
  EXPECT_EQ(halo.Position(), wheel.GetChild(2)->Position());
  EXPECT_FALSE(events->Enabled());
  Call("EnableInput");
  EXPECT_TRUE(events->Enabled());

  // A drop on Slot1: the script's OnEndDrag moves the sword there.
  PointerEventData e;
  e.pointerId = 0;
  drag->OnBeginDrag(e);
  // While dragged, the sword hangs under Top and no longer under its slot. The record still says
  // "from Slot0", so the starting slot has to be remembered from before this move.
  EXPECT_EQ(sword.GetTransform()->Parent(), top.GetTransform());
  // No raycast runs here, so the test fills in the object under the pointer that the drop is
  // judged by.
  e.pointerCurrentRaycast.sceneObject = slot1.GetSceneObject();
  drag->OnEndDrag(e);
  EXPECT_EQ(Heard(), "dropped Sword on Slot1 from Slot0;");
  EXPECT_EQ(sword.GetTransform()->Parent(), slot1.GetTransform());
}

}  // namespace
