// Delegates crossing from the sample script into native code, on the real runtime.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/tween/tween.h"
#include "framework/core/log_cat.h"
#include "framework/resources/resources_test_util.h"
#include "framework/scripthost/delegate_registry.h"
#include "framework/scripthost/iequatable_adapter.h"
#include "framework/scripthost/routine_adapter.h"
#include "framework/scripthost/script_actions.h"
#include "tests/script_host_fixture.h"

namespace {

using ::testing::HasSubstr;

// Runs sample script classes against the native adapters and judges them by return values,
// captured log lines and native counters. The fixture resets the host and hooks the tween library
// back into the frame loop, but it loads no script, so each test calls LoadSample before it
// touches a script class. Tweens and routines advance through Frame, which also collects script
// garbage, so a delegate or object that native code fails to hold would be lost in the middle of a
// test. Callback state captured in native code is released later, when the main thread queue is
// drained.
class ScriptBindingsTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Engine::Reset dropped the tween library's frame callback.
    engine::TweenManager::Global().AttachToFrameLoop();
  }

  // A failed call is recorded with EXPECT, because ASSERT cannot return from a function that
  // yields a value. The -1 then stands in for the result and cannot match the 1 that the caller
  // expects.
  float ScriptFloat(const char* method) {
    auto result = CallScript("HotFix_Project.TweenProbe", method);
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() ? std::get<float>(result.GetValue()) : -1.0f;
  }
  // A failed call also returns false, which is the answer the caller hopes for, so the EXPECT_TRUE
  // here is what keeps such a failure from passing unnoticed.
  bool ScriptBool(const char* method) {
    auto result = CallScript("HotFix_Project.TweenProbe", method);
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() && std::get<bool>(result.GetValue());
  }
};

TEST_F(ScriptBindingsTest, RegistrationsFollowTheContractOrder) {
  LoadSample();
  // Order matters as well as content: indexes 0 to 38 are the contract, 39 and 40 the sprite
  // callbacks, and 41 the network answer, 42 entries in all. A registration inserted in the middle
  // shifts the indexes checked below.
  const auto& entries = DelegateRegistry::instance().Entries();
  // The contract's 39, then the two callbacks the sprite bindings take ("(string)" and
  // "(int, ParticleTimer)") and the network answer callback.
  ASSERT_EQ(entries.size(), 23u + 1u + 15u + 2u + 1u);
  using Kind = DelegateRegistry::Kind;
  EXPECT_EQ(entries[0].signature, "(SceneObject)");
  EXPECT_EQ(entries[2].kind, Kind::Convertor);
  EXPECT_EQ(entries[2].target, "Predicate<FoodItem>");
  EXPECT_EQ(entries[38].signature, "(float) -> float");
  EXPECT_EQ(entries[39].signature, "(string)");
  EXPECT_EQ(entries[40].signature, "(int, ParticleTimer)");
  EXPECT_EQ(entries.back().signature, "(string, SpTable)");
  int adaptors = 0;
  // The comparison adds 1 for an adaptor and 0 for a convertor. The 42 entries split into 27
  // adaptors and 15 convertors.
  for (const auto& e : entries) adaptors += e.kind != Kind::Convertor;
  EXPECT_EQ(adaptors, 24 + 2 + 1);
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
  // More than two calls show that the script curve is evaluated as the tween runs, not just at its
  // two ends.
  EXPECT_GT(std::get<int32_t>(CallScript("HotFix_Project.TweenProbe", "CurveCalls").GetValue()), 2);
  // The finished tween dropped its holders, so the setter is garbage now.
  Frame();
  EXPECT_FALSE(ScriptBool("SetterAlive"));
}

// Tween clips reach the script as assets with their duration and curves; bridges of script
// getters, setters and curves ride one progress tween.
TEST_F(ScriptBindingsTest, TheScriptReadsTweenClipsAndDrivesPropertyBridges) {
  restest::DataFolders folders("script_tween_clip");
  // The bundle is written before the script is loaded and holds one clip and one plain text, so
  // that the same lookup can be tried on an asset of the wrong kind.
  restest::WriteBundle(folders.Packaged() / "anim.bundle",
                       {{"Anim/Wave.anim",
                         R"({"m_Duration": 0.5, "m_Curves": [{"m_Path": "", "m_TypeAssemblyQualifiedName": "engine.Transform",
                              "m_PropertyName": "m_LocalPosition.x",
                              "m_Curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 4}]}}]})"},
                        {"Anim/Notes.txt", "not a clip"}});
  LoadSample();
  auto describe = [&](const char* uri) {
    auto result = CallScript("HotFix_Project.ClipProbe", "Describe", {std::string(uri)});
    EXPECT_TRUE(result.Ok()) << result.Error()->Text();
    return result.Ok() ? std::get<std::string>(result.GetValue()) : std::string();
  };
  // The curve has keys (0, 0) and (0.5, 4), so at 0.25, halfway in time, it gives 2, halfway in
  // value.
  EXPECT_EQ(describe("Anim/Wave.anim"), "duration 0.5|m_LocalPosition.x at 0.25 = 2");
  EXPECT_EQ(describe("Anim/Notes.txt"), "no clip") << "an asset of another kind is not a clip";

  ASSERT_TRUE(CallScript("HotFix_Project.ClipProbe", "StartBridges").Ok());
  for (int i = 0; i < 10 && Count("[ClipProbe]bridges done") == 0; ++i) Frame();
  EXPECT_EQ(Count("[ClipProbe]bridges done at 10 0"), 1);
}

TEST_F(ScriptBindingsTest, AFailingScriptSetterIsLoggedAndEndsOnlyItsTween) {
  LoadSample();
  // The failing tween and the good one are live during the same frames. An exception that escaped
  // from the first setter would break the frame loop, and the good tween would not reach its
  // single completion at 1.
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "StartFailing").Ok());
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "Start").Ok());
  for (int i = 0; i < 10; ++i) Frame();
  // At least one line is asked for, so the test does not fix how often the refused setter is tried
  // before its tween ends.
  EXPECT_GE(Count("setter refused"), 1);
  EXPECT_EQ(Count("[TweenProbe]complete at 1"), 1);
}

TEST_F(ScriptBindingsTest, UncoveredSignaturesAreListedOnLoadAndFailAtTheCall) {
  LoadSample();
  EXPECT_EQ(Count("without an adaptor"), 0);
  LoadSample(HOTFIX_SAMPLE_GEN2_DLL);
  // All uncovered signatures share one warning line. The count is asserted first because Find
  // could otherwise return null and be dereferenced below.
  ASSERT_EQ(Count("without an adaptor"), 1);
  const Line* listed = Find("without an adaptor");
  EXPECT_EQ(listed->type, engine::LogType::Warning);
  EXPECT_THAT(listed->text, HasSubstr("() -> double (TweenGetter<double>)"));
  EXPECT_THAT(listed->text, HasSubstr("(double) (TweenSetter<double>)"));
  // Registered ones are not listed.
  EXPECT_THAT(listed->text, ::testing::Not(HasSubstr("TweenGetter<float>")));

  auto call = CallScript("HotFix_Project.TweenProbe", "StartDouble");
  // The load itself only warned; the missing adaptor becomes a script exception at the place of
  // use, and its stack names the script method that passed the delegate.
  ASSERT_FALSE(call.Ok());
  EXPECT_EQ(call.Error()->exceptionType, "System.InvalidOperationException");
  EXPECT_THAT(call.Error()->message, HasSubstr("no delegate adaptor registered for () -> double (TweenGetter<double>)"));
  EXPECT_THAT(call.Error()->stack, HasSubstr("TweenProbe.StartDouble"));
}

// Adds nothing to Behaviour; it gives the routine test a component on which StartRoutine can be
// called.
class RoutineHost : public engine::Behaviour {};

TEST_F(ScriptBindingsTest, AScriptEnumeratorRunsAsAnEngineRoutineThroughItsExplicitCurrent) {
  LoadSample();
  auto type = m_host->appdomain->FindType("HotFix_Project.Countdown");
  ASSERT_TRUE(type.Ok());
  auto made = type->New();
  ASSERT_TRUE(made.Ok());
  RoutineAdapter adapter(std::get<engine::script::ManagedObject>(made.GetValue()), *type);
  // Current is handed back to the script to be turned into text, so a failed call shows its error
  // in the comparison instead of throwing from std::get.
  auto current = [&] {
    auto shown = CallScript("HotFix_Project.Countdown", "Show", {adapter.Current()});
    return shown.Ok() ? std::get<std::string>(shown.GetValue()) : shown.Error()->Text();
  };
  // The countdown starts at 3, so one step leaves 2 as its current value.
  ASSERT_TRUE(adapter.MoveNext());
  EXPECT_EQ(current(), "2");
  // Besides being checked itself, Reset puts the enumerator back to 3, so the routine started
  // below runs the whole countdown and reaches 2 a second time.
  adapter.Reset();
  EXPECT_EQ(current(), "3");

  auto* host = engine::SceneObject::Create("RoutineHost")->AddComponent<RoutineHost>();
  host->StartRoutine(RunScriptRoutine(adapter));
  // No frame has passed since StartRoutine, so the second line shows that the routine's first step
  // runs inside that call. The first line comes from the stepping by hand above.
  EXPECT_EQ(Count("[Countdown]2"), 2);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Count("[Countdown]0"), 1);
  // Running to the end disposes the enumerator, and does so once, even though frames go on after
  // the last step.
  EXPECT_EQ(Count("[Countdown]disposed"), 1);
}

TEST_F(ScriptBindingsTest, TextFormIsTheClassOverrideElseTheFullClassName) {
  LoadSample();
  struct Case {
    const char* className;
    const char* text;
  };
  // Named supplies its own text; Countdown does not, so it falls back to its class name with the
  // namespace.
  const Case cases[] = {{"HotFix_Project.Named", "named item"}, {"HotFix_Project.Countdown", "HotFix_Project.Countdown"}};
  for (const Case& c : cases) {
    auto type = m_host->appdomain->FindType(c.className);
    ASSERT_TRUE(type.Ok()) << c.className;
    auto made = type->New();
    ASSERT_TRUE(made.Ok()) << c.className;
    EXPECT_EQ(ScriptObjectText(std::get<engine::script::ManagedObject>(made.GetValue()), *type), c.text);
  }
  // Without MoveNext nothing can be stepped.
  auto named = m_host->appdomain->FindType("HotFix_Project.Named");
  // Building the adapter on a class without MoveNext succeeds. The error comes at the first step,
  // as a C++ exception.
  RoutineAdapter broken(std::get<engine::script::ManagedObject>(named->New().GetValue()), *named);
  EXPECT_THROW(broken.MoveNext(), std::runtime_error);
}

TEST_F(ScriptBindingsTest, ScriptObjectsKeyNativeContainersThroughTheirEquals) {
  LoadSample();
  auto cellType = *m_host->appdomain->FindType("HotFix_Project.Cell");
  auto namedType = *m_host->appdomain->FindType("HotFix_Project.Named");
  // Every call makes a new script object, so two cells with the same coordinates are equal only if
  // the comparison goes through the script's Equals and not through object identity.
  auto cell = [&](int x, int y) {
    auto made = CallScript("HotFix_Project.Cell", "At", {x, y});
    return IEquatableAdapter::Adapter(std::get<engine::script::ManagedObject>(made.GetValue()), cellType);
  };
  IEquatableAdapter::Adapter named(std::get<engine::script::ManagedObject>(namedType.New().GetValue()), namedType);
  // A null object that still carries a class, used for the null rows of the table.
  IEquatableAdapter::Adapter none({}, cellType);
  // The counter is kept by the script class, so it tells whether a comparison really entered the
  // script or was settled in native code.
  auto equalsCalls = [&] { return std::get<int32_t>(CallScript("HotFix_Project.Cell", "EqualsCalls").GetValue()); };

  struct Case {
    const char* name;
    IEquatableAdapter::Adapter a, b;
    bool equal;
    bool runsScript;
  };
  const Case cases[] = {
      {"same coordinates", cell(1, 2), cell(1, 2), true, true},
      {"other coordinates", cell(1, 2), cell(2, 1), false, true},
      {"null other", cell(1, 2), none, false, true},
      // Checked against Equals(Cell) before anything runs.
      {"other class", cell(1, 2), named, false, false},
      {"both null", none, none, true, false},
  };
  for (const Case& c : cases) {
    int before = equalsCalls();
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    // Only growth is checked, not the number of calls. A null on the right is still passed to the
    // script's Equals, while two nulls are equal without running it.
    EXPECT_EQ(equalsCalls() > before, c.runsScript) << c.name;
  }

  std::unordered_map<IEquatableAdapter::Adapter, int> counts;
  // Three insertions give two keys, since the second (1, 2) must find the first. This needs equal
  // cells to hash alike as well as compare equal.
  for (auto [x, y] : {std::pair{1, 2}, {3, 4}, {1, 2}}) ++counts[cell(x, y)];
  // The key objects are now held by nothing but the map, so the lookups below would fail if an
  // adapter did not keep its script object alive.
  engine::script::CollectGarbage();
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at(cell(1, 2)), 2);
  EXPECT_EQ(counts.at(cell(3, 4)), 1);
  EXPECT_EQ(cell(3, 4).ToString(), "HotFix_Project.Cell");
}

TEST_F(ScriptBindingsTest, ConvertorsCheckTheGenericSignatureWhenTheConvertedCallbackRuns) {
  LoadSample();
  // The flag picks the callback that is converted: true takes one that fits the setter, false one
  // taking an int, which does not.
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "StartConverted", {true}).Ok());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Count("[TweenProbe]converted complete at 1"), 1);

  // The first half logged a completion, which would spoil the zero count at the end of the second
  // half.
  m_lines.clear();
  // Converting succeeds; the first call of the converted setter raises.
  ASSERT_TRUE(CallScript("HotFix_Project.TweenProbe", "StartConverted", {false}).Ok());
  for (int i = 0; i < 10; ++i) Frame();
  const Line* cast = Find("InvalidCastException");
  ASSERT_NE(cast, nullptr);
  EXPECT_THAT(cast->text, HasSubstr("callback (int) cannot be converted to TweenSetter<float>, which is made from (float)"));
  EXPECT_EQ(Count("[TweenProbe]converted complete"), 0);

  auto unregistered = CallScript("HotFix_Project.TweenProbe", "ConvertUnregistered");
  // The call succeeds because the missing convertor reaches the test as a returned message, unlike
  // the missing adaptor above, which ends the call with an exception.
  ASSERT_TRUE(unregistered.Ok()) << unregistered.Error()->Text();
  EXPECT_EQ(std::get<std::string>(unregistered.GetValue()), "no delegate convertor registered for TweenSetter<double>");
}

TEST_F(ScriptBindingsTest, AFrameworkCallbackThatFailsIsLoggedAndTheScriptGoesOn) {
  LoadSample();
  // An Action the script no longer holds is finalized, which releases its native callback.
  // Made on a thread of its own, so no stale pointer on this stack keeps it alive.
  size_t before = LiveScriptActions();
  std::thread([&] {
    engine::script::Value dropped = NewScriptAction([] {});
    EXPECT_EQ(LiveScriptActions(), before + 1);
  }).join();
  ASSERT_TRUE(CallScript("HotFix_Project.Callbacks", "Collect").Ok());
  // The count falls as soon as the collection has finished, with no drain of the main thread
  // queue. What the callback captured is released later, as the next test shows.
  EXPECT_EQ(LiveScriptActions(), before);

  int runs = 0;
  // The lambda refers to the local counter, so it must not be called after this test returns.
  engine::script::Value action = NewScriptAction([&] {
    ++runs;
    throw std::runtime_error("native refused run " + std::to_string(runs));
  });
  auto call = CallScript("HotFix_Project.Callbacks", "RunTwice", {action});
  ASSERT_TRUE(call.Ok()) << call.Error()->Text();
  // Both runs happen although the first one threw: the exception stops at the border, is logged as
  // an error, and the script carries on to its last line.
  EXPECT_EQ(runs, 2);
  const Line* first = Find("native refused run 1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, engine::LogType::Error);
  EXPECT_EQ(Count("native refused run 2"), 1);
  EXPECT_EQ(Count("[Callbacks]after"), 1);
}

// Stands for engine state that a framework callback holds; records its destruction.
struct ReleaseProbe {
  std::atomic<int>* releases;
  std::atomic<std::thread::id>* releasedOn;
  ~ReleaseProbe() {
    // The thread id is stored before the count goes up, so whoever sees the new count also finds
    // the id in place.
    releasedOn->store(std::this_thread::get_id());
    ++*releases;
  }
};

TEST_F(ScriptBindingsTest, ACollectedFrameworkCallbackIsReleasedOnceOnTheMainThreadAtTheNextDrain) {
  LoadSample();
  engine::MainThreadQueue& queue = engine::MainThreadQueue::Instance();
  // Empties the queue of earlier work, so the pending entry seen below comes from this test.
  queue.Drain();
  std::atomic<int> releases = 0;
  std::atomic<std::thread::id> releasedOn;
  // Made on a thread of its own, so no stale pointer on this stack keeps the Action alive.
  std::thread([&] {
    // Shared ownership lets the callback be copied on its way without destroying the probe. The
    // local pointer goes when the thread ends, which leaves the callback as the last owner.
    auto probe = std::make_shared<ReleaseProbe>(&releases, &releasedOn);
    engine::script::Value dropped = NewScriptAction([probe] {});
  }).join();
  ASSERT_TRUE(CallScript("HotFix_Project.Callbacks", "Collect").Ok());
  // The finalizer has run; the callback waits for the main thread.
  EXPECT_EQ(releases, 0);
  EXPECT_GE(queue.PendingCount(), 1u);
  queue.Drain();
  EXPECT_EQ(releases, 1);
  // The Action was made on another thread, so an equal id shows that the release follows the
  // thread that drains the queue.
  EXPECT_EQ(releasedOn.load(), std::this_thread::get_id());
  // A second collection and drain must find nothing left to release.
  ASSERT_TRUE(CallScript("HotFix_Project.Callbacks", "Collect").Ok());
  queue.Drain();
  EXPECT_EQ(releases, 1);
}

TEST_F(ScriptBindingsTest, ContractMembersBehaveAsTheScriptExpects) {
  LoadSample();
  auto lookups = CallScript("HotFix_Project.Callbacks", "Lookups");
  ASSERT_TRUE(lookups.Ok()) << lookups.Error()->Text();
  EXPECT_EQ(std::get<std::string>(lookups.GetValue()), "3,0,null,one");
  LogCat::Init();
  ASSERT_TRUE(CallScript("HotFix_Project.Callbacks", "HideConsole").Ok());
  EXPECT_FALSE(LogCat::Instance()->openLogCat);

  auto folder = restest::FreshDir("script_assets");
  // The data paths are process-wide, so the old ones are kept and put back at the end for the
  // tests that follow.
  engine::DataPaths previous = engine::DataPaths::Current();
  engine::DataPaths::SetCurrent({folder / "data", folder / "packaged", folder / "builtin"});
  // The text is put only in the update folder under data, so reading it shows that this folder is
  // searched.
  restest::WriteBundle(folder / "data" / "update" / "texts.bundle", {{"Texts/hello.txt", "hi there"}});
  auto read = [&](const char* uri) {
    auto result = CallScript("HotFix_Project.Callbacks", "ReadText", {std::string(uri)});
    return result.Ok() ? std::get<std::string>(result.GetValue()) : result.Error()->Text();
  };
  EXPECT_EQ(read("Texts/hello.txt"), "hello.txt:hi there");
  // A missing asset gives the script null rather than an exception, and the single log line is
  // checked below.
  EXPECT_EQ(read("Texts/missing.txt"), "null");
  auto same = CallScript("HotFix_Project.Callbacks", "SameAsset", {std::string("Texts/hello.txt")});
  ASSERT_TRUE(same.Ok()) << same.Error()->Text();
  EXPECT_TRUE(std::get<bool>(same.GetValue()));
  EXPECT_EQ(Count("Instantiate Error, uri:Texts/missing.txt"), 1);
  engine::DataPaths::SetCurrent(previous);
}

}  // namespace
