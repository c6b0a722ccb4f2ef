/*
 * Checks bundle and asset lookup against real bundle files written into temporary folders,
 * covering precedence, caching, name building, suffix types and the engine's lookup. Most tests
 * make a BundleMgr of their own, so its maps start empty and the files on disk decide the result.
 * The tests that go through ResMgr::Instance() or BundleMgr::instance() use process-wide objects
 * and therefore bundle names of their own.
 */
#include "framework/resources/bundle_mgr.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset.h"
#include "engine/assets/asset_lookup.h"
#include "framework/resources/res_mgr.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::DataFolders;
using restest::LogCapture;
using restest::WriteBundle;

std::string TextOf(const std::shared_ptr<engine::Asset>& asset) {
  auto text = std::dynamic_pointer_cast<engine::TextAsset>(asset);
  return text ? std::string(text->text()) : std::string("<none>");
}

TEST(BundleMgrTest, FolderPrecedenceIsUpdateThenExtThenPackaged) {
  struct Case {
    bool update, ext, packaged;
    std::string expected;
  };
  const Case cases[] = {
      {true, true, true, "update"}, {false, true, true, "ext"},      {false, false, true, "packaged"},
      {true, false, true, "update"}, {true, false, false, "update"}, {false, false, false, "<none>"},
  };
  // Folders and manager are made anew for each case; a bundle cached by an earlier case would
  // otherwise hide the files of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + " " + std::to_string(c.update) + std::to_string(c.ext) + std::to_string(c.packaged));
    DataFolders folders("precedence");
    if (c.update) WriteBundle(folders.Update() / "gui.bundle", {{"GUI/where.bytes", "update"}});
    if (c.ext) WriteBundle(folders.Ext() / "gui.bundle", {{"GUI/where.bytes", "ext"}});
    if (c.packaged) WriteBundle(folders.Packaged() / "gui.bundle", {{"GUI/where.bytes", "packaged"}});
    LogCapture log;
    BundleMgr mgr;
    EXPECT_EQ(TextOf(mgr.LoadAsset("GUI/where.bytes")), c.expected);
    // The line is logged once per bundle actually loaded, so a case without any file expects none.
    EXPECT_EQ(log.Count("LoadAssetBundle Ok, abName: gui.bundle"), c.expected == "<none>" ? 0 : 1);
    // The streamed front() is evaluated only when the expectation fails, that is, when there is an
    // error to show.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }
}

TEST(BundleMgrTest, LoadedBundlesAndAssetsAreCachedButMissesAreNot) {
  DataFolders folders("caching");
  BundleMgr mgr;
  // Asked before any file exists, so that the next call shows whether the miss was remembered.
  EXPECT_EQ(mgr.LoadAssetBundle("late.bundle"), nullptr);
  EXPECT_EQ(mgr.m_bundles.count("late.bundle"), 0u);
  // A miss is retried: the bundle appears later (a hot update) and is found.
  WriteBundle(folders.Packaged() / "late.bundle", {{"Late/a.bytes", "first"}});
  auto bundle = mgr.LoadAssetBundle("late.bundle");
  ASSERT_NE(bundle, nullptr);
  auto asset = mgr.LoadAsset("Late/a.bytes");
  ASSERT_NE(asset, nullptr);
  // Later requests are map lookups, whatever happens to the files.
  WriteBundle(folders.Update() / "late.bundle", {{"Late/a.bytes", "second"}});
  // The update folder outranks the packaged one, so a second search of the folders would find the
  // "second" copy; the same pointer proves that the map answered.
  EXPECT_EQ(mgr.LoadAssetBundle("late.bundle"), bundle);
  EXPECT_EQ(mgr.LoadAsset("Late/a.bytes"), asset);
  EXPECT_EQ(TextOf(mgr.LoadAsset("Late/a.bytes")), "first");
}

// One manager serves the whole table, so later rows also run against bundles that earlier rows
// have cached.
TEST(BundleMgrTest, LoadAssetResolvesBundleNamesAndPerAssetBundles) {
  struct Case {
    std::string uri;
    std::string expected;
  };
  DataFolders folders("load_asset");
  WriteBundle(folders.Packaged() / "gui.bundle",
              {{"GUI/LoadPanel.bytes", "gui"}, {"GUI/Icon.bytes", "gui icon"}, {"GUI/Sub/Deep.bytes", "deep"}});
  // A hot update delivered LoadPanel.bytes as a bundle of its own.
  WriteBundle(folders.Update() / "LoadPanel.bytes", {{"GUI/LoadPanel.bytes", "own bundle"}});
  // Lower case: does not match the uri's file name "Icon.bytes", whose case is kept.
  WriteBundle(folders.Update() / "icon.bytes", {{"GUI/Icon.bytes", "wrong case"}});
  // "gui/Icon.bytes" reaches gui.bundle but asks it for a name with "gui/" in it, which it lacks.
  // "NoFolder.bytes" and "" have no slash and end before any file is looked for; "Audio/x.bytes"
  // fails because there is no audio.bundle.
  const Case cases[] = {
      {"GUI/LoadPanel.bytes", "own bundle"},
      {"GUI/Icon.bytes", "gui icon"},
      {"gui/Icon.bytes", "<none>"},  // asset names inside the bundle keep their case
      {"GUI/Sub/Deep.bytes", "deep"},
      {"GUI/Missing.bytes", "<none>"},
      {"NoFolder.bytes", "<none>"},
      {"", "<none>"},
      {"Audio/x.bytes", "<none>"},
  };
  LogCapture log;
  BundleMgr mgr;
  for (const Case& c : cases) EXPECT_EQ(TextOf(mgr.LoadAsset(c.uri)), c.expected) << c.uri;
  // Misses are quiet here; callers log them with their own texts.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  // Three folder uris were served by this one entry, while LoadPanel.bytes got an entry under its
  // unchanged file name.
  EXPECT_EQ(mgr.m_bundles.count("gui.bundle"), 1u);
  EXPECT_EQ(mgr.m_bundles.count("LoadPanel.bytes"), 1u);
}

// Needs a file system that tells case apart, since the two bundle names differ in nothing else.
TEST(BundleMgrTest, CapitalisedFolderLoadsTheLowerCasedBundle) {
  DataFolders folders("case");
  WriteBundle(folders.Packaged() / "gui.bundle", {{"GUI/a.bytes", "lower"}});
  WriteBundle(folders.Packaged() / "GUI.bundle", {{"GUI/a.bytes", "upper"}});
  BundleMgr mgr;
  EXPECT_EQ(TextOf(mgr.LoadAsset("GUI/a.bytes")), "lower");
}

// The bytes of "İ" and "Ä" lie outside A-Z and pass through unchanged, while the ASCII letters
// after them are lowered.
TEST(BundleMgrTest, LowerCasingIsAsciiOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"GUI", "gui"}, {"Sound_FX9", "sound_fx9"}, {"İKON", "İkon"}, {"ÄUDIO", "Äudio"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(AsciiLower(in), out) << in;
}

TEST(BundleMgrTest, CorruptBundleIsReportedByTheEngineAndNotCached) {
  DataFolders folders("corrupt");
  // An ofstream does not create missing folders, so the folder has to exist before the file is
  // written.
  std::filesystem::create_directories(folders.Packaged());
  { std::ofstream(folders.Packaged() / "bad.bundle") << "not a zip"; }
  LogCapture log;
  BundleMgr mgr;
  EXPECT_EQ(mgr.LoadAssetBundle("bad.bundle"), nullptr);
  EXPECT_EQ(mgr.m_bundles.count("bad.bundle"), 0u);
  // Stops the test unless there is exactly one error, which makes the index below valid.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("bad.bundle"), std::string::npos);
}

TEST(BundleMgrTest, PreloadSetsTheNormalConfigBundleOnce) {
  DataFolders folders("preload");
  WriteBundle(folders.Packaged() / "normalcfg.bundle", {{"Config/resources", "<root/>"}});
  BundleMgr mgr;
  mgr.PreloadAssetBundles();
  auto first = mgr.m_normalCfgBundle;
  ASSERT_NE(first, nullptr);
  // A newer copy delivered by the update is used from the next start only.
  WriteBundle(folders.Update() / "normalcfg.bundle", {{"Config/resources", "<new/>"}});
  // The second call finds "normalcfg.bundle" in m_bundles and assigns the same pointer again, so
  // the update folder is not consulted.
  mgr.PreloadAssetBundles();
  EXPECT_EQ(mgr.m_normalCfgBundle, first);
}

// The entries expecting AssetBundle are the misses: ".ttf" and ".PNG" are not in the table,
// ".prefab" counts only at the very end, and an empty uri matches nothing.
TEST(BundleMgrTest, AssetTypeBySuffix) {
  using T = BundleMgr::AssetType;
  const std::pair<std::string, T> cases[] = {
      {"GUI/LoadPanel.prefab", T::GameObject}, {"Sound/a.ogg", T::AudioClip},  {"Sound/a.wav", T::AudioClip},
      {"GUI/a.spriteatlas", T::SpriteAtlas},   {"Mat/a.mat", T::Material},     {"Anim/a.anim", T::AnimationClip},
      {"Data/a.asset", T::ScriptableObject},   {"Data/a.json", T::TextAsset},  {"GUI/a.png", T::Texture2D},
      {"Font/a.tff", T::Font},                 {"Font/a.ttf", T::AssetBundle}, {"GUI/a.PNG", T::AssetBundle},
      {"GUI/a.prefab.bytes", T::AssetBundle},  {"", T::AssetBundle},
  };
  for (const auto& [uri, type] : cases) EXPECT_EQ(BundleMgr::GetAssetType(uri), type) << uri;
}

TEST(ResMgrTest, GetAssetCacheIsTypedAndLogsMisses) {
  DataFolders folders("resmgr");
  WriteBundle(folders.Packaged() / "resmgrcase.bundle", {{"ResMgrCase/a.bytes", "text"}});
  LogCapture log;
  ResMgr* mgr = ResMgr::Instance();
  auto text = mgr->GetAssetCache<engine::TextAsset>("ResMgrCase/a.bytes");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(mgr->GetAssetCache<engine::TextAsset>("ResMgrCase/a.bytes"), text);  // the same asset, never a copy
  // Asking for the wrong type gives null without an error, as the next line checks; only the
  // missing asset further down is logged.
  EXPECT_EQ(mgr->GetAssetCache<engine::Texture2D>("ResMgrCase/a.bytes"), nullptr);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(mgr->GetAssetCache<engine::TextAsset>("ResMgrCase/none.bytes"), nullptr);
  EXPECT_EQ(log.Count("Instantiate Error, uri:ResMgrCase/none.bytes"), 1);
  EXPECT_EQ(mgr->GetLocalPlayerAssetCache<engine::TextAsset>("ResMgrCase/a.bytes"), nullptr);
}

// The process's manager is the engine's finder: full asset paths and uris both reach its bundles.
TEST(BundleMgrTest, TheInstanceFindsAssetsForTheEngineLookup) {
  DataFolders folders("lookup");
  WriteBundle(folders.Packaged() / "lookupcase.bundle", {{"LookupCase/icon.bytes", "found"}});
  // Called for its side effect: the first call installs the finder that the lookups below go
  // through.
  BundleMgr::instance();
  EXPECT_EQ(TextOf(*engine::AssetLookup::Find("Assets/AssetsPackage/LookupCase/icon.bytes")), "found");
  EXPECT_EQ(TextOf(*engine::AssetLookup::Find("LookupCase/icon.bytes")), "found");
  const auto missing = engine::AssetLookup::Find("Assets/AssetsPackage/LookupCase/gone.bytes");
  // Error() is read only after the result is known to be a failure.
  ASSERT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error(), "no asset 'Assets/AssetsPackage/LookupCase/gone.bytes'");
}

}  // namespace
