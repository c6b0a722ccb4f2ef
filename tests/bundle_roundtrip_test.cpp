// A folder of every asset kind packed by the bundle tool, then loaded through the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/asset_test_util.h"
#include "engine/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders, so a nested path such as Sound/click.wav needs no setup. The
// stream is a temporary that closes at the end of the statement, so the bytes are on file before
// the bundle tool runs.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

TEST(BundleRoundTrip, EveryAssetKindPackedByTheToolLoads) {
  Log::SetTerminalOutput(false);
  fs::path dir = testing::FreshTempDir("bundle_roundtrip");
  fs::path src = dir / "GUI";
  using testing::Bytes;
  // The contents are kept minimal, with an atlas without sprites and an animation without curves,
  // because the test checks only that an asset loads and has the right kind.
  Write(src / "LoadPanel.prefab", Bytes(R"({"template": 1, "root": {"name": "LoadPanel"}})"));
  Write(src / "Sound/click.wav", testing::MakeWav(1, 8000, 16, {100, -100}));
  Write(src / "ui.spriteatlas", Bytes(R"({"texture": "Assets/AssetsPackage/GUI/ui.png", "sprites": []})"));
  Write(src / "ui.png", testing::MakePng(4, 4));
  Write(src / "glow.mat", Bytes(R"({"shader": "UI/Default"})"));
  Write(src / "pop.anim", Bytes(R"({"duration": 0.5, "curves": []})"));
  Write(src / "icons.asset", Bytes(R"({"icons": []})"));
  Write(src / "Font/main.ttf", {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0});
  // The only source file without an extension; it is expected to come back as a TextAsset.
  Write(src / "i18nAppStrings", Bytes("<root><item key=\"k\" value=\"Xin chào\"/></root>"));

  std::string command = std::string(BUNDLE_PROGRAM) + " pack " + src.string() + " -o " + (dir / "gui.bundle").string();
  // Stops here when the tool reports failure, since the checks below need its output file.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  auto bundle = AssetBundle::LoadFromFile(dir / "gui.bundle");
  ASSERT_NE(bundle, nullptr);
  // The names cover three ways of asking: a full path, in which Assets/AssetsPackage stands in
  // place of the GUI source folder, a file name with its extension, and a bare stem. The stem
  // click finds a file packed from the Sound subfolder.
  struct Case {
    const char* name;
    AssetKind kind;
  } cases[] = {
      {"Assets/AssetsPackage/LoadPanel.prefab", AssetKind::Template}, {"click", AssetKind::AudioClip},
      {"ui.spriteatlas", AssetKind::SpriteAtlas},                     {"ui.png", AssetKind::Texture2D},
      {"glow", AssetKind::Material},                                  {"pop", AssetKind::AnimationClip},
      {"icons", AssetKind::DataObject},                               {"main", AssetKind::Font},
      {"i18nAppStrings", AssetKind::TextAsset},
  };
  for (const auto& c : cases) {
    auto asset = bundle->LoadAsset(c.name);
    // Ends the test on a null asset, because the next line dereferences it.
    ASSERT_NE(asset, nullptr) << c.name;
    EXPECT_EQ(asset->Kind(), c.kind) << c.name;
  }
  fs::remove_all(dir);
  Log::SetTerminalOutput(true);
}

}  // namespace
}  // namespace engine
