/*
 * Packs five entries into a zip bundle in a fresh temporary folder before each test, then loads it
 * back through AssetBundle and the asset decoders. A log subscription collects error texts in
 * m_errors, so a test can check both that a failed load returns null and how many reasons were
 * logged for it. The last test uses the same folder and error list to exercise Resources instead.
 */
#include "engine/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset_test_util.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/zip_writer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

class AssetBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetTerminalOutput(false);
    m_dir = testing::FreshTempDir("bundle_test");
    // Only errors are kept, so other log output cannot disturb the counts. The handler captures
    // this, which ties the subscription to the fixture's lifetime.
    m_logId = Log::SubscribeAnyThread([this](const std::string& text, const std::string&, LogType type) {
      if (type == LogType::Error) m_errors.push_back(text);
    });
    auto writer = ZipWriter::Create(m_dir / "gui.bundle");
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
    // half-built bundle.
    ASSERT_TRUE(writer) << writer.Error();
    const std::string prefix = "Assets/AssetsPackage/GUI/";
    ASSERT_TRUE(writer->AddBytes(prefix + "LoadPanel.prefab", Bytes(R"({"template": 1, "root": {"name": "LoadPanel", "children": [{"name": "Tips"}]}})")));
    ASSERT_TRUE(writer->AddBytes(prefix + "bg.png", testing::MakePng(2, 2)));
    ASSERT_TRUE(writer->AddBytes(prefix + "Sound/click.wav", testing::MakeWav(1, 8000, 16, {1, 2})));
    ASSERT_TRUE(writer->AddBytes(prefix + "tips.json", Bytes(R"(["提示"])")));
    // The archive stores these bytes as they are. The entry therefore lists and resolves like the
    // others, and fails only when it is decoded.
    ASSERT_TRUE(writer->AddBytes(prefix + "broken.png", Bytes("nope")));
    ASSERT_TRUE(writer->Commit());
  }
  void TearDown() override {
    // Must come before the fixture is destroyed, because the handler writes to m_errors through
    // the captured pointer.
    Log::Unsubscribe(m_logId);
    fs::remove_all(m_dir);
    Log::SetTerminalOutput(true);
  }
  fs::path m_dir;
  std::vector<std::string> m_errors;
  Log::SubscriptionId m_logId = 0;
};

TEST_F(AssetBundleTest, LooksUpByFullPathFileNameAndShortNameAndCaches) {
  auto bundle = AssetBundle::LoadFromFile(m_dir / "gui.bundle");
  ASSERT_NE(bundle, nullptr);
  auto byPath = bundle->LoadAsset("Assets/AssetsPackage/GUI/LoadPanel.prefab");
  ASSERT_NE(byPath, nullptr);
  EXPECT_EQ(byPath->Kind(), AssetKind::Template);
  EXPECT_EQ(bundle->LoadAsset("LoadPanel.prefab"), byPath) << "the same loaded asset, not a copy";
  EXPECT_EQ(bundle->LoadAsset("LoadPanel"), byPath);
  Engine::Reset();
  auto panel = Instantiate(bundle->LoadAsset<TemplateAsset>("LoadPanel")->Template());
  ASSERT_TRUE(panel) << panel.Error();
  EXPECT_EQ((*panel)->Name(), "LoadPanel(Clone)");
  EXPECT_NE((*panel)->GetTransform()->Find("Tips"), nullptr);
  Engine::Reset();
  EXPECT_NE(bundle->LoadAsset<Texture2D>("bg"), nullptr);
  EXPECT_NE(bundle->LoadAsset<AudioClip>("click.wav"), nullptr);
  // The untyped load succeeds and the cast then gives null, so nothing is logged. The empty
  // m_errors check at the end of the test relies on this.
  EXPECT_EQ(bundle->LoadAsset<AudioClip>("bg.png"), nullptr) << "a typed load of another kind is null";
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("tips")->text(), R"(["提示"])");
  // The count includes broken.png, since listing names decodes nothing.
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 5u);
  EXPECT_TRUE(m_errors.empty());
}

TEST_F(AssetBundleTest, MissingAndUndecodableAssetsAreNullWithAReason) {
  auto bundle = AssetBundle::LoadFromFile(m_dir / "gui.bundle");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->LoadAsset("Nothing.prefab"), nullptr);
  EXPECT_EQ(bundle->LoadAsset("broken.png"), nullptr);
  // Each failed load logs one error, in call order, so index 0 belongs to the missing name and
  // index 1 to the undecodable entry.
  ASSERT_EQ(m_errors.size(), 2u);
  EXPECT_NE(m_errors[0].find("Nothing.prefab"), std::string::npos) << m_errors[0];
  EXPECT_NE(m_errors[1].find("broken.png"), std::string::npos) << m_errors[1];
}

TEST_F(AssetBundleTest, BadBundleFilesGiveNullAndAReason) {
  std::ifstream in(m_dir / "gui.bundle", std::ios::binary);
  // The valid archive is read back so that the first case can cut it in half. A zip keeps its
  // central directory at the end, so the first half has lost it.
  std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated.bundle", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
      {"text.bundle", Bytes("just some text")},
      {"empty.bundle", {}},
  };
  for (const auto& c : cases) {
    std::ofstream(m_dir / c.name, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<long>(c.bytes.size()));
    // Each case starts from an empty list, otherwise the count of one below would include errors
    // from the case before.
    m_errors.clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(m_dir / c.name), nullptr) << c.name;
    ASSERT_EQ(m_errors.size(), 1u) << c.name;
    EXPECT_NE(m_errors[0].find(c.name), std::string::npos) << m_errors[0];
  }
  EXPECT_EQ(AssetBundle::LoadFromFile(m_dir / "missing.bundle"), nullptr);
}

TEST_F(AssetBundleTest, BuiltInResourcesLoadWithOrWithoutExtensionAndStayInside) {
  fs::create_directories(m_dir / "builtin" / "ui");
  std::ofstream(m_dir / "builtin" / "version.json") << R"({"app_version": "1.0.0", "res_version": "1.0.0"})";
  std::ofstream(m_dir / "builtin" / "ui" / "logo.png", std::ios::binary) << std::string(reinterpret_cast<const char*>(testing::MakePng(1, 1).data()), testing::MakePng(1, 1).size());
  // This file really exists one level above the resources folder, so a null result for it shows
  // that the path was refused, not that the file was absent.
  std::ofstream(m_dir / "secret.txt") << "outside";
  Resources::SetFolder(m_dir / "builtin");
  auto version = Resources::Load<TextAsset>("version");
  ASSERT_NE(version, nullptr);
  EXPECT_NE(version->text().find("res_version"), std::string::npos);
  // The second call returns the cached pointer. The cache key is the path as requested, so
  // "version" and "version.json" are held as separate entries.
  EXPECT_EQ(Resources::Load("version.json"), Resources::Load("version.json"));
  EXPECT_NE(Resources::Load<Texture2D>("ui/logo"), nullptr);
  EXPECT_EQ(Resources::Load("../secret.txt"), nullptr);
  EXPECT_EQ(Resources::Load("missing"), nullptr);
  // One error comes from the path that leaves the folder and one from the missing name. The
  // successful loads add none.
  EXPECT_EQ(m_errors.size(), 2u);
}

}  // namespace
}  // namespace engine
