// Templates naming sprites, textures, fonts and materials: resolved through the asset lookup
// from a real bundle when instantiated, saved back by name, and refused with the missing name.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/asset_lookup.h"
#include "engine/assets/asset_test_util.h"
#include "engine/core/object_template.h"
#include "engine/platform/zip_writer.h"
#include "engine/render/rasterizer.h"
#include "engine/testing/ui_harness.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// These paths serve as entry names in the bundle, as references in the templates and as the values
// expected after saving, so the three must agree to the letter.
constexpr const char* ATLAS = "Assets/AssetsPackage/GUI/Icons.spriteatlas";
constexpr const char* SHEET = "Assets/AssetsPackage/GUI/Icons.png";
constexpr const char* BACKGROUND = "Assets/AssetsPackage/GUI/Background.png";
constexpr const char* FONT = "Assets/AssetsPackage/Fonts/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector, not an error, so a missing font shows up
// only later, when the bundle or the label uses it.
std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a small bundle to a fresh directory for each test and mounts it, so lookups go through
// real archive reading instead of a stub.
class UiTemplateAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = engine::testing::FreshTempDir("ui_template_assets");
    auto writer = ZipWriter::Create(m_dir / "gui.bundle");
    ASSERT_TRUE(writer) << writer.Error();
    // The sheet is 5 x 4 pixels. The coin covers x 2 to 5 and y 1 to 3 of it; the frame covers the
    // whole sheet with a 1-pixel border.
    const std::string atlas = std::string(R"({"texture": ")") + SHEET + R"(", "sprites": [
        {"name": "coin", "rect": [2, 1, 3, 2], "pivot": [0.5, 0.5]},
        {"name": "frame", "rect": [0, 0, 5, 4], "border": [1, 1, 1, 1]}]})";
    ASSERT_TRUE(writer->AddBytes(ATLAS, engine::testing::Bytes(atlas)));
    ASSERT_TRUE(writer->AddBytes(SHEET, engine::testing::MakePng(5, 4)));
    ASSERT_TRUE(writer->AddBytes(BACKGROUND, engine::testing::MakePng(3, 2)));
    ASSERT_TRUE(writer->AddBytes(FONT, FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    // The bundle is opened from disk below, so the archive has to be finished first. A failed
    // ASSERT in SetUp also keeps the test body from running.
    ASSERT_TRUE(writer->Commit());
    m_bundle = AssetBundle::LoadFromFile(m_dir / "gui.bundle");
    ASSERT_NE(m_bundle, nullptr);
    AssetLookup::Mount(m_bundle);
  }
  void TearDown() override {
    // The lookup's state is static and outlives the fixture; without the reset, this test's bundle
    // would carry over into the next one.
    AssetLookup::Reset();
    std::filesystem::remove_all(m_dir);
  }

  std::filesystem::path m_dir;
  std::shared_ptr<AssetBundle> m_bundle;
};

// Makes one child's JSON. The RectTransform is component 0 and the tested type component 1, an
// order the checks on the saved template rely on. The strings are pasted in unescaped, so fields
// must be a complete JSON object.
std::string Node(const std::string& name, const std::string& type, const std::string& fields) {
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                     "sizeDelta": [60, 40]}},
      {"type": ")" + type + R"(", "fields": )" + fields + "}]}";
}

std::string Panel(const std::vector<std::string>& children) {
  std::string list;
  // The comma goes before each child but the first, so the list has no trailing comma, which JSON
  // forbids.
  for (const std::string& child : children) list += (list.empty() ? "" : ",") + child;
  return R"({"template": 1, "root": {"name": "Panel", "components": [{"type": "engine.ui.RectTransform"}], "children": [)" +
         list + "]}}";
}

TEST_F(UiTemplateAssetsTest, NamedAssetsAreResolvedAtInstantiateAndSavedBackByName) {
  // The children's order matters: the checks on the saved template find them by index, from Coin
  // at 0 to Mask at 5.
  const std::string text = Panel({
      Node("Coin", "engine.ui.Image", std::string(R"({"sprite": {"atlas": ")") + ATLAS + R"(", "name": "coin"}})"),
      Node("Frame", "engine.ui.Image",
           std::string(R"({"sprite": {"atlas": ")") + ATLAS + R"(", "name": "frame"}, "type": "Sliced"})"),
      Node("Back", "engine.ui.Image", std::string(R"({"sprite": {"texture": ")") + BACKGROUND + R"("}})"),
      Node("Raw", "engine.ui.RawImage", std::string(R"({"texture": ")") + BACKGROUND + R"("})"),
      Node("Label", "engine.ui.Text", std::string(R"({"text": "Gold", "font": ")") + FONT + R"("})"),
      Node("Mask", "engine.ui.Image", R"({"material": "UI/GuideMask"})"),
  });
  UiHarness ui;
  auto parsed = ObjectTemplate::ParseText(text);
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  auto made = Instantiate(*parsed, &ui.Root());
  ASSERT_TRUE(made.Ok()) << made.Error();
  ui.Step();
  Transform* root = (*made)->GetTransform();
  // The tag argument lets T be deduced. A generic lambda cannot be called as
  // component<Image>(...); naming T would take the clumsier template operator() form.
  const auto component = [&]<class T>(const char* child, TypeTag<T>) {
    return root->Find(child)->GetSceneObject()->GetComponent<T>();
  };

  const Image* coin = component("Coin", TypeTag<Image>{});
  ASSERT_NE(coin->sprite, nullptr);
  EXPECT_EQ(coin->sprite->info.name, "coin");
  // Position and width come from the coin's rect [2, 1, 3, 2] in the atlas.
  EXPECT_EQ(coin->sprite->info.x, 2);
  EXPECT_EQ(coin->sprite->info.width, 3);
  EXPECT_EQ(coin->sprite->texture->AssetPath(), SHEET) << "the atlas's own texture";
  EXPECT_TRUE(component("Frame", TypeTag<Image>{})->sprite->HasBorder());
  const Image* back = component("Back", TypeTag<Image>{});
  ASSERT_NE(back->sprite, nullptr);
  // With no atlas the sprite covers the whole 3 x 2 background.
  EXPECT_EQ(back->sprite->info.width, 3);
  EXPECT_EQ(component("Raw", TypeTag<RawImage>{})->texture->width(), 3);
  const Text* label = component("Label", TypeTag<Text>{});
  ASSERT_NE(label->font, nullptr);
  EXPECT_EQ(label->font->AssetPath(), FONT);
  EXPECT_EQ(label->MissingGlyphs(), 0);
  const Image* mask = component("Mask", TypeTag<Image>{});
  ASSERT_NE(mask->material, nullptr);
  EXPECT_EQ(mask->material->Shader(), render::GUIDE_MASK_SHADER);

  // Every copy gets its own built-in material; the atlas texture is drawn.
  auto second = Instantiate(*parsed, &ui.Root());
  ASSERT_TRUE(second.Ok()) << second.Error();
  // LoadMaterial makes a new instance for a built-in name at each call, so changing one copy's
  // mask properties leaves the other copy alone.
  EXPECT_NE((*second)->GetTransform()->Find("Mask")->GetSceneObject()->GetComponent<Image>()->material, mask->material);
  const std::string dump = ui.DrawListDump();
  // The coin's rect as shares of the 5 x 4 sheet: x 2/5 = 0.4 to 5/5 = 1, y 1/4 = 0.25 to 3/4 =
  // 0.75.
  EXPECT_NE(dump.find("uv (0.4,0.25)-(1,0.75) color ffffffff tex " + std::string(SHEET)), std::string::npos) << dump;

  // Saved, the references come back as names.
  auto saved = ObjectTemplate::FromLive(**made);
  ASSERT_TRUE(saved.Ok()) << saved.Error();
  const nlohmann::json& children = saved->Json()["root"]["children"];
  const auto fields = [&](size_t child, size_t component) { return children[child]["components"][component]["fields"]; };
  // The whole object is compared, so the unused texture key must be present and empty. The coin's
  // texture has a path as well, but the atlas reference wins.
  EXPECT_EQ(fields(0, 1)["sprite"], (nlohmann::json{{"atlas", ATLAS}, {"name", "coin"}, {"texture", ""}}));
  EXPECT_EQ(fields(2, 1)["sprite"]["texture"], BACKGROUND);
  EXPECT_EQ(fields(3, 1)["texture"], BACKGROUND);
  EXPECT_EQ(fields(4, 1)["font"], FONT);
  // The built-in material has no asset path, so its shader name is what gets saved.
  EXPECT_EQ(fields(5, 1)["material"], "UI/GuideMask");
  // The coin was given no material, and null is saved as an empty name.
  EXPECT_EQ(fields(0, 1)["material"], "");
  // Closes the circle: the saved text is parsed and instantiated again, and the coin must resolve
  // as before.
  auto again = Instantiate(*ObjectTemplate::ParseText(saved->Text()), &ui.Root());
  ASSERT_TRUE(again.Ok()) << again.Error();
  EXPECT_EQ((*again)->GetTransform()->Find("Coin")->GetSceneObject()->GetComponent<Image>()->sprite->info.name, "coin");
}

TEST_F(UiTemplateAssetsTest, AMissingOrWrongAssetFailsInstantiateNamingIt) {
  struct Case {
    std::string node, expected;
  };
  // Left open inside the quoted path; each case that uses it adds the closing quote and the rest
  // of the object.
  const std::string atlas = std::string(R"({"sprite": {"atlas": ")") + ATLAS;
  // Covers absent files, an unknown sprite, contradictory or incomplete references and an asset of
  // the wrong type. The case with both an atlas and a texture names an x.png that is not in the
  // bundle, yet expects the "not both" error, because LoadSprite refuses the pair before looking
  // anything up. UI/Glow is not a built-in name, so it is looked up as an asset path.
  const Case cases[] = {
      {Node("A", "engine.ui.Image", R"({"sprite": {"atlas": "Assets/GUI/Gone.spriteatlas", "name": "coin"}})"),
       "no asset 'Assets/GUI/Gone.spriteatlas'"},
      {Node("A", "engine.ui.Image", atlas + R"(", "name": "gem"}})"),
       std::string("no sprite 'gem' in atlas '") + ATLAS + "'"},
      {Node("A", "engine.ui.Image", R"({"sprite": {"texture": "Assets/GUI/Gone.png"}})"), "no asset 'Assets/GUI/Gone.png'"},
      {Node("A", "engine.ui.Image", atlas + R"(", "name": "coin", "texture": "x.png"}})"), "not both"},
      {Node("A", "engine.ui.Image", R"({"sprite": {"name": "coin"}})"), "sprite 'coin' names no atlas"},
      {Node("A", "engine.ui.Text", std::string(R"({"font": ")") + BACKGROUND + R"("})"),
       std::string("asset '") + BACKGROUND + "' is not a font"},
      {Node("A", "engine.ui.RawImage", R"({"texture": "Assets/GUI/Gone.png"})"), "no asset 'Assets/GUI/Gone.png'"},
      {Node("A", "engine.ui.Image", R"({"material": "UI/Glow"})"), "no asset 'UI/Glow'"},
  };
  UiHarness ui;
  for (const Case& c : cases) {
    auto parsed = ObjectTemplate::ParseText(Panel({c.node}));
    // The template itself must parse; the names are resolved, and refused, only by Instantiate.
    ASSERT_TRUE(parsed.Ok()) << parsed.Error() << "\n" << c.node;
    auto made = Instantiate(*parsed, &ui.Root());
    ASSERT_FALSE(made.Ok()) << c.node;
    // The message needs both parts: the node that holds the reference and the reason it failed.
    EXPECT_NE(made.Error().find("node 'Panel/A'"), std::string::npos) << made.Error();
    EXPECT_NE(made.Error().find(c.expected), std::string::npos) << made.Error();
  }
  // Checked once after all eight failures under the same root, so a leftover from any of them
  // would count.
  EXPECT_EQ(ui.Root().ChildCount(), 0) << "nothing half-built is left";
}

TEST_F(UiTemplateAssetsTest, MountedBundlesComeFirstThenTheFinder) {
  // Counts the finder's calls, which tells a hit in the bundle from one that fell through to the
  // finder.
  int asked = 0;
  AssetLookup::SetFinder([&](std::string_view path) -> std::shared_ptr<Asset> {
    ++asked;
    return path == "GUI/Extra.png" ? m_bundle->LoadAsset(BACKGROUND) : nullptr;
  });
  EXPECT_TRUE(AssetLookup::Find(SHEET).Ok());
  EXPECT_EQ(asked, 0) << "found in the mounted bundle";
  // The bundle has no such path, so the finder is asked once and answers with the background under
  // another name.
  EXPECT_TRUE(AssetLookup::Find("GUI/Extra.png").Ok());
  EXPECT_EQ(asked, 1);
  // With the bundle gone the finder is the last resort; it returns null for the sheet, and that
  // must surface as the usual missing-asset error.
  AssetLookup::Unmount(*m_bundle);
  const auto missing = AssetLookup::Find(SHEET);
  ASSERT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error(), std::string("no asset '") + SHEET + "'");
}

}  // namespace
}  // namespace engine::ui
