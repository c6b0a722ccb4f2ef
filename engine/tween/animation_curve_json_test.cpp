/*
 * Tests storing curves as JSON through real text, not just JSON objects. Load parses a string and
 * builds the curve under a fixed label, so a failure from the loader carries that label. The tests
 * cover the exact round trip, defaults and key order, and the wording of errors.
 */
#include "engine/tween/animation_curve_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/platform/json_text.h"

namespace engine {
namespace {

// A parse failure is passed on as is, so a typo in a test's JSON shows up in the same Outcome as a
// loader error.
Outcome<AnimationCurve> Load(std::string_view text) {
  auto json = ParseJson(text);
  if (!json) return Fail(json.Error());
  return AnimationCurveFromJson(*json, "Assets/fade.clip");
}

TEST(AnimationCurveJsonTest, RoundTripKeepsEveryBitIncludingSteppedTangents) {
  const float inf = std::numeric_limits<float>::infinity();
  // Values chosen to strain the text form: 0.1 and 1/3 have no exact binary value, 1.17549435e-38
  // is about the smallest normal float, and 3.4e38 is close to the largest.
  AnimationCurve curve({{0.0f, 0.1f, 0.0f, inf}, {1.0f / 3.0f, -2.5e-7f, -inf, 1.17549435e-38f}, {2.0f, 3.4e38f, 7, 7}});
  std::string text = DumpJson(AnimationCurveToJson(curve));
  auto loaded = Load(text);
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_EQ(loaded->Keys(), curve.Keys()) << text;
  EXPECT_NE(text.find("\"Infinity\""), std::string::npos);
  EXPECT_EQ(DumpJson(AnimationCurveToJson(AnimationCurve())), "{\"keys\":[]}");
}

TEST(AnimationCurveJsonTest, KeysInAnyOrderAndTangentsDefaultToFlat) {
  auto loaded = Load(R"({"keys":[{"time":2,"value":5},{"time":0,"value":1,"outTangent":-1}]})");
  ASSERT_TRUE(loaded) << loaded.Error();
  // Must hold before the indexing below, which has no bounds check.
  ASSERT_EQ(loaded->Length(), 2u);
  EXPECT_EQ((*loaded)[0], (Keyframe{0, 1, 0, -1}));
  EXPECT_EQ((*loaded)[1], (Keyframe{2, 5, 0, 0}));
}

TEST(AnimationCurveJsonTest, BrokenInputNamesTheKeyAndField) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Rows follow the loader's checks from the outer object inward. Infinity as a time is refused as
  // a string, since only tangents accept that text.
  const Case cases[] = {
      {"[]", "Assets/fade.clip: expected an object, found array"},
      {"{}", "Assets/fade.clip: no \"keys\" member"},
      {R"({"keys":{}})", "keys: expected an array, found object"},
      {R"({"keys":[3]})", "keys[0]: expected an object, found number"},
      {R"({"keys":[{"value":1}]})", "keys[0]: no \"time\" member"},
      {R"({"keys":[{"time":0}]})", "keys[0]: no \"value\" member"},
      {R"({"keys":[{"time":0,"value":"1"}]})", "keys[0].value: expected a number, found string"},
      {R"({"keys":[{"time":"Infinity","value":1}]})", "keys[0].time: expected a number, found string"},
      {R"({"keys":[{"time":0,"value":1e39}]})", "keys[0].value: number out of float range"},
      {R"({"keys":[{"time":0,"value":0,"inTangent":"inf"}]})", "keys[0].inTangent: text other than"},
      {R"({"keys":[{"time":0,"value":0},{"time":0,"value":1}]})", "keys[1].time: a key at this time already exists"},
  };
  for (const Case& c : cases) {
    auto loaded = Load(c.text);
    ASSERT_FALSE(loaded) << c.text;
    // A substring match, so most rows can leave out the label and the first two pin it down.
    EXPECT_NE(loaded.Error().find(c.error), std::string::npos) << c.text << " -> " << loaded.Error();
  }
}

}  // namespace
}  // namespace engine
