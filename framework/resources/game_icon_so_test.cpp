/*
 * Tests the icon table at three levels: lookups on a table filled by hand, parsing of a JSON
 * asset, and decoding from raw bytes through the registered type. Each test walks a list of cases,
 * and SCOPED_TRACE names the failing one.
 */
#include "framework/resources/game_icon_so.h"

#include <gtest/gtest.h>

#include "framework/resources/resources_test_util.h"

namespace {

// Every call makes a new sprite, and comparing shared pointers compares identity, so the tests can
// tell two icons apart whatever they hold.
std::shared_ptr<const engine::ui::Sprite> Icon(int side) {
  return engine::ui::Sprite::FromTexture(std::make_shared<engine::Texture2D>(side, side));
}

TEST(GameIconSOTest, FindListedNamesElseLogAndDefault) {
  const auto gold = Icon(1), gem = Icon(2), gemLater = Icon(3), fallback = Icon(4);
  SO::GameIconSO icons;
  icons.defaultIcon = fallback;
  // "gem" is listed twice to show that the later sprite wins, and "empty" is listed with null to
  // tell a null hit from a miss.
  icons.items = {{"gold", gold}, {"gem", gem}, {"empty", nullptr}, {"gem", gemLater}};
  restest::LogCapture log;

  struct Case {
    const char* key;
    std::shared_ptr<const engine::ui::Sprite> expected;
    bool missing;
  };
  const Case cases[] = {
      {"gold", gold, false}, {"gem", gemLater, false}, {"empty", nullptr, false}, {"c", fallback, true}, {"", fallback, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Without this, the line logged for one missing key would count against the next case.
    log.Clear();
    EXPECT_EQ(icons.Find(c.key), c.expected);
    // The whole list is compared, so a stray line on a hit fails as surely as an absent one on a
    // miss.
    const std::vector<std::string> expectedLines =
        c.missing ? std::vector<std::string>{"Icon Missing: " + std::string(c.key)} : std::vector<std::string>{};
    EXPECT_EQ(log.Lines(engine::LogType::Log), expectedLines);
    EXPECT_TRUE(log.Errors().empty());
  }

  // The loop above has already called Find, so the table exists and this item comes too late to be
  // seen.
  icons.items.push_back({"late", gold});
  log.Clear();
  EXPECT_EQ(icons.Find("late"), fallback) << "the table was built on first use";
  EXPECT_EQ(log.Count("Icon Missing: late"), 1);

  // A miss with no default set gives null.
  SO::GameIconSO none;  // no items, no default
  EXPECT_EQ(none.Find("c"), nullptr);
}

}  // namespace

namespace {

TEST(GameIconSOTest, MalformedAssetsAreRefusedNamingTheProblem) {
  struct Case {
    const char* json;
    const char* error;  // "" when it loads
  };
  // An empty object is a valid table, as both members are optional. Each of the other failures
  // stops at a different check in Parse.
  const Case cases[] = {
      {R"({})", ""},
      {R"({"items": []})", ""},
      {R"([])", "an icon table needs an object"},
      {R"({"defaultIcon": 3})", "\"defaultIcon\" must be a sprite name"},
      {R"({"items": {}})", "\"items\" must be an array"},
      {R"({"items": [{"sprite": "x"}]})", "items[0] needs a \"name\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    engine::JsonAsset asset(engine::AssetKind::DataObject, "Assets/AssetsPackage/GUI/Icons/Bad.asset", nlohmann::json::parse(c.json));
    auto icons = SO::GameIconSO::FromAsset(asset);
    if (*c.error == '\0') {
      EXPECT_TRUE(icons.Ok()) << icons.Error();
    } else {
      // ASSERT rather than EXPECT, because the next line reads the error, which only a failed
      // outcome has.
      ASSERT_FALSE(icons.Ok());
      EXPECT_EQ(icons.Error(), std::string("Assets/AssetsPackage/GUI/Icons/Bad.asset: ") + c.error);
    }
  }
}

}  // namespace

namespace {

// Registration must come before the first decode, since it is what links the type name to
// GameIconSO.
TEST(GameIconSOTest, DataObjectsOfItsTypeDecodeAsIconTables) {
  SO::GameIconSO::RegisterAssetType();
  auto bytes = [](std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  struct Case {
    const char* json;
    bool icons;        // decoded as a GameIconSO
    const char* error; // "" when it loads
  };
  // The number in "items" is an error only under the registered type. With another type, or none,
  // the document is not checked as an icon table and stays a plain JsonAsset.
  const Case cases[] = {
      {R"({"type": "SO.GameIconSO", "items": [{"name": "a"}]})", true, ""},
      {R"({"type": "Other", "items": 1})", false, ""},
      {R"({"items": [{"name": "a"}]})", false, ""},
      {R"({"type": "SO.GameIconSO", "items": 1})", false, "Icons.asset: \"items\" must be an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto asset = engine::DecodeAsset("Icons.asset", bytes(c.json));
    if (*c.error != '\0') {
      ASSERT_FALSE(asset.Ok());
      EXPECT_EQ(asset.Error(), c.error);
      // A failed outcome holds no asset for the checks below.
      continue;
    }
    ASSERT_TRUE(asset.Ok()) << asset.Error();
    auto icons = std::dynamic_pointer_cast<SO::GameIconSO>(*asset);
    EXPECT_EQ(icons != nullptr, c.icons);
    if (icons) {
      EXPECT_EQ(icons->items.size(), 1u);
    } else {
      EXPECT_NE(std::dynamic_pointer_cast<engine::JsonAsset>(*asset), nullptr);
    }
  }
}

}  // namespace
