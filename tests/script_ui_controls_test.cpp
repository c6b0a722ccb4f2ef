// A screen the sample script lays out, colours and wires on the real runtime: its rect
// transforms, graphics and button listeners against the engine's own layout, rasteriser and
// tap routing; the picture through engine/render/golden_test_util.h.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/golden_test_util.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_values.h"
#include "tests/script_host_fixture.h"

namespace {

using engine::script::Value;
using namespace engine::ui;

// Lets the sample script build a small shop screen, then checks it against the engine's layout,
// picture and tap routing, and checks listeners, value controls, member access and access to
// destroyed objects. SetUp creates the harness, attaches the script host to it, has the script
// build the Canvas/Panel tree and runs one step before a test reads rectangles. Script callbacks
// write to a record that Heard returns and empties. Tests therefore attach listeners first, act
// through the harness or the script, and compare the record afterwards.
class ScriptUiControlsTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    engine::testing::UiHarness::Options options;
    options.screenWidth = 160;
    options.screenHeight = 120;
    // The base SetUp is deliberately not called: creating a harness resets the engine, so it has
    // to exist before the script host attaches.
    m_ui = std::make_unique<engine::testing::UiHarness>(options);
    AttachHost();
    LoadSample();
    // Build reports the layout as the script sees it; the text is kept for the layout test to
    // compare.
    m_layout = Call("Build");
    Call("Heard");
    m_ui->Step();
  }
  void TearDown() override {
    // The reverse of SetUp: the script host is taken down while the harness it was attached to
    // still exists.
    ScriptHostTest::TearDown();
    m_ui.reset();
  }

  std::string Call(const char* method, std::vector<Value> args = {}) {
    auto result = CallScript("HotFix_Project.UiControlsProbe", method, std::move(args));
    if (!result.Ok()) {
      ADD_FAILURE() << method << ": " << result.Error()->Text();
      return "";
    }
    auto* text = std::get_if<std::string>(&result.GetValue());
    return text == nullptr ? "" : *text;
  }
  // Find's result is dereferenced unchecked, so the path must exist when this is called; a missing
  // object crashes the test instead of failing it.
  static engine::SceneObject& Named(const char* path) { return *engine::SceneObject::Find(path); }
  static Button& Buy() { return *Named("Canvas/Panel/Buy").GetComponent<Button>(); }
  static RectTransform& BuyRect() { return *Named("Canvas/Panel/Buy").GetComponent<RectTransform>(); }
  // In canvas units, which Tap takes as well. With the built layout, {44, 33, 72, 30} gives (80,
  // 48).
  engine::Vector2 BuyCentre() const { return m_ui->CanvasRect(BuyRect()).center(); }

  std::unique_ptr<engine::testing::UiHarness> m_ui;
  std::string m_layout;
};

TEST_F(ScriptUiControlsTest, TheScriptsLayoutAndColoursReachTheEngine) {
  // These rectangles are relative to each pivot. The canvas centre is (80, 60), so the panel's
  // corner lands at 80 - 72 = 8 and 60 - 52 = 8. The button sits at (0, -12) from that centre: 80
  // - 36 = 44 and 60 - 12 - 15 = 33, the values expected below.
  EXPECT_EQ(m_layout, "[-72, -52, 144, 104] [-68, -26, 136, 26] [-36, -15, 72, 30] (0, -12) 1/2 True True");
  EXPECT_EQ(m_ui->CanvasRect(*Named("Canvas/Panel").GetComponent<RectTransform>()), (Rect{8, 8, 144, 104}));
  EXPECT_EQ(m_ui->CanvasRect(BuyRect()), (Rect{44, 33, 72, 30}));
  const Image* panel = Named("Canvas/Panel").GetComponent<Image>();
  // Exact comparison on purpose: a colour that went through 8 bits would come back as 31/255,
  // about 0.1216, and not as 0.12.
  EXPECT_EQ(panel->color.r, 0.12f);
  EXPECT_EQ(panel->color.b, 0.3f);
  const Text* title = Named("Canvas/Panel/Title").GetComponent<Text>();
  EXPECT_EQ(title->fontSize, 18);
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(title->raycastTarget);
  // The veil lets taps through until a test changes this, which the "none" tap case depends on.
  EXPECT_FALSE(Named("Canvas/Panel/Veil").GetComponent<Image>()->raycastTarget);
  EXPECT_EQ(Buy().targetGraphic.Get(), Buy().GetSceneObject()->GetComponent<Image>());
}

TEST_F(ScriptUiControlsTest, TheScreenMatchesItsPicture) {
  engine::render::testing::ExpectMatchesGolden(m_ui->Render(),
                                               std::filesystem::path(SCRIPT_GOLDEN_DIR) / "script_ui_controls.png", {},
                                               "\n" + m_ui->DrawListDump());
}

// The change is the text handed to the script's Apply, and heard is the exact record expected
// after one tap, empty when the tap must not get through.
struct TapCase {
  const char* change;
  const char* heard;
};

// Each case runs the whole fixture again, so one case's change cannot carry over into the next.
class ScriptUiTapTest : public ScriptUiControlsTest, public ::testing::WithParamInterface<TapCase> {};

// A tap where the button was, after one change the script made: the engine's routing decides.
TEST_P(ScriptUiTapTest, ATapReachesTheScriptsListenersOnlyThroughAUsableButton) {
  // Read before Apply: in the "moved away" case a later reading would follow the button and the
  // tap would hit it.
  const engine::Vector2 centre = BuyCentre();
  // Three listeners are attached: two that record "a" and "b", and one that throws, which shows up
  // only in the log.
  Call("Listen");
  Call("Apply", {std::string(GetParam().change)});
  m_ui->Tap(centre);
  const std::string heard = GetParam().heard;
  EXPECT_EQ(Call("Heard"), heard);
  EXPECT_EQ(Count("the shop is closed"), heard.empty() ? 0 : 1) << "the failing listener runs exactly when the others do";
}

// The two veil cases differ in drawing order: in front of the button the catching veil takes the
// tap, behind it the button still gets it.
INSTANTIATE_TEST_SUITE_P(Changes, ScriptUiTapTest,
                         ::testing::Values(TapCase{"none", "a;b;"}, TapCase{"veil catches", ""},
                                           TapCase{"veil catches behind", "a;b;"}, TapCase{"not interactable", ""},
                                           TapCase{"inactive", ""}, TapCase{"panel inactive", ""},
                                           TapCase{"moved away", ""}),
                         [](const auto& info) {
                           std::string name = info.param.change;
                           // Test names may not contain spaces, so "veil catches behind" becomes
                           // "veilcatchesbehind". Names must stay distinct once the spaces are
                           // gone.
                           std::erase(name, ' ');
                           return name;
                         });

TEST_F(ScriptUiControlsTest, TheScriptManagesTheButtonsListeners) {
  Call("Listen");
  m_ui->Tap(BuyCentre());
  EXPECT_EQ(Call("Heard"), "a;b;");
  const Line* failure = Find("the shop is closed");
  ASSERT_NE(failure, nullptr);
  // The listener's exception ends up in the log and does not come out of Tap, and both other
  // listeners were still heard.
  EXPECT_EQ(failure->type, engine::LogType::Exception);
  EXPECT_NE(failure->text.find("InvalidOperationException"), std::string::npos) << failure->text;

  // A fresh method-group delegate equals the one added: the first listener goes.
  Call("RemoveA");
  // Of the three listeners, "b" and the throwing one are left.
  EXPECT_EQ(Buy().onClick.ListenerCount(), 2);
  int native = 0;
  // The lambda refers to a local variable, so it must not be called once the test has returned;
  // RemoveAll below drops it.
  Buy().onClick.AddListener([&] { ++native; });
  Buy().interactable = false;
  Call("InvokeClick");
  EXPECT_EQ(Call("Heard"), "b;") << "Invoke calls the listeners whatever the button's state";
  EXPECT_EQ(native, 1);
  EXPECT_EQ(Call("States"), "False False True True True");

  Call("RemoveAll");
  EXPECT_EQ(Buy().onClick.ListenerCount(), 0) << "the framework's listeners go too";
  // Made usable again so that the silence after the tap can only come from the removed listeners
  // and not from a disabled button.
  Buy().interactable = true;
  m_ui->Tap(BuyCentre());
  EXPECT_EQ(Call("Heard"), "");
  EXPECT_EQ(native, 1);
}

TEST_F(ScriptUiControlsTest, TheScriptHearsTheValueControls) {
  auto& sound = m_ui->Add<Toggle>("Sound", {0, 0, 20, 20});
  // The toggle needs a graphic for the tap to hit. Its rectangle is 20 by 20 at the origin, so the
  // taps at (10, 10) land in the middle.
  sound.GetSceneObject()->AddComponent<Image>();
  auto& volume = m_ui->Add<Slider>("Volume", {0, 100, 40, 10});
  auto& sort = m_ui->Add<Dropdown>("Sort", {100, 100, 40, 10});
  sort.AddOptions(std::vector<std::string>{"价格", "Name"});
  ScrollRect& list = m_ui->AddScrollView("List", {0, 0, 1, 1}, {1, 1});
  m_ui->Step();  // the scroll rect reports its first position
  // Attached after the step, so the scroll rect's first report stays out of the record.
  Call("ListenToValues");

  ASSERT_TRUE(sound.IsOn());
  m_ui->Tap({10, 10});
  EXPECT_FALSE(sound.IsOn());
  volume.SetValue(0.25f);
  sort.SetValue(1);
  EXPECT_EQ(Call("Heard"), "sound False;volume 0.25;sort 1;");

  Call("InvokeValues");
  // The arguments differ from the controls' own state: the slider stands at 0.25 while its
  // listeners are told 0.75.
  EXPECT_EQ(Call("Heard"), "sound True;volume 0.75;sort 0;list (0.5, 1);");
  EXPECT_FALSE(sound.IsOn()) << "Invoke tells the listeners without changing the control";

  Call("StopValues");
  // Counting on the native side proves the listeners are really gone, where an empty record would
  // only show that they kept quiet.
  for (int count : {sound.onValueChanged.ListenerCount(), volume.onValueChanged.ListenerCount(),
                    sort.onValueChanged.ListenerCount(), list.onValueChanged.ListenerCount()})
    EXPECT_EQ(count, 0);
  m_ui->Tap({10, 10});
  volume.SetValue(0.5f);
  EXPECT_EQ(Call("Heard"), "");
}

TEST_F(ScriptUiControlsTest, TheScriptReadsTheMembersBackAndBadValuesRaise) {
  // The text ends with ten exception names from refused operations. The script catches them
  // itself, since one that escaped would make Call report a failure. The native checks below then
  // confirm that the accepted values arrived and the refused ones changed nothing.
  EXPECT_EQ(Call("Members"),
            "18 MiddleCenter 1.5 Overflow True 8-24 True RGBA(1.000, 0.850, 0.200, 1.000) True 80 "
            "Veil 0 Veil 2 True False True [-50, -50, 100, 100] (0, 0.5)20 [0.25, 0, 0.5, 1]0.5 Sliced 8,112 "
            "ArgumentOutOfRangeException ArgumentOutOfRangeException ArgumentException ArgumentException "
            "ArgumentOutOfRangeException ArgumentOutOfRangeException InvalidOperationException ArgumentNullException "
            "InvalidOperationException ArgumentOutOfRangeException");
  const Text* title = Named("Canvas/Panel/Title").GetComponent<Text>();
  EXPECT_EQ(title->fontSize, 18) << "a refused size leaves the old one";
  EXPECT_EQ(title->lineSpacing, 1.5f);
  EXPECT_EQ(title->horizontalOverflow, HorizontalWrapMode::Overflow);
  EXPECT_TRUE(title->resizeTextForBestFit);
  EXPECT_EQ(title->resizeTextMaxSize, 24);
  const auto* picture = engine::SceneObject::Find("Picture")->GetComponent<RawImage>();
  EXPECT_EQ(picture->color.b, 1);
  EXPECT_EQ(picture->uvRect, (Rect{0.25f, 0, 0.5f, 1}));
  const auto* frame = engine::SceneObject::Find("Frame")->GetComponent<Image>();
  EXPECT_EQ(frame->type, ImageType::Sliced) << "the refused type leaves the old one";
  EXPECT_TRUE(frame->preserveAspect);
  EXPECT_EQ(engine::SceneObject::Find("Canvas/Panel/Veil")->GetTransform()->GetSiblingIndex(), 2);
  EXPECT_EQ(engine::SceneObject::Find("Canvas/Panel")->GetTransform()->Parent(), &m_ui->Root())
      << "the refused re-parenting under its own child changed nothing";
}

// The bindings' typed lookup remembers its last cast; the type and the object's life are
// still checked on every call.
TEST_F(ScriptUiControlsTest, ATypedLookupChecksTypeAndLifeOnEveryCall) {
  Image& image = *Named("Canvas/Panel/Veil").GetComponent<Image>();
  const int id = ScriptObjects::Register(&image);
  // The second round begins right after the refused Text lookup, so a remembered cast for another
  // type must neither answer the Image request nor spoil it.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ScriptObjects::Get<Image>(id), &image);
    EXPECT_EQ(ScriptObjects::Get<Graphic>(id), &image);
    EXPECT_THROW(ScriptObjects::Get<Text>(id), std::invalid_argument);
  }
  // Takes effect at once, without a frame. The image reference dangles from here on, so only the
  // id is used.
  engine::DestroyImmediate(image.GetSceneObject());
  EXPECT_THROW(ScriptObjects::Get<Graphic>(id), engine::script::DeadObjectError);
}

TEST_F(ScriptUiControlsTest, ADestroyedButtonRaisesObjectDisposed) {
  // Has the script hold on to the button while it is still alive, so that AfterDestroy works with
  // an old reference and not a new search.
  Call("KeepButton");
  engine::Destroy(Buy().GetSceneObject());
  // Destroy is deferred, so the button is gone only after this step; Buy() must not be called from
  // here on.
  m_ui->Step();
  EXPECT_EQ(Call("AfterDestroy"),
            "ObjectDisposedException ObjectDisposedException ObjectDisposedException ObjectDisposedException "
            "ObjectDisposedException");
}

}  // namespace
