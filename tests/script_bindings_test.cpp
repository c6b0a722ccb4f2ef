// Delegates crossing from the sample script into native code, on the real runtime.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "framework/scripthost/delegate_registry.h"
#include "tests/script_host_fixture.h"

namespace {

using ::testing::HasSubstr;

class ScriptBindingsTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Engine::Reset dropped the tween library's frame callback.
    engine::TweenManager::Global().AttachToFrameLoop();
  }

  float ScriptFloat(const char* method) {
    auto result = CallScript("HotFix_Project.TweenProbe", method);
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() ? std::get<float>(result.GetValue()) : -1.0f;
  }
  bool ScriptBool(const char* method) {
    auto result = CallScript("HotFix_Project.TweenProbe", method);
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() && std::get<bool>(result.GetValue());
  }
};

TEST_F(ScriptBindingsTest, RegistrationsFollowTheContractOrder) {
  LoadSample();
  const auto& entries = DelegateRegistry::instance().Entries();
  ASSERT_EQ(entries.size(), 23u + 1u + 15u);
  using Kind = DelegateRegistry::Kind;
  EXPECT_EQ(entries[0].signature, "(SceneObject)");
  EXPECT_EQ(entries[2].kind, Kind::Convertor);
  EXPECT_EQ(entries[2].target, "Predicate<FoodItem>");
  EXPECT_EQ(entries.back().signature, "(float) -> float");
  int adaptors = 0;
  for (const auto& e : entries) adaptors += e.kind != Kind::Convertor;
  EXPECT_EQ(adaptors, 24);
  const DelegateRegistry& r = DelegateRegistry::instance();
  // A convertor target crosses as itself; the parameterless callback needs no adaptor.
  EXPECT_TRUE(r.Covers("TweenCallback", "()"));
  EXPECT_TRUE(r.Covers("Action", "()"));
  EXPECT_TRUE(r.Covers("Comparison<KeyValuePair<int, int>>", "(KeyValuePair<int, int>, KeyValuePair<int, int>) -> int"));
  EXPECT_FALSE(r.Covers("TweenGetter<double>", "() -> double"));
  // A target type names its signature: the same type of another shape is not covered by it.
  EXPECT_FALSE(r.Covers("Predicate<int>", "(int, int) -> bool"));
}

TEST_F(ScriptBindingsTest, ScriptGettersSettersCurvesAndCallbacksDriveANativeTween) {
  LoadSample();
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "Start").Ok());
  // Every frame ends with a full collection: the delegates are held only by GC handles.
  for (int i = 0; i < 10 && Count("[TweenProbe]complete") == 0; ++i) Frame();
  EXPECT_EQ(Count("[TweenProbe]complete at 1"), 1);
  EXPECT_EQ(ScriptFloat("Value"), 1.0f);
  EXPECT_GT(std::get<int32_t>(CallScript("HotFix_Project.TweenProbe", "CurveCalls").GetValue()), 2);
  // The finished tween dropped its holders, so the setter is garbage now.
  Frame();
  EXPECT_FALSE(ScriptBool("SetterAlive"));
}

TEST_F(ScriptBindingsTest, AFailingScriptSetterIsLoggedAndEndsOnlyItsTween) {
  LoadSample();
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "StartFailing").Ok());
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "Start").Ok());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_GE(Count("setter refused"), 1);
  EXPECT_EQ(Count("[TweenProbe]complete at 1"), 1);
}

TEST_F(ScriptBindingsTest, UncoveredSignaturesAreListedOnLoadAndFailAtTheCall) {
  LoadSample();
  EXPECT_EQ(Count("without an adaptor"), 0);
  LoadSample(HOTFIX_SAMPLE_GEN2_DLL);
  ASSERT_EQ(Count("without an adaptor"), 1);
  const Line* listed = Find("without an adaptor");
  EXPECT_EQ(listed->type, engine::LogType::Warning);
  EXPECT_THAT(listed->text, HasSubstr("() -> double (TweenGetter<double>)"));
  EXPECT_THAT(listed->text, HasSubstr("(double) (TweenSetter<double>)"));
  // Registered ones are not listed.
  EXPECT_THAT(listed->text, ::testing::Not(HasSubstr("TweenGetter<float>")));

  auto call = CallScript("HotFix_Project.TweenProbe", "StartDouble");
  ASSERT_FALSE(call.Ok());
  EXPECT_EQ(call.Error()->exceptionType, "System.InvalidOperationException");
  EXPECT_THAT(call.Error()->message, HasSubstr("no delegate adaptor registered for () -> double (TweenGetter<double>)"));
  EXPECT_THAT(call.Error()->stack, HasSubstr("TweenProbe.StartDouble"));
}

}  // namespace
