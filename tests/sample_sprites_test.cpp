// The sample sprite table against the sample atlases, as the packed bundles hold them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/game_icon_so.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resources_test_util.h"
#include "framework/resources/sprite_manager.h"

namespace {

TEST(SampleSpritesTest, EveryTableRowFindsItsSpriteInItsAtlas) {
  engine::Engine::Reset();
  restest::DataFolders folders("sample_sprites");
  std::filesystem::create_directories(folders.Packaged());
  std::filesystem::copy_file(SAMPLE_GUI_BUNDLE, folders.Packaged() / "gui.bundle");
  auto saved = BundleMgr::instance().m_normalCfgBundle;
  BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(SAMPLE_CONFIG_BUNDLE);
  ResourceManager::instance().Init();
  SpriteManager& sprites = SpriteManager::instance();
  // Capturing starts before the sprite manager's Init, so errors from loading its table fail the
  // test as well.
  restest::LogCapture log;
  sprites.Init();

  ASSERT_NE(sprites.m_cfg.m_cfg, nullptr);
  size_t rows = 0;
  for (const auto& entry : sprites.m_cfg.m_cfg->GetAllItems()) {
    ++rows;
    SCOPED_TRACE(entry.item->name);
    auto sprite = sprites.GetSprite(entry.item->name);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture, nullptr);
    // The sprite's far edge must lie within its texture: one at x 96 with width 32, for example,
    // needs a texture at least 128 wide.
    EXPECT_LE(sprite->info.x + sprite->info.width, static_cast<float>(sprite->texture->width()));
    EXPECT_LE(sprite->info.y + sprite->info.height, static_cast<float>(sprite->texture->height()));
  }
  // Without this count an empty table would pass, because the loop would check nothing.
  EXPECT_EQ(rows, 5u);
  EXPECT_TRUE(log.Errors().empty());

  // The sample icon table, with its sprites from the same table.
  SO::GameIconSO::RegisterAssetType();
  // The asset type is registered before the load. The cast gives null for an asset of another
  // type, so the next check covers a wrong type as well as a failed load.
  auto icons = std::dynamic_pointer_cast<SO::GameIconSO>(BundleMgr::instance().LoadAsset("GUI/Icons/GameIcons.asset"));
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->Find("gold"), sprites.GetSprite("icon_gold"));
  // Two null results would also compare equal above, so this check shows that a sprite was really
  // found.
  EXPECT_NE(icons->Find("gold"), nullptr);
  // An unknown name still gives a sprite, the gem, and logs one message. That message is not an
  // error, as the empty error list below confirms.
  EXPECT_EQ(icons->Find("c"), sprites.GetSprite("icon_gem"));
  EXPECT_EQ(log.Count("Icon Missing: c"), 1);
  EXPECT_TRUE(log.Errors().empty());
  BundleMgr::instance().m_normalCfgBundle = saved;
  engine::Engine::Reset();
}

}  // namespace
