/*
 * Checks the catalogue and asset loading against real bundles written to a temporary folder. The
 * fixture writes one bundle of assets and one holding the config table, and installs the second in
 * BundleMgr. Each fixture test then makes its own ResourceManager, calls Init and compares results
 * and captured log lines. The name rule is tested apart from the bundles, on listed paths and on
 * random ones.
 */
#include "framework/resources/resource_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/core/scene.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// A root with one child, so that a clone can be checked for its children as well as its name.
const char* const PANEL = R"({"template":1,"root":{"name":"Panel","children":[{"name":"Title"}]}})";

// A catalogue over assets in "rmcase.bundle" of the packaged folder.
class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // BundleMgr is shared by the whole process, so its config bundle is kept here and put back in
    // TearDown.
    m_saved = BundleMgr::instance().m_normalCfgBundle;
    restest::WriteBundle(m_folders.Packaged() / "rmcase.bundle",
                         {{"RmCase/Panel.prefab", PANEL}, {"RmCase/boom.wav", restest::MakeWav({0, 1000, -1000})},
                          {"RmCase/broken.prefab", R"({"template":1})"}});
    // Rows 2 and 3 share a path to exercise the duplicate rule, row 4 names an asset that the
    // bundle above does not hold, and row 5 a template without a root.
    restest::WriteBundle(m_folders.Root() / "cfg" / "normalcfg.bundle", {{"Config/resources", R"(<root>
        <item id="1" editorPath="RmCase/Panel.prefab" desc="panel"/>
        <item id="2" editorPath="RmCase/boom.wav" desc="sound"/>
        <item id="3" editorPath="RmCase/boom.wav" desc="same path"/>
        <item id="4" editorPath="RmCase/missing.png"/>
        <item id="5" editorPath="RmCase/broken.prefab"/>
      </root>)"}});
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(m_folders.Root() / "cfg" / "normalcfg.bundle");
  }
  void TearDown() override { BundleMgr::instance().m_normalCfgBundle = m_saved; }

  // Built before SetUp runs, so the data folders already point at the fresh folder when the
  // bundles are written.
  restest::DataFolders m_folders{"resource_manager"};
  std::shared_ptr<engine::AssetBundle> m_saved;
};

TEST_F(ResourceManagerTest, IdsAndUris) {
  ResourceManager mgr;
  LogCapture log;
  EXPECT_EQ(mgr.GetResourceItem(1), nullptr);  // before Init
  EXPECT_EQ(log.Count("getResourceItem error, not contain id: 1"), 1);
  mgr.Init();
  EXPECT_EQ(log.Count("name not be same, RmCase/boom.wav"), 1);
  // Row 3 is the one duplicate path, so Init writes a single plain line.
  EXPECT_EQ(log.Lines(engine::LogType::Log).size(), 1u);
  EXPECT_EQ(mgr.Id2Uri(1), "RmCase/Panel.prefab");
  EXPECT_EQ(mgr.Uri2Id("RmCase/Panel.prefab"), 1);
  EXPECT_EQ(mgr.Uri2Id("RmCase/boom.wav"), 2);  // the first row of a path wins
  EXPECT_EQ(mgr.Id2Uri(3), "RmCase/boom.wav");   // both stay reachable by id
  EXPECT_EQ(mgr.Uri2Id("RmCase/none.wav"), -1);
  EXPECT_EQ(mgr.GetResourceItem("RmCase/none.wav"), nullptr);
  EXPECT_EQ(mgr.GetResourceItem(2)->name, "boom");
  log.Clear();
  EXPECT_EQ(mgr.Id2Uri(99), "");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"getResourceItem error, not contain id: 99"});
  mgr.FreeResource(99);
  // The uri form looks nothing up and logs nothing, so the count below is one error from
  // Id2Uri(99) and one from FreeResource(99).
  mgr.FreeResource("RmCase/boom.wav", true);
  EXPECT_EQ(log.Errors().size(), 2u);
  // A second Init reloads; the index points into the new table only.
  mgr.Init();
  EXPECT_EQ(mgr.GetResourceItem("RmCase/Panel.prefab"), mgr.GetResourceItem(1));
}

TEST_F(ResourceManagerTest, SceneObjectsAreClonedOtherKindsShared) {
  ResourceManager mgr;
  LogCapture log;
  mgr.Init();
  log.Clear();
  engine::SceneObject* a = mgr.Instantiate<engine::SceneObject>(1);
  engine::SceneObject* b = mgr.InstantiateSceneObject(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Name(), "Panel(Clone)");
  EXPECT_EQ(a->GetTransform()->ChildCount(), 1);
  auto clipA = mgr.Instantiate<engine::AudioClip>(2);
  ASSERT_NE(clipA, nullptr);
  // Loading by uri must give the same pointer as loading by id, which shows that both reach one
  // cached asset.
  EXPECT_EQ(mgr.Instantiate<engine::AudioClip>("RmCase/boom.wav"), clipA);
  EXPECT_EQ(clipA->samples(), 3u);
  EXPECT_EQ(mgr.Instantiate<engine::Texture2D>(2), nullptr);  // another kind: null, no log
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  // Clones belong to the caller, so the test destroys them itself; the audio clip is simply let
  // go.
  engine::DestroyImmediate(a);
  engine::DestroyImmediate(b);
}

TEST_F(ResourceManagerTest, InstantiateFailures) {
  ResourceManager mgr;
  LogCapture log;
  mgr.Init();
  log.Clear();
  // Id 4 fails in the load and logs once. Id 42 logs in the lookup and again for the empty uri it
  // yields. Id 5 logs in the engine and then in LoadOrLog. That makes 1 + 2 + 2 = 5 errors, in
  // call order.
  EXPECT_EQ(mgr.Instantiate<engine::SceneObject>(4), nullptr);
  EXPECT_EQ(mgr.Instantiate<engine::SceneObject>(42), nullptr);
  EXPECT_EQ(mgr.Instantiate<engine::SceneObject>(5), nullptr);
  std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0], "Instantiate Error, uri:RmCase/missing.png");
  EXPECT_EQ(errors[1], "getResourceItem error, not contain id: 42");
  EXPECT_EQ(errors[2], "Instantiate Error, uri:");
  // A malformed template fails as it loads: the engine names the entry and the reason.
  EXPECT_EQ(errors[3].rfind("cannot load Assets/AssetsPackage/RmCase/broken.prefab from bundle rmcase.bundle: ", 0), 0u)
      << errors[3];
  EXPECT_EQ(errors[4], "Instantiate Error, uri:RmCase/broken.prefab");
}

TEST(ResourceConfigItemTest, NameRule) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Sound/Fire/boom.wav", "boom"},
      {"Sound/Fire/boom", "boom"},
      {"boom.wav", "boom"},
      {"Sound.old/boom", "boom"},
      {"boom", "boom"},
      {"a/boom.tar.gz", "boom.tar"},
      {"", ""},
      {"Assets/Sound/Effects/Fire/boom.wav", "boom"},          // the slash within the last sixteen bytes
      {"Sound/an.effect.of.fire.and.smoke.wav", "an.effect.of.fire.and.smoke"},  // further back
      {"Sound.older.versions.kept/boom", "boom"},              // dots before the slash only
      {"Sound/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"sixteen.bytes/ab", "ab"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(ResourceConfigItem::NameOf(path), name) << path;

  // Every path of up to 40 bytes over '/', '.' and a letter, against the rule read plainly.
  auto plainly = [](std::string_view path) {
    std::string_view file = path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    // Without a dot find_last_of returns npos, the largest size, so min keeps the whole name:
    // "boom" stays 4 long, and "boom.wav" is cut to 4.
    return file.substr(0, std::min(file.size(), file.find_last_of('.')));
  };
  // The fixed seed gives the same paths on every run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    // The remainder of 41 gives lengths 0 to 40, the empty path included.
    std::string path(random() % 41, 'a');
    // With just three characters to draw from, slashes and dots come often and in many orders,
    // including at the ends and side by side.
    for (char& c : path) c = "a/."[random() % 3];
    ASSERT_EQ(ResourceConfigItem::NameOf(path), plainly(path)) << path;
  }
}

}  // namespace
