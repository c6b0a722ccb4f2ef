/*
 * Checks cameras, the frame order, ReadPixels, coordinate mapping and reflection by rendering into
 * tiny targets and comparing single pixels. RectSource stands in for real content: it registers
 * itself, paints a 2 x 2 rect and logs the passes it is asked about, so a test can compare both
 * the order of passes and the resulting colours. Engine, screen size and active texture are
 * global, so the fixture resets them around the tests.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/rasterizer.h"

namespace engine::render {
namespace {

// Paints one rect in the passes it is asked for and records them.
class RectSource : public DrawSource {
 public:
  // Registration lasts as long as the object, so a source declared in a test is gone from the list
  // before TearDown.
  RectSource(int order, Color32 color, float x0) : m_order(order), m_color(color), m_x0(x0) { RegisterDrawSource(this); }
  ~RectSource() override { UnregisterDrawSource(this); }
  int SortOrder() const override { return m_order; }
  void AppendQuads(const RenderPass& pass, DrawList& list) override {
    // Logged before the overlay check, so `passes` also holds passes in which nothing was painted.
    passes.push_back(pass.camera ? pass.camera->GetSceneObject()->Name() : "overlay");
    if (onlyOverlay && pass.camera) return;
    list.AddRect(m_x0, 0, m_x0 + 2, 2, m_color);
  }
  std::vector<std::string> passes;
  bool onlyOverlay = false;

 private:
  int m_order;
  Color32 m_color;
  float m_x0;
};

class CameraTest : public ::testing::Test {
 protected:
  // An 8 x 4 screen keeps the expected pixel positions easy to work out by hand.
  void SetUp() override {
    Engine::Reset();
    Screen::SetResolution(8, 4);
  }
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    Engine::Reset();
    Screen::SetResolution(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
  }
  static Camera* MakeCamera(const char* name, float depth) {
    auto* camera = SceneObject::Create(name)->AddComponent<Camera>();
    camera->depth = depth;
    return camera;
  }
};

TEST_F(CameraTest, RenderClearsAsItsFlagsSayThenPaintsSourcesInSortOrder) {
  // `late` registers first but has the higher order, so sort order and not registration must
  // decide. `early` covers columns 0 and 1 and `late` covers 1 and 2: column 1 shows which paints
  // last, and column 3 stays free for the clear colour.
  RectSource late(5, {0, 0, 255, 255}, 1), early(-1, {255, 0, 0, 255}, 0);
  Camera* camera = MakeCamera("Main Camera", 0);
  auto target = std::make_shared<RenderTexture>(4, 2);
  camera->SetTargetTexture(target);
  camera->backgroundColor = {0, 1, 0, 1};
  camera->Render();
  // A reference to the target's own texture, so the later renders are visible through it as well.
  const Texture2D& pixels = *target->ColorTexture();
  EXPECT_EQ(pixels.GetPixel(0, 0), (Color{1, 0, 0, 1}));  // early only
  EXPECT_EQ(pixels.GetPixel(1, 0), (Color{0, 0, 1, 1}));  // late over early
  EXPECT_EQ(pixels.GetPixel(3, 1), (Color{0, 1, 0, 1}));  // the clear
  EXPECT_EQ(early.passes, (std::vector<std::string>{"Main Camera"}));

  // White differs from the green already there, so a clear that should not happen would show.
  camera->backgroundColor = {1, 1, 1, 1};
  for (CameraClearFlags flags : {CameraClearFlags::Depth, CameraClearFlags::Nothing}) {
    camera->clearFlags = flags;
    camera->Render();
    EXPECT_EQ(pixels.GetPixel(3, 1), (Color{0, 1, 0, 1}));  // kept
  }
}

TEST_F(CameraTest, FrameRendersCamerasByDepthThenTheOverlay) {
  RectSource source(0, {255, 255, 0, 255}, 6);
  // Created first but with the higher depth, so creation order would give the wrong sequence. Its
  // Depth flag keeps the main camera's blue from being cleared away.
  Camera* ui = MakeCamera("UICamera", 1);
  ui->clearFlags = CameraClearFlags::Depth;
  Camera* main = MakeCamera("Main Camera", -1);
  main->backgroundColor = {0, 0, 1, 1};
  RenderFrame();
  EXPECT_EQ(source.passes, (std::vector<std::string>{"Main Camera", "UICamera", "overlay"}));
  const Image screen = ScreenImage();
  EXPECT_EQ(screen.At(0, 0), (Color32{0, 0, 255, 255}));  // the main camera's clear colour
  // Image rows count from the top while rects are placed from the bottom, so row 3 of 4 is the
  // rect's lowest row.
  EXPECT_EQ(screen.At(7, 3), (Color32{255, 255, 0, 255}));

  source.passes.clear();
  main->SetEnabled(false);
  RenderFrame();
  EXPECT_EQ(source.passes, (std::vector<std::string>{"UICamera", "overlay"}));

  source.passes.clear();
  DestroyImmediate(ui->GetSceneObject());  // a destroyed camera leaves the frame
  RenderFrame();
  EXPECT_EQ(source.passes, (std::vector<std::string>{"overlay"}));
  // The main camera is still disabled and the UI camera is destroyed, so neither is listed.
  EXPECT_TRUE(Camera::AllCameras().empty());
}

TEST_F(CameraTest, ReadPixelsCopiesFromTheActiveTargetOrTheScreen) {
  RectSource source(0, {255, 0, 0, 255}, 0);
  source.onlyOverlay = true;
  RenderFrame();
  auto target = std::make_shared<RenderTexture>(8, 4);
  Clear(target->View(), {0, 200, 0, 255});

  Texture2D copy(8, 4, TextureFormat::RGB24);
  ASSERT_TRUE(ReadPixels(copy, {0, 0, 8, 4}, 0, 0));  // the screen: the overlay's rect, bottom left
  EXPECT_EQ(copy.GetPixel(0, 3), (Color{1, 0, 0, 1}));
  EXPECT_EQ(copy.GetPixel(0, 0), (Color{0, 0, 0, 1}));

  RenderTexture::SetActive(target.get());
  // The 2 x 2 block goes to columns 5 and 6, rows 1 and 2. (6, 2) is inside it, while (4, 2) keeps
  // the black of the earlier screen copy.
  ASSERT_TRUE(ReadPixels(copy, {2, 1, 2, 2}, 5, 1));
  EXPECT_EQ(copy.GetPixel(6, 2).g, 200 / 255.0f);
  EXPECT_EQ(copy.GetPixel(4, 2), (Color{0, 0, 0, 1}));  // outside the block: untouched
  // Starting at 6 with width 4 reaches column 10 of an 8-wide target, so the read is refused and
  // the error names the rectangle.
  const Status outside = ReadPixels(copy, {6, 0, 4, 4}, 0, 0);
  EXPECT_FALSE(outside);
  EXPECT_NE(outside.Error().find("(6, 0, 4, 4)"), std::string::npos);
  // The released texture is still the active one, and reading must fail instead of falling back to
  // the screen.
  target->Release();
  EXPECT_FALSE(ReadPixels(copy, {0, 0, 1, 1}, 0, 0));
  target.reset();  // a freed active target reads as none: the screen again
  EXPECT_EQ(RenderTexture::Active(), nullptr);
  EXPECT_TRUE(ReadPixels(copy, {0, 0, 8, 4}, 0, 0));
}

TEST_F(CameraTest, OrthographicScreenAndWorldPointsRoundTrip) {
  Camera* camera = MakeCamera("Main Camera", 0);
  camera->orthographicSize = 2;  // 4 world units over the screen's 4 pixels
  camera->GetTransform()->SetPosition({10, 5, -10});
  // One pixel per unit here, with the view's centre at (4, 2). z becomes the distance from the
  // eye: 0 - (-10) = 10.
  EXPECT_EQ(camera->WorldToScreenPoint({10, 5, 0}), (Vector3{4, 2, 10}));
  // One unit right and one down from the eye: (1 + 4, -1 + 2) = (5, 1).
  EXPECT_EQ(camera->WorldToScreenPoint({11, 4, 0}), (Vector3{5, 1, 10}));
  EXPECT_EQ(camera->ScreenToWorldPoint({5, 1, 10}), (Vector3{11, 4, 0}));
}

TEST_F(CameraTest, FieldsAreReflectedForTemplates) {
  // Registration has to come first, because FindType looks the camera up by its registered name.
  RegisterRenderTypes();
  const TypeInfo* type = FindType("engine.Camera");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->CanCreate());
  Camera* camera = MakeCamera("Main Camera", 0);
  // The instance refers to the camera itself, so values set by name are read back from its plain
  // fields below.
  auto instance = InstanceOf(*camera);
  ASSERT_TRUE(instance.Ok());
  ASSERT_TRUE(SetMember(*instance, "orthographicSize", 3.5f).Ok());
  ASSERT_TRUE(SetMember(*instance, "depth", -2.0f).Ok());
  EXPECT_EQ(camera->orthographicSize, 3.5f);
  EXPECT_EQ(camera->depth, -2.0f);
  EXPECT_NE(type->FindMember("clearFlags"), nullptr);
  EXPECT_NE(type->FindMember("cullingMask"), nullptr);
}

}  // namespace
}  // namespace engine::render
