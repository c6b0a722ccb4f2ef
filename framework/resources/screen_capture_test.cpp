/*
 * Exercises the capture on a 64 by 48 screen run by the UI harness. BuildScene sets up a world
 * camera and a UI camera. PassRecorder registers as a draw source to see which cameras render, in
 * what order and into which target, and can throw in the middle of a pass. The tests compare the
 * picture with a golden image and check that camera targets and the read source are restored, also
 * when cameras are missing, destroyed or failing.
 */
#include "framework/resources/screen_capture.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/golden_test_util.h"
#include "engine/render/render_texture.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_renderer.h"
#include "framework/resources/resources_test_util.h"

namespace {

using engine::SceneObject;
using engine::render::Camera;
using engine::render::CameraClearFlags;
using engine::render::RenderTexture;
using engine::testing::UiHarness;

// Records the camera of every pass it is asked for; can fail a pass to show the clean-up.
class PassRecorder : public engine::render::DrawSource {
 public:
  // Registration lasts as long as the object, so passes are recorded from its construction on; a
  // test creates it after any set-up whose passes should not count.
  PassRecorder() { engine::render::RegisterDrawSource(this); }
  ~PassRecorder() override { engine::render::UnregisterDrawSource(this); }
  void AppendQuads(const engine::render::RenderPass& pass, engine::render::DrawList&) override {
    if (!pass.camera) return;
    passes.push_back(pass.camera->GetSceneObject()->Name());
    // Sharing ownership lets a test still question the target after the capture has let go of it.
    lastTarget = pass.camera->targetTexture();
    // The pass is recorded before the throw, so passes and lastTarget cover the failing camera
    // too. While throwIn is empty, no named camera matches it.
    if (throwIn == passes.back()) throw std::runtime_error("draw failed");
  }
  std::vector<std::string> passes;
  std::shared_ptr<RenderTexture> lastTarget;
  std::string throwIn;
};

engine::render::Image ToImage(const engine::Texture2D& texture) {
  engine::render::Image image(texture.width(), texture.height());
  image.Pixels() = texture.Pixels();
  return image;
}

class ScreenCaptureTest : public ::testing::Test {
 protected:
  ScreenCaptureTest() : ui(Small()) {}
  // The list is static and Init only appends, so entries of an earlier test would otherwise carry
  // over.
  void SetUp() override { ScreenCapture::s_camList.clear(); }
  void TearDown() override {
    ScreenCapture::s_camList.clear();
    // The read source outlives a test, and one test sets it to a local target of its own.
    RenderTexture::SetActive(nullptr);
  }
  static UiHarness::Options Small() {
    UiHarness::Options options;
    options.screenWidth = 64;
    options.screenHeight = 48;
    return options;
  }

  static constexpr int UI_LAYER = 5;

  // "Main Camera" paints a dark blue background with a red world sprite; "UICamera" clears
  // depth only and draws the harness canvas, holding a two-colour image, over it.
  void BuildScene() {
    main = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    main->backgroundColor = {0.1f, 0.1f, 0.3f, 1};
    // The capture follows the order of s_camList and does not consult this depth.
    main->depth = -1;
    main->orthographicSize = 24;  // one world unit a pixel on the 48-pixel-high screen
    // A world sprite centred at (-4, -4): pixels 8..48 across, 8..32 up.
    SceneObject* quad = SceneObject::Create("RedQuad");
    quad->GetTransform()->SetPosition({-4, -4, 0});
    auto* red = quad->AddComponent<engine::ui::SpriteRenderer>();
    red->color = {1, 0, 0, 1};
    // Width 40 around x = 32 - 4 = 28 spans 8 to 48; height 24 around y = 24 - 4 = 20 spans 8 to
    // 32.
    red->size = {40, 24};

    uiCamera = SceneObject::Create("UICamera")->AddComponent<Camera>();
    uiCamera->clearFlags = CameraClearFlags::Depth;
    // 1u << 5 = 32 selects layer 5 alone, the layer the canvas is moved to below.
    uiCamera->cullingMask = 1u << UI_LAYER;  // world sprites stay on the main camera
    ui.GetCanvas().GetSceneObject()->SetLayer(UI_LAYER);
    ui.GetCanvas().renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
    ui.GetCanvas().worldCamera = uiCamera;
    auto texture = std::make_shared<engine::Texture2D>(2, 1);
    texture->SetPixel(0, 0, {0, 1, 0, 1});
    // Half transparent, so what the main camera painted has to show through in the same target.
    texture->SetPixel(1, 0, {1, 1, 1, 0.5f});
    texture->Apply();
    ui.AddImage("Icon", {24, 16, 32, 16}).sprite = engine::ui::Sprite::FromTexture(texture);
  }

  UiHarness ui;
  restest::LogCapture logs;
  Camera* main = nullptr;
  Camera* uiCamera = nullptr;
};

TEST_F(ScreenCaptureTest, BothCamerasMatchTheGoldenAndGetTheirTargetsBack) {
  BuildScene();
  // The UI camera starts with a target and the main camera with none, so restoring is checked both
  // for a real target and for null.
  auto earlier = std::make_shared<RenderTexture>(4, 4);
  uiCamera->SetTargetTexture(earlier);
  RenderTexture other(2, 2);
  // A read source other than null shows that the capture returns to the earlier one and does not
  // merely clear it.
  RenderTexture::SetActive(&other);

  ScreenCapture::Init();
  std::shared_ptr<engine::Texture2D> shot = ScreenCapture::StartScreenCapture();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 64);
  EXPECT_EQ(shot->height(), 48);
  EXPECT_EQ(shot->format(), engine::TextureFormat::RGB24);
  EXPECT_FALSE(shot->mipChain());
  EXPECT_EQ(main->targetTexture(), nullptr);
  EXPECT_EQ(uiCamera->targetTexture(), earlier);
  EXPECT_EQ(RenderTexture::Active(), &other);
  EXPECT_TRUE(logs.Errors().empty());

  engine::render::testing::ExpectMatchesGolden(ToImage(*shot),
                                               std::filesystem::path(RESOURCES_GOLDEN_DIR) / "screen_capture.png");
}

TEST_F(ScreenCaptureTest, InitTwiceRendersEachCameraTwiceInListOrder) {
  BuildScene();
  PassRecorder recorder;
  ScreenCapture::Init();
  // Appends the same two cameras again, so the list holds four entries.
  ScreenCapture::Init();
  ASSERT_NE(ScreenCapture::StartScreenCapture(), nullptr);
  EXPECT_EQ(recorder.passes, (std::vector<std::string>{"Main Camera", "UICamera", "Main Camera", "UICamera"}));
  // Each camera is borrowed twice, and the second saved target is the capture's own. Only undoing
  // the newest first ends at null.
  EXPECT_EQ(main->targetTexture(), nullptr);
  EXPECT_EQ(uiCamera->targetTexture(), nullptr);
}

TEST_F(ScreenCaptureTest, MissingCamerasAreLoggedAndSkipped) {
  struct Case {
    const char* name;
    bool mainCamera;
    const char* uiObject;  // what stands under the name "UICamera"
    std::vector<std::string> errors;
    std::vector<std::string> passes;
  };
  const Case cases[] = {
      {"no UICamera", true, "none", {"Camera does not exist, name: UICamera"}, {"Main Camera"}},
      {"UICamera without a camera", true, "plain", {"Camera does not exist, name: UICamera"}, {"Main Camera"}},
      {"no cameras", false, "none",
       {"Camera does not exist, name: Main Camera", "Camera does not exist, name: UICamera"}, {}},
  };
  // The cases run in one scene, so the camera list, the log and the created objects are cleared
  // for each of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenCapture::s_camList.clear();
    logs.Clear();
    std::vector<SceneObject*> made;
    if (c.mainCamera) {
      made.push_back(SceneObject::Create("Main Camera"));
      // White differs from the opaque black of an untouched target, so the pixel check below tells
      // whether this camera rendered.
      made.back()->AddComponent<Camera>()->backgroundColor = {1, 1, 1, 1};
    }
    if (std::string(c.uiObject) == "plain") made.push_back(SceneObject::Create("UICamera"));
    PassRecorder recorder;
    ScreenCapture::Init();
    EXPECT_EQ(logs.Errors(), c.errors);
    std::shared_ptr<engine::Texture2D> shot = ScreenCapture::StartScreenCapture();
    // Missing cameras are no failure: even with an empty list the capture returns a picture.
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(recorder.passes, c.passes);
    const engine::Color expected = c.mainCamera ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 1};
    EXPECT_EQ(shot->GetPixel(5, 5), expected) << "no camera leaves the new target opaque black";
    // Destroyed at once, so that Init in the next case cannot find this case's objects by name.
    for (SceneObject* object : made) engine::DestroyImmediate(object);
  }
}

TEST_F(ScreenCaptureTest, CamerasGoneAfterASceneChangeAreSkipped) {
  BuildScene();
  ScreenCapture::Init();
  // The list keeps its two entries, but their refs compare equal to null once the cameras are
  // gone, which is what the capture tests before rendering.
  engine::LoadScene("Battle");
  ui.Step();
  PassRecorder recorder;
  std::shared_ptr<engine::Texture2D> shot = ScreenCapture::StartScreenCapture();
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(recorder.passes.empty());
  EXPECT_EQ(shot->GetPixel(0, 0), (engine::Color{0, 0, 0, 1}));
}

TEST_F(ScreenCaptureTest, AFailedRenderStillRestoresAndReleases) {
  BuildScene();
  PassRecorder recorder;
  // UICamera is second in the list, so when its pass throws, the main camera has already rendered
  // and both cameras hold the borrowed target.
  recorder.throwIn = "UICamera";
  ScreenCapture::Init();
  EXPECT_THROW(ScreenCapture::StartScreenCapture(), std::runtime_error);
  EXPECT_EQ(main->targetTexture(), nullptr);
  EXPECT_EQ(uiCamera->targetTexture(), nullptr);
  EXPECT_EQ(RenderTexture::Active(), nullptr);
  // The recorder's shared pointer keeps the target object alive after the exception, so its
  // released state can be checked.
  ASSERT_NE(recorder.lastTarget, nullptr);
  EXPECT_FALSE(recorder.lastTarget->IsCreated()) << "the off-screen target is released";
}

}  // namespace
