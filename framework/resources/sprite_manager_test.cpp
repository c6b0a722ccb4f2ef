/*
 * Runs SpriteManager against real bundles written to a test folder, from the name table down to
 * copied pixels. The fixture builds an atlas with a PNG, a catalogue and a sprite table, and swaps
 * its config bundle into the BundleMgr singleton before the Init calls. Each test then uses its
 * own SpriteManager, so no cached sprite carries over, and checks results together with the
 * captured log. TearDown puts the previous config bundle back.
 */
#include "framework/resources/sprite_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/image.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// Pixel (x, y) of the 4 x 4 atlas: every one distinct, so a copy from the wrong place shows.
engine::render::Color32 AtlasPixel(int x, int y) {
  // Blue alone tells the 16 pixels apart, running from 0 to 150 in steps of 10, and no channel
  // overflows a byte. Pixel (1, 2) is (60, 120, 90, 255).
  return {static_cast<uint8_t>(60 * x), static_cast<uint8_t>(60 * y), static_cast<uint8_t>(10 * (x + 4 * y)), 255};
}

std::string AtlasPng() {
  engine::render::Image image(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const engine::render::Color32 c = AtlasPixel(x, y);
      uint8_t* p = image.View().Row(y) + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  // PNG is lossless, so the tests can compare pixels exactly after loading.
  const std::vector<uint8_t> png = image.EncodePng();
  // Built from the iterators because the PNG contains zero bytes, at which a C-string constructor
  // would stop.
  return std::string(png.begin(), png.end());
}

// Each rect aims at one outcome of the raw image copy: "whole" fits exactly, "inner" needs
// truncating, "thin" truncates to width 0, "outside" would reach column 5 of 4, and "negative"
// starts left of the texture.
const char* const ATLAS = R"({"texture": "Assets/AssetsPackage/SprCase/atlas.png", "sprites": [
  {"name": "whole", "rect": [0, 0, 4, 4]},
  {"name": "inner", "rect": [1.9, 1.2, 2.7, 2.5]},
  {"name": "thin", "rect": [0, 0, 0.5, 2]},
  {"name": "outside", "rect": [3, 3, 2, 2]},
  {"name": "negative", "rect": [-1, 0, 2, 2]}]})";

// Atlas 3001 over a real 4 x 4 PNG, atlas 3002 whose texture is missing, and a table row for
// an id the catalogue lacks.
class SpriteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    // BundleMgr is shared by the whole process, so its bundle is kept here for TearDown to
    // restore.
    m_saved = BundleMgr::instance().m_normalCfgBundle;
    // "notex.spriteatlas" names a gone.png that this bundle does not contain, so its atlas loads
    // and its texture does not.
    restest::WriteBundle(m_folders.Packaged() / "sprcase.bundle",
                         {{"SprCase/atlas.spriteatlas", ATLAS},
                          {"SprCase/atlas.png", AtlasPng()},
                          {"SprCase/notex.spriteatlas", R"({"texture": "Assets/AssetsPackage/SprCase/gone.png", "sprites": [
                            {"name": "notex", "rect": [0, 0, 1, 1]}]})"}});
    // "ghost" is listed under atlas 3001, which has no such sprite, and "lost" points at id 3999,
    // which is not in the catalogue. They fail at different steps of GetSprite.
    restest::WriteBundle(m_folders.Root() / "cfg" / "normalcfg.bundle",
                         {{"Config/resources", R"(<root>
                             <item id="3001" editorPath="SprCase/atlas.spriteatlas"/>
                             <item id="3002" editorPath="SprCase/notex.spriteatlas"/>
                           </root>)"},
                          {"Config/sprite2atlas.bytes", R"(<sprite2atlas>
                             <item name="whole" resId="3001"/> <item name="inner" resId="3001"/>
                             <item name="thin" resId="3001"/> <item name="outside" resId="3001"/>
                             <item name="negative" resId="3001"/> <item name="ghost" resId="3001"/>
                             <item name="notex" resId="3002"/> <item name="lost" resId="3999"/>
                           </sprite2atlas>)"}});
    // Has to be in place before the two Init calls, which are meant to find the catalogue and the
    // table in it.
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(m_folders.Root() / "cfg" / "normalcfg.bundle");
    ResourceManager::instance().Init();
    sprites.Init();
    // Drops whatever the setup logged, so the tests count only their own messages.
    log.Clear();
  }
  void TearDown() override {
    // Without this, later tests in the same process would go on reading this fixture's
    // configuration.
    BundleMgr::instance().m_normalCfgBundle = m_saved;
    engine::Engine::Reset();
  }

  template <class T>
  static T* Make(const char* name) {
    return engine::SceneObject::Create(name)->AddComponent<T>();
  }

  restest::DataFolders m_folders{"sprite_manager"};
  std::shared_ptr<engine::AssetBundle> m_saved;
  LogCapture log;
  // Declared last and so destroyed first, which releases its atlases and textures before the
  // folders object goes.
  SpriteManager sprites;
};

TEST_F(SpriteManagerTest, OneSharedSpritePerAtlasAndName) {
  auto whole = sprites.GetSprite("whole");
  ASSERT_NE(whole, nullptr);
  // Compares pointers: the second call must return the same object, not an equal copy.
  EXPECT_EQ(sprites.GetSprite("whole"), whole);
  EXPECT_EQ(whole->info.width, 4);
  ASSERT_NE(whole->texture, nullptr);
  EXPECT_EQ(whole->texture->width(), 4);
  auto inner = sprites.GetSprite("inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->texture, whole->texture) << "sprites of one atlas share its texture";
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SpriteManagerTest, FailuresLogTheirTextAndGiveNull) {
  struct Case {
    const char* name;
    std::string lastError;  // "" for none
  };
  const Case cases[] = {
      {"unlisted", "SpriteManager GetSprite Error, null == cfgItem, name: unlisted"},
      {"lost", "SpriteManager GetSprite Error, null == atlas, name: lost"},
      {"notex", "SpriteManager GetSprite Error, null == texture, name: notex"},
      {"ghost", ""},  // listed, but the atlas has no such sprite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_EQ(sprites.GetSprite(c.name), nullptr);
    const std::vector<std::string> errors = log.Errors();
    if (c.lastError.empty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_FALSE(errors.empty());
      // Only the last error is compared, since the layers below may log lines of their own before
      // GetSprite does.
      EXPECT_EQ(errors.back(), c.lastError);
    }
  }
  log.Clear();
  // With no table loaded, GetCfg returns null for any name, so the message is the one for an
  // unlisted sprite.
  SpriteManager fresh;  // before Init: an empty table
  EXPECT_EQ(fresh.GetSprite("whole"), nullptr);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"SpriteManager GetSprite Error, null == cfgItem, name: whole"});
}

TEST_F(SpriteManagerTest, ImageAndButtonForms) {
  auto* image = Make<engine::ui::Image>("Icon");
  sprites.SetSprite(*image, "inner");
  EXPECT_EQ(image->sprite, sprites.GetSprite("inner"));
  sprites.SetSprite(*image, "unlisted");
  EXPECT_EQ(image->sprite, nullptr) << "a missing name clears the image";
  EXPECT_EQ(log.Count("SpriteManager GetSprite Error, null == cfgItem, name: unlisted"), 1);

  auto* button = Make<engine::ui::Button>("Ok");
  auto* face = button->GetSceneObject()->AddComponent<engine::ui::Image>();
  // Adding an Image to the button's object is not enough; SetSprite looks only at targetGraphic.
  button->targetGraphic = face;
  sprites.SetSprite(*button, "whole");
  EXPECT_EQ(face->sprite, sprites.GetSprite("whole"));

  auto* bare = Make<engine::ui::Button>("Bare");
  log.Clear();
  // The error comes from the Button form itself, which returns before calling GetSprite, so
  // exactly one line is expected.
  sprites.SetSprite(*bare, "whole");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"SpriteManager SetSprite Error, null == button.image, name: whole"});
}

TEST_F(SpriteManagerTest, RawImageCopiesTheTruncatedRectRowByRow) {
  auto* raw = Make<engine::ui::RawImage>("Raw");
  sprites.SetSprite(*raw, "inner");  // (1.9, 1.2, 2.7, 2.5) -> (1, 1, 2, 2)
  ASSERT_NE(raw->texture, nullptr);
  ASSERT_EQ(raw->texture->width(), 2);
  ASSERT_EQ(raw->texture->height(), 2);
  std::vector<uint8_t> expected;
  // The atlas pixels the truncated rect covers, row by row: 2 x 2 pixels, 16 bytes, starting with
  // (60, 60, 50, 255) from pixel (1, 1).
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) {
      const engine::render::Color32 c = AtlasPixel(x, y);
      expected.insert(expected.end(), {c.r, c.g, c.b, c.a});
    }
  EXPECT_EQ(raw->texture->Pixels(), expected);
  // Holding the first texture keeps it alive, so the second cannot reuse its address and make the
  // comparison below fail by chance.
  auto first = raw->texture;
  sprites.SetSprite(*raw, "whole");
  EXPECT_NE(raw->texture, first) << "each call makes a new texture";
  // "whole" covers the entire atlas, so its copy must equal the atlas texture byte for byte.
  EXPECT_EQ(raw->texture->Pixels(), sprites.GetSprite("whole")->texture->Pixels());

  const std::shared_ptr<const engine::Texture2D> kept = raw->texture;
  // The first three are refused by the rect check and "unlisted" already by GetSprite; each path
  // logs exactly one error.
  for (const char* name : {"thin", "outside", "negative", "unlisted"}) {
    SCOPED_TRACE(name);
    log.Clear();
    sprites.SetSprite(*raw, name);
    EXPECT_EQ(raw->texture, kept) << "refused: the raw image keeps its texture";
    ASSERT_EQ(log.Errors().size(), 1u);
  }
  // The log is cleared at the start of each pass, so it still holds the error of the last name.
  EXPECT_EQ(log.Errors()[0], "SpriteManager GetSprite Error, null == cfgItem, name: unlisted");
  log.Clear();
  sprites.SetSprite(*raw, "outside");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"SpriteManager SetSprite Error, rect (3, 3, 2, 2) outside 4x4, name: outside"});
}

}  // namespace
