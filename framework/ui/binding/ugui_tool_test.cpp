// Control binding through a real binder and real controls, driven by injected touches.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/ui_harness.h"
#include "framework/resources/resources_test_util.h"
#include "framework/ui/binding/ugui_tool.h"

namespace {

using engine::testing::UiHarness;
using namespace engine::ui;

// A settings panel whose controls its binder names; "Caption" names a text, not a button.
struct Panel {
  // Raw pointers into the harness's scene: every test declares the UiHarness before its Panel, and
  // a pointer is no longer usable once its control is destroyed.
  PrefabBinder* binder;
  Text* title;
  Button* buy;
  InputField* name;
  Dropdown* sort;
  Toggle* sound;
  Slider* volume;

  // The rectangles read as left, bottom, width, height and do not overlap, so a tap point picks
  // out one control: {100, 540} falls in Buy (x 10 to 210, y 500 to 580) and {430, 530} in Sound
  // (x 400 to 460, y 500 to 560).
  explicit Panel(UiHarness& ui) {
    title = &ui.Add<Text>("Title", {10, 650, 400, 40});
    buy = &ui.AddButton("Buy", {10, 500, 200, 80});
    Image& field = ui.AddImage("Name", {10, 400, 300, 40});
    name = field.GetSceneObject()->AddComponent<InputField>();
    sort = ui.AddImage("Sort", {10, 300, 200, 40}).GetSceneObject()->AddComponent<Dropdown>();
    // Three options make index 2, which the first test selects, a real choice.
    sort->AddOptions({"价格", "Name", "Rarity"});
    sound = ui.AddImage("Sound", {400, 500, 60, 60}).GetSceneObject()->AddComponent<Toggle>();
    volume = ui.AddImage("Volume", {400, 300, 400, 40}).GetSceneObject()->AddComponent<Slider>();
    binder = ui.Root().GetSceneObject()->AddComponent<PrefabBinder>();
    // Filled last because the entries need the finished controls. Two names share the one text, so
    // a lookup can succeed by name and still fail by kind.
    binder->items = {{"Title", title}, {"Buy", buy}, {"Name", name}, {"Sort", sort},
                     {"Sound", sound}, {"Volume", volume}, {"Caption", title}};
  }
};

// One event per control, in a fixed order, so a single list checks both the values passed and that
// no callback runs twice or for another control's event.
TEST(UGUIToolTest, FoundControlsCallTheirCallbacksWithTheValueOfTheirEvent) {
  UiHarness ui;
  Panel panel(ui);
  std::vector<std::string> heard;

  EXPECT_EQ(UGUITool::SetText(panel.binder, "Title", "商店 Shop"), panel.title);
  EXPECT_EQ(panel.title->GetText(), "商店 Shop");
  EXPECT_EQ(UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject* obj) { heard.push_back("buy " + obj->Name()); }),
            panel.buy);
  EXPECT_EQ(UGUITool::SetInputField(panel.binder, "Name", [&](const std::string& t) { heard.push_back("name " + t); }),
            panel.name);
  EXPECT_EQ(UGUITool::SetDropDown(panel.binder, "Sort", [&](int i) { heard.push_back("sort " + std::to_string(i)); }),
            panel.sort);
  EXPECT_EQ(UGUITool::SetToggle(panel.binder, "Sound", [&](bool on) { heard.push_back(on ? "sound on" : "sound off"); }),
            panel.sound);
  EXPECT_EQ(UGUITool::SetSlider(panel.binder, "Volume", [&](float v) { heard.push_back("volume " + std::to_string(v)); }),
            panel.volume);

  ui.Tap({100, 540});
  ui.Tap({100, 420});
  // The tap before this gives the field the focus that typing needs. Only one "name" entry is
  // expected, since the callback waits for the submit and does not run while text is typed.
  ASSERT_TRUE(ui.Type("阿Lan"));
  ASSERT_TRUE(ui.Submit());
  panel.sort->SetValue(2);
  // The toggle starts on, so its first tap reports off.
  ui.Tap({430, 530});
  ui.Tap({700, 320});  // three quarters along the slider
  // The slider spans x 400 to 800, so a tap at 700 gives (700 - 400) / 400 = 0.75, and
  // std::to_string prints a float with six decimals.
  EXPECT_EQ(heard, (std::vector<std::string>{"buy Buy", "name 阿Lan", "sort 2", "sound off", "volume 0.750000"}));
}

TEST(UGUIToolTest, MissingControlsLogTheirErrorTextAndReturnNull) {
  UiHarness ui;
  Panel panel(ui);
  restest::LogCapture log;
  int calls = 0;
  struct Row {
    const char* what;
    PrefabBinder* binder;
    const char* name;
    std::vector<std::string> errors;
  };
  // A control of another kind gives two errors, the binder's own and then the tool's; an absent
  // name or a null binder gives the tool's alone.
  const Row rows[] = {
      {"absent name", panel.binder, "Nope", {"SetButton Error, obj is null: Nope"}},
      {"another kind", panel.binder, "Caption",
       {"PrefabBinder GetObj name = Caption", "SetButton Error, obj is null: Caption"}},
      {"null binder", nullptr, "Buy", {"SetButton Error, obj is null: Buy"}},
  };
  for (const Row& row : rows) {
    // Each row compares the complete error list, so the lines of the row before must be gone.
    log.Clear();
    EXPECT_EQ(UGUITool::SetButton(row.binder, row.name, [&](engine::SceneObject*) { ++calls; }), nullptr) << row.what;
    EXPECT_EQ(log.Errors(), row.errors) << row.what;
  }

  log.Clear();
  EXPECT_EQ(UGUITool::SetText(panel.binder, "Buy", "x"), nullptr);
  EXPECT_EQ(UGUITool::SetInputField(panel.binder, "Sort", nullptr), nullptr);
  EXPECT_EQ(UGUITool::SetDropDown(panel.binder, "", nullptr), nullptr);
  EXPECT_EQ(UGUITool::SetToggle(nullptr, "Sound", nullptr), nullptr);
  EXPECT_EQ(UGUITool::SetSlider(panel.binder, "Sound", nullptr), nullptr);
  const std::vector<std::string> errors = log.Errors();
  // Counts each text instead of comparing the whole list, because lookups that meet the wrong kind
  // also leave the binder's own lines in it.
  for (const char* text : {"SetText Error, obj is null: Buy", "SetInputField Error, obj is null: Sort",
                           "SetDropDown Error, obj is null: ", "SetToggle Error, obj is null: Sound",
                           "SetSlider Error, obj is null: Sound"}) {
    EXPECT_EQ(std::count(errors.begin(), errors.end(), text), 1) << text;
  }
  // Buy and Sound were both named in failed calls above, so a listener on either would mean that a
  // failed call had changed a control.
  EXPECT_EQ(panel.buy->onClick.ListenerCount(), 0);
  EXPECT_EQ(panel.sound->onValueChanged.ListenerCount(), 0);
  // Presses the real Buy button, to show that none of the callbacks offered in the rows was
  // attached to it.
  ui.Tap({100, 540});
  EXPECT_EQ(calls, 0);
}

TEST(UGUIToolTest, ButtonsKeepEarlierListenersWhileValueControlsKeepOnlyTheLastBinding) {
  UiHarness ui;
  Panel panel(ui);
  std::vector<std::string> heard;
  // These two are added without the tool, to show which of its operations clear listeners they did
  // not add.
  panel.sound->onValueChanged.AddListener([&](bool) { heard.push_back("added elsewhere"); });
  panel.buy->onClick.AddListener([&] { heard.push_back("added elsewhere"); });

  UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject*) { heard.push_back("first"); });
  UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject*) { heard.push_back("second"); });
  UGUITool::SetButton(panel.binder, "Buy", nullptr);
  ui.Tap({100, 540});
  EXPECT_EQ(heard, (std::vector<std::string>{"added elsewhere", "first", "second"}));
  // One listener added directly and three by SetButton make four, while only three were heard: the
  // empty one is counted but silent.
  EXPECT_EQ(panel.buy->onClick.ListenerCount(), 4) << "an empty callback still adds a listener";

  heard.clear();
  UGUITool::SetToggle(panel.binder, "Sound", [&](bool) { heard.push_back("first"); });
  UGUITool::SetToggle(panel.binder, "Sound", [&](bool) { heard.push_back("second"); });
  ui.Tap({430, 530});
  // The first SetToggle removed the listener added directly and the second removed "first", which
  // leaves one entry for the tap.
  EXPECT_EQ(heard, (std::vector<std::string>{"second"}));
  // Binding an empty callback is a way to silence a toggle: it removes "second", so the next tap
  // adds nothing to the list, and the listener that does nothing keeps the count at 1.
  UGUITool::SetToggle(panel.binder, "Sound", nullptr);
  ui.Tap({430, 530});
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(panel.sound->onValueChanged.ListenerCount(), 1);
}

// Changes the listener list while that list is being called: the toggle's callback replaces
// itself, and the button's adds another beside itself.
TEST(UGUIToolTest, ReBindingInsideACallbackTakesEffectFromTheNextEvent) {
  UiHarness ui;
  Panel panel(ui);
  std::vector<std::string> heard;
  UGUITool::SetToggle(panel.binder, "Sound", [&](bool on) {
    heard.push_back(std::string("first ") + (on ? "on" : "off"));
    // This clears the listener that is running. The inner callback refers to the test's own
    // locals, so it does not depend on the outer one staying alive.
    UGUITool::SetToggle(panel.binder, "Sound", [&](bool again) { heard.push_back(std::string("second ") + (again ? "on" : "off")); });
  });
  UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject*) {
    heard.push_back("buy");
    UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject*) { heard.push_back("buy again"); });
  });

  ui.Tap({430, 530});
  ui.Tap({430, 530});
  ui.Tap({100, 540});
  ui.Tap({100, 540});
  // The first tap on Buy hears only "buy", as the listener added during it waits. The second hears
  // "buy" and that listener, and the one added during the second tap is not heard.
  EXPECT_EQ(heard, (std::vector<std::string>{"first off", "second on", "buy", "buy", "buy again"}));
}

TEST(UGUIToolTest, AButtonDestroyedByItsFirstCallbackSkipsTheRest) {
  UiHarness ui;
  Panel panel(ui);
  std::vector<std::string> heard;
  UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject* obj) {
    // Recorded before the destruction, since obj must not be used after it.
    heard.push_back("close");
    engine::DestroyImmediate(obj);
  });
  UGUITool::SetButton(panel.binder, "Buy", [&](engine::SceneObject*) { heard.push_back("after"); });
  ui.Tap({100, 540});
  // One more frame gives a late call the chance to show up before the list is compared.
  ui.Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"close"}));
  // Looks the button up by name because panel.buy points to a destroyed control by now; the test
  // never removed the binder's entry for it.
  EXPECT_EQ(UGUITool::SetButton(panel.binder, "Buy", nullptr), nullptr) << "a dead control is not found";
}

}  // namespace
