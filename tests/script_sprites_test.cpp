// Every sprite, icon, effect and capture operation called from the sample script, on the real
// runtime with the sample config, GUI and effect bundles.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/data_paths.h"
#include "engine/render/camera.h"
#include "engine/runtime/frame_services.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/image.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/particle_manager.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_types.h"
#include "framework/resources/screen_capture.h"
#include "framework/resources/sprite_manager.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_sprite.h"
#include "tests/script_host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Calls the sample script's SpriteProbe methods and compares the text they return, the log and the
// native objects with fixed expectations. SetUp builds a private folder holding three bundles,
// points the data paths at it, brings up the services and managers, and loads the script last. A
// probe call takes nothing but a method name, so a test creates the scene objects it needs before
// calling. The managers, the capture list and the engine are shared by the whole process, so
// TearDown clears what one test would otherwise leave for the next.
class ScriptSpritesTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // The process id keeps test processes that run at the same time from deleting each other's
    // folder.
    m_root = fs::temp_directory_path() / ("script_sprites_" + std::to_string(::getpid()));
    // A leftover folder with the same id would make copy_file throw, because it refuses to
    // overwrite by default.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "packaged" / "res");
    for (const char* bundle : {SAMPLE_CONFIG_BUNDLE, SAMPLE_GUI_BUNDLE, SAMPLE_EFFECT_BUNDLE})
      fs::copy_file(bundle, m_root / "packaged" / "res" / fs::path(bundle).filename());
    // Only the packaged root exists on disk at this point; the data and builtin roots are just
    // names under m_root.
    engine::DataPaths::SetCurrent({m_root / "data", m_root / "packaged", m_root / "builtin"});
    engine::InstallFrameServices();
    RegisterResourceTypes();
    BundleMgr::instance().PreloadAssetBundles();
    ResourceManager::instance().Init();
    ScreenCapture::s_camList.clear();
    LoadSample();
  }
  void TearDown() override {
    // The effect cache is emptied while the engine is still up, before Reset.
    ParticleManager::instance().ClearCache();
    ScreenCapture::s_camList.clear();
    engine::Engine::Reset();
    fs::remove_all(m_root);
    ScriptHostTest::TearDown();
  }

  // A script error becomes a test failure that names the method, and the empty result then fails
  // the caller's comparison too. Only for methods that return a string: std::get throws on another
  // type, so MakeAndDestroy, which returns an id, goes through CallScript directly.
  std::string Call(const char* method) {
    auto result = CallScript("HotFix_Project.SpriteProbe", method);
    if (!result.Ok()) {
      ADD_FAILURE() << method << ": " << result.Error()->Text();
      return "";
    }
    return std::get<std::string>(result.GetValue());
  }

  // A UI object of its own (the harness would reset the engine under the script host).
  template <class T>
  static T& Add(const std::string& name) {
    engine::SceneObject* object = engine::SceneObject::Create(name);
    object->AddComponent<engine::ui::RectTransform>();
    return *object->AddComponent<T>();
  }

  fs::path m_root;
};

TEST_F(ScriptSpritesTest, SpritesReachImagesButtonsAndRawImages) {
  engine::ui::Image& icon = Add<engine::ui::Image>("Icon");
  engine::ui::Image& startImage = Add<engine::ui::Image>("Start");
  engine::ui::Button& start = *startImage.GetSceneObject()->AddComponent<engine::ui::Button>();
  // The sprite check below reads the button's picture through targetGraphic, so it has to point at
  // an image.
  start.targetGraphic = &startImage;
  engine::ui::RawImage& photo = Add<engine::ui::RawImage>("Photo");

  EXPECT_EQ(Call("Sprites"),
            "icon_gold 3002 none | icon_gold 0,0,16,16 32x16 True | icon_gem btn_start 16x16 RGBA32 cleared icon_gold refused True");
  EXPECT_EQ(Count("SpriteManager GetSprite Error, null == cfgItem, name: nope"), 1);
  EXPECT_EQ(icon.sprite, SpriteManager::instance().GetSprite("icon_gold"));
  EXPECT_EQ(dynamic_cast<engine::ui::Image&>(*start.targetGraphic).sprite, SpriteManager::instance().GetSprite("btn_start"));
  ASSERT_NE(photo.texture, nullptr);
  EXPECT_EQ(photo.texture->width(), 16);
}

TEST_F(ScriptSpritesTest, RunTimeTexturesAreReadWrittenAndFreedWhenDestroyed) {
  engine::ui::RawImage& photo = Add<engine::ui::RawImage>("Photo");
  EXPECT_EQ(Call("Textures"),
            "True False RGBA(1.000, 0.000, 0.000, 1.000) RGBA(0.000, 0.000, 0.000, 0.000) "
            "GetPixels: block (1, 1, 2, 2) is not inside the 2x2 texture True 2x2 False");
  ASSERT_NE(photo.texture, nullptr);
  EXPECT_EQ(photo.texture->GetPixel(1, 0).r, 1.0f);

  auto made = CallScript("HotFix_Project.SpriteProbe", "MakeAndDestroy");
  ASSERT_TRUE(made.Ok()) << made.Error()->Text();
  const int id = std::get<int32_t>(made.GetValue());
  // The script has already destroyed this texture, yet the id still resolves, since the destroy
  // takes effect at the next frame. The raw pointer must not be used after Frame().
  auto* texture = ScriptObjects::Get<engine::Texture2D>(id);
  EXPECT_EQ(texture->format(), engine::TextureFormat::RGB24);
  EXPECT_TRUE(texture->mipChain());
  Frame();
  EXPECT_THROW(ScriptObjects::Get<engine::Texture2D>(id), engine::script::DeadObjectError);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the message open.
  EXPECT_EQ(Call("UseDestroyed").rfind("disposed: ", 0), 0u);
}

TEST_F(ScriptSpritesTest, DestroyedTexturesAreLetGo) {
  // The script's own texture is the only owner: after its destroy takes effect nothing holds it.
  auto made = CallScript("HotFix_Project.SpriteProbe", "MakeAndDestroy");
  ASSERT_TRUE(made.Ok()) << made.Error()->Text();
  // A weak pointer, because a shared one held here would keep the texture alive and the last check
  // would fail.
  std::weak_ptr<engine::Texture2D> texture = TextureFromScript(std::get<int32_t>(made.GetValue()));
  EXPECT_FALSE(texture.expired());
  Frame();
  EXPECT_TRUE(texture.expired());
}

TEST_F(ScriptSpritesTest, SpritesCrossAsOneProxyEachAndReadAsGoneOnceDropped) {
  // Enough sprites that the wrappers of dropped ones are purged while live ones stay.
  auto texture = std::make_shared<engine::Texture2D>(2, 2);
  std::vector<std::shared_ptr<const engine::ui::Sprite>> sprites;
  std::vector<int32_t> ids;
  for (int i = 0; i < 600; ++i) {
    sprites.push_back(engine::ui::Sprite::FromTexture(texture));
    int32_t kind = 0;
    ids.push_back(HandSpriteToScript(sprites.back(), &kind));
    EXPECT_EQ(kind, 41);
    // Assigning null rather than erasing keeps sprites[i] and ids[i] in step. The 300 odd entries
    // lose their owner here and the 300 even ones stay alive through the vector.
    if (i % 2) sprites.back() = nullptr;  // the script's id outlives the sprite
  }
  for (int i = 0; i < 600; ++i) {
    SCOPED_TRACE(i);
    if (i % 2) {
      EXPECT_THROW(SpriteFromScript(ids[i]), engine::script::DeadObjectError);
    } else {
      EXPECT_EQ(SpriteFromScript(ids[i]), sprites[i]);
      int32_t kind = 0;
      EXPECT_EQ(HandSpriteToScript(sprites[i], &kind), ids[i]) << "the same proxy again";
    }
  }
}

TEST_F(ScriptSpritesTest, IconTablesLoadAsTheirOwnAssetKind) {
  // SetUp does not initialise the sprite manager, so this test does it before the probe asks for
  // icons.
  SpriteManager::instance().Init();
  EXPECT_EQ(Call("Icons"), "gold=icon_gold gem=icon_gem icon_gem icon_gold icon_gem");
  const Line* missing = Find("Icon Missing: c");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->type, engine::LogType::Log);
}

TEST_F(ScriptSpritesTest, EffectsPoolTimersAndAnimationEventsFromTheScript) {
  // The sparkle's trigger carries its EffPlayer's handler beside the script's.
  EXPECT_EQ(Call("Effects"),
            "boom(Clone) ParticleRoot 4001 3 0 False | 4001 True True True | 2 hit True 1 False 0 True | True");
  // The returned text would not show an exception that was caught and logged on the way, so the
  // log is checked as well.
  EXPECT_EQ(Count("Exception"), 0);
}

TEST_F(ScriptSpritesTest, CaptureHandsTheScriptItsOwnPicture) {
  auto* main = engine::SceneObject::Create("Main Camera")->AddComponent<engine::render::Camera>();
  // The scene has nothing to draw, so the red clear colour is what the script reads back as
  // RGBA(1.000, 0.000, 0.000, 1.000).
  main->backgroundColor = {1, 0, 0, 1};
  EXPECT_EQ(Call("Capture"), "Main Camera,UICamera 1 1280x720 RGB24 False RGBA(1.000, 0.000, 0.000, 1.000)");
  // The script names two cameras but only Main Camera was created: the other is logged once and
  // the capture still yields a picture.
  EXPECT_EQ(Count("Camera does not exist, name: UICamera"), 1);
  // A target left behind would keep the camera drawing into the captured texture.
  EXPECT_EQ(main->targetTexture(), nullptr);
}

}  // namespace
