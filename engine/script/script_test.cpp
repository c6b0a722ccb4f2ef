/*
 * Runs the script layer against a real Mono runtime and the compiled test assembly. One global
 * environment starts the runtime before the first test. Each ScriptTest then gets a new domain
 * with the assembly loaded into it, and reaches the managed code through Call or through types
 * found in that domain. Tests of unloading reset m_domain themselves and then check what the
 * handles and methods they kept still answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "engine/script/domain.h"
#include "engine/script/internal_call.h"
#include "engine/script/runtime.h"
#include "engine/script/weak_object.h"

namespace engine::script {
namespace {

using ::testing::HasSubstr;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A missing file throws here, so it cannot pass for an empty assembly further on.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing test file " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Native side of ScriptTests.Native::Fail. Both throws happen inside GuardInternalCall, because a
// C++ exception must not unwind through managed frames; dead picks which of the two exception
// types the guard has to translate.
int32_t NativeFail(MonoString* message, bool dead) {
  return GuardInternalCall([&]() -> int32_t {
    if (dead) throw DeadObjectError(ToUtf8(message));
    throw std::runtime_error(ToUtf8(message));
  });
}

// The runtime can start only once per process.
class RuntimeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
#ifdef ENGINE_SCRIPT_UNDER_TSAN
    GTEST_SKIP() << "the script runtime deadlocks under ThreadSanitizer";
#endif
    ASSERT_TRUE(InitRuntime({}).Ok());
    RegisterInternalCall("ScriptTests.Native::Fail", reinterpret_cast<const void*>(&NativeFail));
  }
};
// The variable exists only so that its initialiser registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture for each test, so the counter has to be static to give the
    // assemblies different names: ScriptTests#1, then ScriptTests#2 and so on.
    static int s_generation = 0;
    auto domain = Domain::Create("test");
    ASSERT_TRUE(domain.Ok()) << domain.Error();
    m_domain = std::move(*domain);
    auto dll = ReadBytes(SCRIPT_TEST_DLL);
    // The symbol file lets the stack test expect source lines.
    auto mdb = ReadBytes(std::string(SCRIPT_TEST_DLL) + ".mdb");
    auto loaded = m_domain->LoadAssembly(dll, mdb, "ScriptTests#" + std::to_string(++s_generation));
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  }

  CallResult Call(std::string_view type, std::string_view method, std::vector<Value> args = {}) {
    return m_domain->InvokeStatic(type, method, args);
  }

  // Owned through a pointer so that a test can unload the domain early with reset().
  std::unique_ptr<Domain> m_domain;
};

TEST_F(ScriptTest, PrimitivesRoundTrip) {
  EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Calc", "Add", {2, 40}).GetValue()), 42);
  // 2^40 does not fit in 32 bits, so a value cut to int32 on the way in or out would fail here.
  EXPECT_EQ(std::get<int64_t>(Call("ScriptTests.Calc", "Widen", {int64_t{1} << 40}).GetValue()), int64_t{1} << 41);
  EXPECT_EQ(std::get<float>(Call("ScriptTests.Calc", "Half", {3.0f}).GetValue()), 1.5f);
  EXPECT_EQ(std::get<double>(Call("ScriptTests.Calc", "Twice", {0.25}).GetValue()), 0.5);
  EXPECT_EQ(std::get<bool>(Call("ScriptTests.Calc", "Not", {false}).GetValue()), true);
  // Text outside ASCII checks the UTF-8 conversion in both directions; the next line checks that
  // monostate arrives as a null string.
  EXPECT_EQ(std::get<std::string>(Call("ScriptTests.Calc", "Echo", {std::string("日本")}).GetValue()), "[日本]");
  EXPECT_EQ(std::get<std::string>(Call("ScriptTests.Calc", "Echo", {std::monostate{}}).GetValue()), "<null>");
  // Needs the runtime config: without it number formatting fails to initialise.
  EXPECT_EQ(std::get<std::string>(Call("ScriptTests.Calc", "FormatFloat", {1.5f}).GetValue()), "1.50");
  // Describe takes an object, so the int32 has to be boxed, and the answer names the class it was
  // boxed as.
  EXPECT_EQ(std::get<std::string>(Call("ScriptTests.Calc", "Describe", {7}).GetValue()), "System.Int32:7");
}

TEST_F(ScriptTest, Vector2CrossesAsTheScriptsTwoFloatStruct) {
  EXPECT_EQ(std::get<Vector2>(Call("ScriptTests.Calc", "Swap", {Vector2{1.5f, -2}}).GetValue()), (Vector2{-2, 1.5f}));
  // The struct stands between two integers, which checks that each argument keeps its own slot.
  EXPECT_EQ(std::get<float>(Call("ScriptTests.Calc", "Length2", {1, Vector2{3, 4}, 3}).GetValue()), 1325.0f);
  EXPECT_EQ(DescribeValue(Vector2{3, -0.5f}), "(3, -0.5)");
  // Neither an object parameter (no class to box it as) nor another struct takes it.
  EXPECT_THAT(Call("ScriptTests.Calc", "Describe", {Vector2{1, 2}}).Error()->message, HasSubstr("argument 1 is (1, 2)"));
  // IntPair is a value type too, but its name is not Vector2, so the native vector is refused.
  EXPECT_THAT(Call("ScriptTests.Calc", "TakePair", {Vector2{1, 2}}).Error()->message, HasSubstr("expected ScriptTests.IntPair"));
}

TEST_F(ScriptTest, ArgumentsThatDoNotFitNameTheMethodAndRunNothing) {
  struct Case {
    const char* method;
    std::vector<Value> args;
    const char* expected;
  };
  // Arguments are not converted to make them fit: a float is no int, an int is no bool, and a
  // double is not narrowed to a float. Argument numbers in the messages count from 1.
  const Case cases[] = {
      {"Add", {1, std::string("2")}, "argument 2 is \"2\", expected System.Int32"},
      {"Add", {1, 2.0f}, "argument 2 is 2f, expected System.Int32"},
      {"Add", {std::monostate{}, 2}, "argument 1 is null, expected System.Int32"},
      {"Not", {1}, "expected System.Boolean"},
      {"Half", {1.0}, "expected System.Single"},
  };
  for (const Case& c : cases) {
    CallResult result = Call("ScriptTests.Calc", c.method, c.args);
    ASSERT_FALSE(result.Ok()) << c.method;
    EXPECT_EQ(result.Error()->kind, ScriptError::Kind::BadArguments);
    EXPECT_THAT(result.Error()->message, HasSubstr(std::string("ScriptTests.Calc:") + c.method));
    EXPECT_THAT(result.Error()->message, HasSubstr(c.expected));
  }
  auto counter = Call("ScriptTests.Counter", "Make", {5});
  // A held object is checked against the class of the parameter, and the message gives the
  // object's class in place of a value.
  CallResult wrongClass = Call("ScriptTests.Calc", "Echo", {counter.GetValue()});
  EXPECT_THAT(wrongClass.Error()->message, HasSubstr("argument 1 is ScriptTests.Counter, expected System.String"));
}

TEST_F(ScriptTest, MissingTypesAndMethodsAreReportedNotThrown) {
  EXPECT_EQ(Call("ScriptTests.Nope", "Add", {1, 2}).Error()->kind, ScriptError::Kind::MissingMember);
  // Lookup goes by name and argument count together, so Add with one argument is a missing member
  // and not a bad argument.
  EXPECT_EQ(Call("ScriptTests.Calc", "Add", {1}).Error()->kind, ScriptError::Kind::MissingMember);
  EXPECT_THAT(Call("ScriptTests.Calc", "Nope").Error()->message, HasSubstr("ScriptTests.Calc.Nope"));
  EXPECT_FALSE(m_domain->FindType("").Ok());
  // Nested types are named with a slash, as Mono writes them, and not with the dot of C#.
  auto nested = m_domain->FindType("ScriptTests.Counter/Nested");
  ASSERT_TRUE(nested.Ok()) << nested.Error();
  EXPECT_EQ(std::get<std::string>(nested->FindMethod("Name", 0).InvokeStatic().GetValue()), "nested");
}

TEST_F(ScriptTest, ManagedExceptionsCarryMessageAndScriptStack) {
  CallResult result = Call("ScriptTests.Calc", "Throw", {std::string("boom")});
  ASSERT_FALSE(result.Ok());
  const ScriptError& error = *result.Error();
  EXPECT_EQ(error.kind, ScriptError::Kind::Exception);
  EXPECT_EQ(error.exceptionType, "System.InvalidOperationException");
  EXPECT_EQ(error.message, "boom");
  // Inner is the frame below Throw; both have to appear, so the stack is that of the throw and not
  // only of the entry method.
  EXPECT_THAT(error.stack, HasSubstr("ScriptTests.Calc.Inner"));
  EXPECT_THAT(error.stack, HasSubstr("ScriptTests.Calc.Throw"));
  // Symbols were loaded: the stack names the source line.
  EXPECT_THAT(error.stack, HasSubstr("ScriptTests.cs:"));
  EXPECT_THAT(error.Text(), HasSubstr("System.InvalidOperationException: boom\n"));
}

TEST_F(ScriptTest, FastPathHooksRunAndReportExceptions) {
  auto type = m_domain->FindType("ScriptTests.Calc");
  ASSERT_TRUE(type.Ok());
  // Tick takes nothing and Flip takes one bool, the two shapes that ScriptMethod calls through a
  // thunk instead of the generic invoke.
  ScriptMethod tick = type->FindMethod("Tick", 0);
  ScriptMethod flip = type->FindMethod("Flip", 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick.InvokeStatic().Ok());
  ASSERT_TRUE(flip.InvokeStatic(std::vector<Value>{true}).Ok());
  ASSERT_TRUE(flip.InvokeStatic(std::vector<Value>{false}).Ok());
  // An int does not match the bool shape, so this call drops to the generic path, where
  // marshalling refuses it before Flip runs.
  CallResult wrong = flip.InvokeStatic(std::vector<Value>{1});
  EXPECT_EQ(wrong.Error()->kind, ScriptError::Kind::BadArguments);
  // Three ticks count 3 and the two accepted Flip calls bring the other 101; the refused call must
  // have added nothing.
  EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Calc", "ReadCounter").GetValue()), 3 + 1 + 100);
  CallResult thrown = type->FindMethod("Throw", 1).InvokeStatic(std::vector<Value>{std::string("x")});
  EXPECT_EQ(thrown.Error()->message, "x");
}

TEST_F(ScriptTest, InstancesSurviveCollectionsAndAreFreedWithTheirHolder) {
  auto type = m_domain->FindType("ScriptTests.Counter");
  ASSERT_TRUE(type.Ok());
  // Finalized objects are counted as a difference from this value, so any that were finalized
  // earlier do not matter.
  int32_t finalizedBefore = std::get<int32_t>(Call("ScriptTests.Counter", "Settle").GetValue());
  // On a thread of its own, so no stale pointer on this stack keeps the object alive for the
  // collector's conservative stack scan.
  std::thread([&] {
    CallResult made = type->New();
    ASSERT_TRUE(made.Ok()) << made.Error()->Text();
    ManagedObject counter = std::get<ManagedObject>(made.GetValue());
    // A second holder of the same object: the 5 added through counter below must be visible when
    // Get is called through copy.
    ManagedObject copy = counter;
    CollectGarbage();
    ASSERT_TRUE(type->FindMethod("Add", 1).Invoke(counter, std::vector<Value>{5}).Ok());
    EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Counter", "Settle").GetValue()), finalizedBefore);
    // The sum is 15 after adding 5, so the new object started at 10, which only its constructor
    // can have set.
    EXPECT_EQ(std::get<int32_t>(type->FindMethod("Get", 0).Invoke(copy, {}).GetValue()), 15);
    EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Counter", "Read", {counter}).GetValue()), 15);
    EXPECT_EQ(counter.ClassName(), "ScriptTests.Counter");
  }).join();
  // The last holder is gone: the object is collected and finalized.
  EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Counter", "Settle").GetValue()), finalizedBefore + 1);
  // An empty handle crosses as null, which Read answers with -1.
  EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Counter", "Read", {ManagedObject{}}).GetValue()), -1);
}

TEST_F(ScriptTest, AWatchedObjectIsFollowedWhileHeldAndForgottenWhenCollected) {
  auto type = m_domain->FindType("ScriptTests.Counter");
  ASSERT_TRUE(type.Ok());
  // These three outlive the thread. counter is local to it, so its object loses the last strong
  // holder at the join, while keeper still holds the other one.
  WeakManagedObject watched;
  WeakManagedObject kept;
  ManagedObject keeper;
  // On a thread of its own, as above, so only the handles decide what survives.
  std::thread([&] {
    ManagedObject counter = std::get<ManagedObject>(type->New().GetValue());
    keeper = std::get<ManagedObject>(type->New().GetValue());
    watched = WeakManagedObject::Watch(counter.Get(), m_domain->Life());
    kept = WeakManagedObject::Watch(keeper.Get(), m_domain->Life());
    // A full collection moves young objects: the handle still finds this one.
    CollectGarbage();
    // Both addresses are read after the collection, so the check holds even if the object has
    // moved.
    EXPECT_EQ(watched.Get(), counter.Get());
  }).join();
  CollectGarbage();
  EXPECT_EQ(watched.Get(), nullptr);
  EXPECT_EQ(kept.Get(), keeper.Get());
  EXPECT_TRUE(kept.BelongsTo(*m_domain->Life()));
  // Unloading the domain empties the weak handle although keeper was never released.
  m_domain.reset();
  EXPECT_EQ(kept.Get(), nullptr);
}

TEST_F(ScriptTest, InstanceCallsCheckTheirReceiver) {
  auto type = m_domain->FindType("ScriptTests.Counter");
  ScriptMethod get = type->FindMethod("Get", 0);
  // The receiver is checked before the call, so a null instance comes back as an error result and
  // not as a managed exception.
  EXPECT_THAT(get.Invoke({}, {}).Error()->message, HasSubstr("instance is null"));
  ManagedObject text = m_domain->NewString("hi");
  EXPECT_THAT(get.Invoke(text, {}).Error()->message, HasSubstr("instance is System.String"));
  EXPECT_THAT(m_domain->FindType("ScriptTests.Shape")->New().Error()->message, HasSubstr("cannot be instantiated"));
  // Both of New's own refusals start with the class name, which is all this line relies on.
  EXPECT_THAT(m_domain->FindType("ScriptTests.Calc")->New().Error()->message, HasSubstr("ScriptTests.Calc"));
}

TEST_F(ScriptTest, ValueTypesTravelBoxed) {
  CallResult pair = Call("ScriptTests.Pair", "Make", {3, 4});
  ASSERT_TRUE(pair.Ok());
  // The struct came back as a held box; a collection between the two calls shows that the handle
  // keeps it alive. Sum then receives the 3 and 4 unboxed from it.
  CollectGarbage();
  EXPECT_EQ(std::get<int32_t>(Call("ScriptTests.Pair", "Sum", {pair.GetValue()}).GetValue()), 7);
}

TEST_F(ScriptTest, InternalCallErrorsBecomeManagedExceptions) {
  // CallFail catches the exception in script and returns a text. The prefix shows which managed
  // type arrived: caught for a plain runtime_error, dead for a DeadObjectError.
  EXPECT_EQ(std::get<std::string>(Call("ScriptTests.Native", "CallFail", {std::string("bad id 7"), false}).GetValue()),
            "caught:bad id 7");
  EXPECT_THAT(std::get<std::string>(Call("ScriptTests.Native", "CallFail", {std::string("gone"), true}).GetValue()),
              HasSubstr("dead:gone"));
  // Uncaught, it reaches the caller as a script error, not a C++ exception.
  CallResult raw = Call("ScriptTests.Native", "Fail", {std::string("raw"), false});
  ASSERT_FALSE(raw.Ok());
  EXPECT_EQ(raw.Error()->message, "raw");
}

TEST_F(ScriptTest, GenerationsLiveInTheirOwnDomains) {
  ASSERT_TRUE(Call("ScriptTests.Calc", "Tick").Ok());
  ManagedObject kept = std::get<ManagedObject>(Call("ScriptTests.Counter", "Make", {3}).GetValue());
  auto second = Domain::Create("second");
  ASSERT_TRUE(second.Ok());
  auto dll = ReadBytes(SCRIPT_TEST_DLL);
  // No symbols are passed, so an empty span has to be accepted for them.
  ASSERT_TRUE((*second)->LoadAssembly(dll, {}, "ScriptTests#second").Ok());
  // Statics are per domain: the new generation starts from zero.
  auto type = (*second)->FindType("ScriptTests.Calc");
  ASSERT_TRUE(type->FindMethod("Tick", 0).InvokeStatic().Ok());
  // Taken before the unload on purpose: the method outlives its domain and must notice that by
  // itself.
  ScriptMethod oldAdd = m_domain->FindType("ScriptTests.Calc")->FindMethod("Add", 2);
  m_domain.reset();
  CollectGarbage();
  // The handle was never reset; it turns false because its domain is gone.
  EXPECT_FALSE(kept);
  // Metadata of the unloaded generation is never touched again.
  CallResult stale = oldAdd.InvokeStatic(std::vector<Value>{1, 1});
  ASSERT_FALSE(stale.Ok());
  EXPECT_THAT(stale.Error()->message, HasSubstr("unloaded"));
  // The second domain still runs code after the first one was unloaded.
  EXPECT_EQ(std::get<int32_t>((*second)->InvokeStatic("ScriptTests.Calc", "Add", std::vector<Value>{1, 1}).GetValue()), 2);
}

TEST_F(ScriptTest, MalformedAssembliesAreRefused) {
  // Sixty-four equal bytes form no assembly image. The load must fail with an error that quotes
  // the given name, and empty input must fail as well.
  std::vector<uint8_t> junk(64, 0x4d);
  auto loaded = m_domain->LoadAssembly(junk, {}, "junk");
  ASSERT_FALSE(loaded.Ok());
  EXPECT_THAT(loaded.Error(), HasSubstr("'junk'"));
  EXPECT_FALSE(m_domain->LoadAssembly({}, {}, "empty").Ok());
}

TEST_F(ScriptTest, OtherThreadsAttachBeforeCalling) {
  int32_t sum = 0;
  // The worker never attaches itself: the call does that on its first use of the thread. A failed
  // call leaves sum at 0, and the join makes the read below free of a race.
  std::thread worker([&] {
    CallResult result = Call("ScriptTests.Calc", "Add", {20, 22});
    if (result.Ok()) sum = std::get<int32_t>(result.GetValue());
  });
  worker.join();
  EXPECT_EQ(sum, 42);
}

// Needs no domain, so it is a plain TEST. The environment has already started the runtime without
// the debugger; the first call here is therefore a repeat with equal options, the second a
// conflict.
TEST(Runtime, SecondInitWithOtherOptionsIsRefused) {
  EXPECT_TRUE(InitRuntime({}).Ok());
  auto debug = InitRuntime({.debug = true});
  ASSERT_FALSE(debug.Ok());
  EXPECT_THAT(debug.Error(), HasSubstr("debug=false"));
}

}  // namespace
}  // namespace engine::script
