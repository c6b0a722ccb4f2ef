/*
 * Covers reading a tween clip from its stored JSON, from parsed text and from an asset in a
 * bundle, and writing it back. Parsing turns type names into registered types, so the test kinds
 * are registered before the tests that look at successful clips. Failures come back as an error
 * text that begins with the path to the faulty member, and a table of bad inputs checks that path
 * for each case.
 */
#include "framework/tween/tween_clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/assets/asset_bundle.h"
#include "engine/platform/zip_writer.h"
#include "framework/tween/tween_test_kinds.h"

namespace Ondrel::Code {
namespace {

using nlohmann::json;

// The infinite tangent is written as text because JSON has no number for it. The second curve
// takes the sparse route: no m_Name, an empty path, an unregistered type and no keys, all of which
// must still parse.
constexpr const char* WAVE = R"({
  "m_ClipGuid": "5b1e",
  "m_Duration": 0.5,
  "m_FrameRate": 60,
  "m_Curves": [
    {"m_Name": "Icon x", "m_Path": "Panel/Icon", "m_TypeAssemblyQualifiedName": "engine.Transform",
     "m_PropertyName": "m_LocalPosition.x",
     "m_Curve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
                          {"time": 0.5, "value": 4, "inTangent": 0, "outTangent": "Infinity"}]}},
    {"m_Path": "", "m_TypeAssemblyQualifiedName": "test.Nope", "m_PropertyName": "m_IsActive",
     "m_Curve": {"keys": []}}
  ]
})";

TEST(TweenClipTest, ParsesTheStoredFormAndResolvesTypes) {
  test::UseTestKinds();
  auto clip = TweenClip::FromJson(json::parse(WAVE));
  ASSERT_TRUE(clip) << clip.Error();
  EXPECT_EQ(clip->ClipGuid(), "5b1e");
  EXPECT_EQ(clip->Duration(), 0.5f);
  EXPECT_EQ(clip->FrameRate(), 60.0f);
  ASSERT_EQ(clip->Curves().size(), 2u);
  const TweenClipCurve& icon = clip->Curves()[0];
  EXPECT_EQ(icon.Name(), "Icon x");
  EXPECT_EQ(icon.Path(), "Panel/Icon");
  EXPECT_EQ(icon.PropertyName(), "m_LocalPosition.x");
  EXPECT_EQ(icon.TargetType(), &engine::TypeOf<engine::Transform>());
  // 0.5 is the time of the last key, so the result is that key's value, whatever its infinite
  // outgoing tangent.
  EXPECT_EQ(icon.Curve().Evaluate(0.5f), 4.0f);
  EXPECT_EQ(clip->Curves()[1].TargetType(), nullptr) << "an unknown type name gives no type";
  EXPECT_EQ(clip->Curves()[1].m_TypeAssemblyQualifiedName, "test.Nope") << "the stored name is kept";

  // Two written forms are compared, not the written form and WAVE, because WAVE leaves out members
  // such as the second curve's m_Name.
  auto again = TweenClip::FromJson(clip->ToJson());
  ASSERT_TRUE(again) << again.Error();
  EXPECT_EQ(again->ToJson(), clip->ToJson());

  TweenClipCurve curve;
  // Setting the type also replaces the stored name, so the two stay in step; a null type clears
  // the name.
  curve.TargetType(&engine::TypeOf<test::TestGraphic>());
  EXPECT_EQ(curve.m_TypeAssemblyQualifiedName, "test.Graphic");
  curve.TargetType(nullptr);
  EXPECT_EQ(curve.m_TypeAssemblyQualifiedName, "");
}

TEST(TweenClipTest, BadDataNamesWhereItIsWrong) {
  struct Row {
    const char* what;
    std::string text;
    const char* error;
  };
  // A valid curve placed in front of a bad one, so that the error must name index 1 and not just
  // the first element.
  const std::string curve = R"({"m_TypeAssemblyQualifiedName": "engine.Transform", "m_PropertyName": "m_LocalScale.x",
                                "m_Curve": {"keys": []}})";
  // Each error is the expected beginning of the message, so rows may stop short of its full
  // wording. 1e39 is a finite double but exceeds the largest float, about 3.4e38, and would turn
  // infinite when narrowed.
  const Row rows[] = {
      {"not an object", "[1]", "clip: expected an object, found array"},
      {"no duration", R"({"m_Curves": []})", "clip: no \"m_Duration\" member"},
      {"a text duration", R"({"m_Duration": "1", "m_Curves": []})", "clip.m_Duration: expected a number, found string"},
      {"a negative duration", R"({"m_Duration": -1, "m_Curves": []})", "clip.m_Duration: expected a finite number >= 0"},
      {"a duration past float range", R"({"m_Duration": 1e39, "m_Curves": []})",
       "clip.m_Duration: expected a finite number >= 0"},
      {"a negative frame rate", R"({"m_Duration": 1, "m_FrameRate": -30, "m_Curves": []})", "clip.m_FrameRate:"},
      {"no curves", R"({"m_Duration": 1})", "clip: no \"m_Curves\" member"},
      {"curves not a list", R"({"m_Duration": 1, "m_Curves": {}})", "clip.m_Curves: expected an array, found object"},
      {"a curve not an object", R"({"m_Duration": 1, "m_Curves": [7]})", "clip.m_Curves[0]: expected an object"},
      {"a path that is a number", R"({"m_Duration": 1, "m_Curves": [)" + curve + R"(, {"m_Path": 3}]})",
       "clip.m_Curves[1].m_Path: expected a string, found number"},
      {"no property name",
       R"({"m_Duration": 1, "m_Curves": [{"m_TypeAssemblyQualifiedName": "", "m_Curve": {"keys": []}}]})",
       "clip.m_Curves[0]: no \"m_PropertyName\" member"},
      {"no keyframed curve",
       R"({"m_Duration": 1, "m_Curves": [{"m_TypeAssemblyQualifiedName": "", "m_PropertyName": ""}]})",
       "clip.m_Curves[0]: no \"m_Curve\" member"},
      {"two keys at one time",
       R"({"m_Duration": 1, "m_Curves": [{"m_TypeAssemblyQualifiedName": "", "m_PropertyName": "",
           "m_Curve": {"keys": [{"time": 0, "value": 1}, {"time": 0, "value": 2}]}}]})",
       "clip.m_Curves[0].m_Curve: keys[1].time: a key at this time already exists"},
  };
  for (const Row& row : rows) {
    // json::parse throws on malformed text, so the rows must be valid JSON that is wrong only as a
    // clip.
    auto clip = TweenClip::FromJson(json::parse(row.text));
    ASSERT_FALSE(clip) << row.what;
    EXPECT_EQ(clip.Error().rfind(row.error, 0), 0u) << row.what << ": " << clip.Error();
  }
}

TEST(TweenClipTest, LoadsFromABundleEntry) {
  test::UseTestKinds();
  // The process id keeps test runs that happen at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tween_clip_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The writer lives in its own block, so it is committed and destroyed before the bundle is
    // opened for reading.
    auto writer = engine::ZipWriter::Create(dir / "anim.bundle");
    ASSERT_TRUE(writer) << writer.Error();
    const std::string text = WAVE;
    ASSERT_TRUE(writer->AddBytes("Assets/AssetsPackage/Anim/Wave.anim", std::vector<uint8_t>(text.begin(), text.end())));
    // The two bytes form an empty JSON array: readable as JSON, yet not a clip.
    ASSERT_TRUE(writer->AddBytes("Assets/AssetsPackage/Anim/notes.json", {'[', ']'}));
    ASSERT_TRUE(writer->Commit());
  }
  auto bundle = engine::AssetBundle::LoadFromFile(dir / "anim.bundle");
  ASSERT_TRUE(bundle);
  // The asset is found by its bare file name, without folders or extension; notes.json below is
  // asked for with its extension.
  auto asset = bundle->LoadAsset("Wave");
  ASSERT_TRUE(asset);
  auto clip = TweenClip::FromAsset(*asset);
  ASSERT_TRUE(clip) << clip.Error();
  EXPECT_EQ(clip->Curves().size(), 2u);
  auto notes = bundle->LoadAsset("notes.json");
  ASSERT_TRUE(notes);
  auto wrong = TweenClip::FromAsset(*notes);
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.Error().find("notes.json: not a tween clip asset"), std::string::npos) << wrong.Error();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Ondrel::Code
