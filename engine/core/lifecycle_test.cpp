/*
 * Steps the engine frame by frame and compares the order in which behaviour hooks run with an
 * expected trace. Behaviours, routines and callbacks append words to the shared s_trace, Frame
 * puts a bar before each step, and Joined makes one string of it to compare. Engine state is
 * global, so the fixture resets the engine around each test, and the hook table resets it again
 * before each row. Later tests check references to destroyed objects, delayed destruction,
 * exceptions in hooks, fixed steps, frame callbacks and hooks that change the scene during
 * destruction.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Shared by the tests here and filled in call order. It is cleared after Engine::Reset, not
// before, so that entries a reset might add are dropped too.
std::vector<std::string> s_trace;

// Puts a space before each entry but the first: "|" and "a.Start" give "| a.Start", with nothing
// trailing to upset an exact comparison.
std::string Joined() {
  std::ostringstream out;
  for (size_t i = 0; i < s_trace.size(); ++i) out << (i ? " " : "") << s_trace[i];
  return out.str();
}

// Records every hook as "<id>.<Hook>"; actions let a case run code inside a hook.
struct Tracer : Behaviour {
  explicit Tracer(std::string id) : m_id(std::move(id)) {}
  std::function<void(Tracer&)> onUpdate;
  std::function<void(Tracer&)> onAwake;
  std::function<void(Tracer&)> onDestroy;

  void Awake() override {
    Trace("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Trace("OnEnable"); }
  void Start() override { Trace("Start"); }
  void FixedUpdate() override { Trace("FixedUpdate"); }
  void Update() override {
    Trace("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Trace("LateUpdate"); }
  void OnDisable() override { Trace("OnDisable"); }
  void OnDestroy() override {
    Trace("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
  void OnApplicationQuit() override { Trace("OnApplicationQuit"); }
  void OnApplicationPause(bool paused) override { Trace(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool focus) override { Trace(focus ? "Focus(true)" : "Focus(false)"); }

  void Trace(const char* hook) { s_trace.push_back(m_id + "." + hook); }
  std::string m_id;
};

// Only Update: proves the loop skips phases a type does not override.
struct UpdateOnly : Behaviour {
  explicit UpdateOnly(std::string id) : m_id(std::move(id)) {}
  void Update() override { s_trace.push_back(m_id + ".Update"); }
  std::string m_id;
};

// Entries before the first bar come from calls made outside a frame. A step of 0.02 s equals one
// fixed step, so each Frame gives one FixedUpdate.
void Frame() {
  s_trace.push_back("|");
  Engine::Step(0.02);
}

// On an active object AddComponent runs Awake and OnEnable before it returns, so both are in the
// trace by the time the caller has the pointer. DeferHooks or a scene builder puts this off.
Tracer* Make(const std::string& name, const std::string& id, Transform* parent = nullptr) {
  return SceneObject::Create(name, parent)->AddComponent<Tracer>(id);
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    s_trace.clear();
  }
  void TearDown() override { Engine::Reset(); }
};

struct HookCase {
  const char* name;
  std::function<void()> run;
  const char* expected;
};

TEST_F(LifecycleTest, HookOrderTable) {
  const std::vector<HookCase> cases = {
      {"create, then frames",
       [] {
         Make("A", "a");
         Frame();
         Frame();
       },
       "a.Awake a.OnEnable | a.Start a.FixedUpdate a.Update a.LateUpdate | a.FixedUpdate a.Update a.LateUpdate"},
      {"created inactive: no hooks until activated",
       [] {
         SceneObject* o = SceneObject::Create("A");
         o->SetActive(false);
         o->AddComponent<Tracer>("a");
         Frame();
         o->SetActive(true);
         Frame();
       },
       "| a.Awake a.OnEnable | a.Start a.FixedUpdate a.Update a.LateUpdate"},
      {"disabled component: Awake only, then enable",
       [] {
         SceneObject* o = SceneObject::Create("A");
         // The held hooks run when defer is destroyed at the end of the lambda. Awake runs even
         // though the component is disabled; OnEnable does not.
         DeferHooks defer;  // so the component is disabled before its hooks run
         o->AddComponent<Tracer>("a")->SetEnabled(false);
       },
       "a.Awake"},
      {"parent deactivation propagates, parent first",
       [] {
         Tracer* p = Make("P", "p");
         Make("C", "c", p->GetTransform());
         Frame();
         // Outside a frame the change runs its hooks at once, so both OnDisable entries stand
         // before the next bar, and the frame after it is empty.
         p->GetSceneObject()->SetActive(false);
         Frame();
         p->GetSceneObject()->SetActive(true);
       },
       "p.Awake p.OnEnable c.Awake c.OnEnable | p.Start c.Start p.FixedUpdate c.FixedUpdate p.Update c.Update "
       "p.LateUpdate c.LateUpdate p.OnDisable c.OnDisable | p.OnEnable c.OnEnable"},
      {"re-enabled behaviour resumes next frame, Start not repeated",
       [] {
         Tracer* a = Make("A", "a");
         Frame();
         a->SetEnabled(false);
         a->SetEnabled(true);
         Frame();
       },
       "a.Awake a.OnEnable | a.Start a.FixedUpdate a.Update a.LateUpdate a.OnDisable a.OnEnable | a.FixedUpdate "
       "a.Update a.LateUpdate"},
      {"destroy: hooks stop at once, OnDisable/OnDestroy at end of frame",
       [] {
         Tracer* a = Make("A", "a");
         Make("B", "b");
         Frame();
         // Set after the first frame, so it fires in the second. There a.Update is the last
         // per-frame hook of a, while b still gets LateUpdate before a is torn down.
         a->onUpdate = [](Tracer& self) { Destroy(self.GetSceneObject()); };
         Frame();
         Frame();
       },
       "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.FixedUpdate b.FixedUpdate a.Update b.Update "
       "a.LateUpdate b.LateUpdate | a.FixedUpdate b.FixedUpdate a.Update b.Update b.LateUpdate a.OnDisable "
       "a.OnDestroy | b.FixedUpdate b.Update b.LateUpdate"},
      {"a component destroyed by an earlier one misses the rest of the frame",
       [] {
         Tracer* a = Make("A", "a");
         Tracer* b = Make("B", "b");
         Frame();
         // b has had its FixedUpdate in this frame when a.Update destroys it, so it loses Update
         // and LateUpdate but still gets OnDisable and OnDestroy at the end.
         a->onUpdate = [b](Tracer&) { Destroy(b); };
         Frame();
       },
       "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.FixedUpdate b.FixedUpdate a.Update b.Update "
       "a.LateUpdate b.LateUpdate | a.FixedUpdate b.FixedUpdate a.Update a.LateUpdate b.OnDisable b.OnDestroy"},
      {"destroy immediately, children with it",
       [] {
         Tracer* p = Make("P", "p");
         Make("C", "c", p->GetTransform());
         // Runs OnDisable for the whole subtree first and then OnDestroy for it, parent before
         // child in both passes. The empty frame that follows shows that nothing of it still runs.
         DestroyImmediate(p->GetSceneObject());
         Frame();
       },
       "p.Awake p.OnEnable c.Awake c.OnEnable p.OnDisable c.OnDisable p.OnDestroy c.OnDestroy |"},
      {"component added during Update starts next frame",
       [] {
         Tracer* a = Make("A", "a");
         a->onUpdate = [](Tracer& self) {
           self.onUpdate = nullptr;
           self.GetSceneObject()->AddComponent<UpdateOnly>("b");
         };
         Frame();
         Frame();
       },
       "a.Awake a.OnEnable | a.Start a.FixedUpdate a.Update a.LateUpdate | a.FixedUpdate a.Update b.Update "
       "a.LateUpdate"},
      {"deactivating itself in Awake skips OnEnable",
       [] {
         SceneObject* o = SceneObject::Create("A");
         // Built by hand because onAwake has to be set before AddComponent runs Awake. The
         // unique_ptr then hands ownership to the object.
         auto* t = new Tracer("a");
         t->onAwake = [](Tracer& self) { self.GetSceneObject()->SetActive(false); };
         o->AddComponent(std::unique_ptr<Component>(t));
         o->SetActive(true);
       },
       "a.Awake a.OnEnable"},
      {"scene change keeps DontDestroyOnLoad objects",
       [] {
         Tracer* k = Make("Keep", "k");
         DontDestroyOnLoad(k);
         Make("S", "s");
         Frame();
         LoadScene("Next");
         Frame();
       },
       "k.Awake k.OnEnable s.Awake s.OnEnable | k.Start s.Start k.FixedUpdate s.FixedUpdate k.Update s.Update "
       "k.LateUpdate s.LateUpdate s.OnDisable s.OnDestroy | k.FixedUpdate k.Update k.LateUpdate"},
      {"scene builder runs hooks after the whole scene exists",
       [] {
         RegisterScene("Level", [] {
           // Make would normally trace Awake here; inside a builder the hooks wait until it
           // returns, so "built" comes first.
           Tracer* root = Make("Root", "r");
           Make("Child", "c", root->GetTransform());
           s_trace.push_back("built");
         });
         LoadScene("Level");
       },
       "built r.Awake r.OnEnable c.Awake c.OnEnable"},
      {"application events",
       [] {
         Make("A", "a");
         Tracer* b = Make("B", "b");
         // A disabled component gets no pause or focus call but still gets OnApplicationQuit. The
         // second Quit below adds nothing.
         b->SetEnabled(false);
         Engine::SetApplicationPause(true);
         Engine::SetApplicationFocus(false);
         Engine::Quit();
         Engine::Quit();
       },
       "a.Awake a.OnEnable b.Awake b.OnEnable b.OnDisable a.Pause(true) a.Focus(false) a.OnApplicationQuit "
       "b.OnApplicationQuit"},
      {"destroy from OnDestroy is handled in the same end of frame",
       [] {
         Tracer* a = Make("A", "a");
         Tracer* b = Make("B", "b");
         Ref<SceneObject> bRef(b->GetSceneObject());
         a->onDestroy = [bRef](Tracer&) { Destroy(bRef.Get()); };
         Frame();
         // Requested between frames, so a has no per-frame hooks in the next one. b runs that
         // frame in full, since its own destruction is asked for when a.OnDestroy runs at the end.
         Destroy(a->GetSceneObject());
         Frame();
       },
       "a.Awake a.OnEnable b.Awake b.OnEnable | a.Start b.Start a.FixedUpdate b.FixedUpdate a.Update b.Update "
       "a.LateUpdate b.LateUpdate | b.FixedUpdate b.Update b.LateUpdate a.OnDisable a.OnDestroy b.OnDisable "
       "b.OnDestroy"},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    s_trace.clear();
    c.run();
    EXPECT_EQ(Joined(), c.expected);
  }
}

TEST_F(LifecycleTest, RefNullAfterDestroyAtEndOfFrameAndImmediately) {
  Tracer* a = Make("A", "a");
  Tracer* b = Make("B", "b");
  Ref<SceneObject> aObject(a->GetSceneObject());
  Ref<Tracer> aComponent(a);
  Ref<Transform> aTransform(a->GetTransform());
  Destroy(a->GetSceneObject());
  EXPECT_TRUE(aObject) << "Destroy takes effect at the end of the frame";
  EXPECT_TRUE(aObject->IsDestroyPending());
  Engine::Step(0.02);
  EXPECT_TRUE(aObject == nullptr);
  EXPECT_TRUE(aComponent == nullptr);
  EXPECT_TRUE(aTransform == nullptr);

  Ref<Tracer> bComponent(b);
  DestroyImmediate(b);
  EXPECT_TRUE(bComponent == nullptr);
  EXPECT_EQ(SceneObject::Find("B")->GetComponent<Tracer>(), nullptr) << "the object stays";
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
  Ref<SceneObject> o(SceneObject::Create("A"));
  // With steps of 0.02 the game time is 0.04 after two and 0.06 after three, so the delay ends
  // between them, clear of rounding at an exact multiple.
  Destroy(o.Get(), 0.05f);
  Engine::Step(0.02);
  Engine::Step(0.02);
  EXPECT_TRUE(o);
  Engine::Step(0.02);  // t = 0.06
  EXPECT_TRUE(o == nullptr);
}

TEST_F(LifecycleTest, ExceptionFromHookIsLoggedAndFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::pair<std::string, std::string>> logged;
  // Keeps the expected exception out of the terminal. Output is switched back on before the first
  // ASSERT, which could leave the test early.
  Log::SetTerminalOutput(false);
  auto sub = Log::SubscribeMainThread([&](const std::string& text, const std::string& context, LogType type) {
    if (type == LogType::Exception) logged.emplace_back(text, context);
  });
  SceneObject* parent = SceneObject::Create("Root");
  SceneObject::Create("Bad", parent->GetTransform())->AddComponent<Thrower>();
  Make("Good", "g");
  Engine::Step(0.02);
  Log::Unsubscribe(sub);
  Log::SetTerminalOutput(true);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].first, "boom");
  EXPECT_NE(logged[0].second.find("Thrower"), std::string::npos) << logged[0].second;
  EXPECT_NE(logged[0].second.find("Update"), std::string::npos) << logged[0].second;
  EXPECT_NE(logged[0].second.find("'Root/Bad'"), std::string::npos) << logged[0].second;
  EXPECT_NE(Joined().find("g.Update g.LateUpdate"), std::string::npos) << Joined();
}

TEST_F(LifecycleTest, FixedStepsAccumulateAndCatchUpIsCapped) {
  struct Counter : Behaviour {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  Counter* c = SceneObject::Create("C")->AddComponent<Counter>();
  Engine::Step(0.01);
  // 0.01 is less than one fixed step of 0.02; the next 0.01 completes it.
  EXPECT_EQ(c->fixed, 0);
  Engine::Step(0.01);
  EXPECT_EQ(c->fixed, 1);
  Engine::Step(0.05);  // 0.07 in all: steps at 0.04 and 0.06
  EXPECT_EQ(c->fixed, 3);
  Engine::Step(10.0);  // counts as maximumDeltaTime (1/3 s): at most 17 steps
  // The 0.01 left over plus 0.333 gives about 0.343 s, which holds 17 steps of 0.02 (0.34); the
  // bounds also accept 16.
  EXPECT_LE(c->fixed, 3 + 17);
  EXPECT_GE(c->fixed, 3 + 16);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 10.0f);
  Time::SetTimeScale(0);
  const int before = c->fixed;
  Engine::Step(0.1);
  EXPECT_EQ(c->fixed, before) << "paused game time runs no fixed steps";
  EXPECT_EQ(Time::frameCount(), 5);
}

// One turn of the loop spans one frame: it wakes after the Update callbacks, then again near the
// end of that same frame.
Routine TraceWaits() {
  for (;;) {
    co_await NextFrame{};
    s_trace.push_back("routine");
    co_await EndOfFrame{};
    s_trace.push_back("endOfFrameRoutine");
  }
}

struct Gui : Behaviour {
  void OnGUI() override { s_trace.push_back("OnGUI"); }
};
struct Doomed : Behaviour {
  void OnDestroy() override { s_trace.push_back("doomed.OnDestroy"); }
};

// The whole documented frame order in one trace.
TEST_F(LifecycleTest, FrameOrderWithCallbacksRoutinesGuiAndDestroys) {
  Tracer* a = Make("A", "a");
  SceneObject::Create("G")->AddComponent<Gui>();
  Doomed* doomed = SceneObject::Create("D")->AddComponent<Doomed>();
  Engine::Step(0.02);
  a->StartRoutine(TraceWaits());
  Destroy(doomed);
  s_trace.clear();
  std::vector<Engine::CallbackId> ids;
  for (int phase = FRAME_PHASE_COUNT - 1; phase >= 0; --phase) {  // added backwards: order comes from the phase
    auto p = static_cast<FramePhase>(phase);
    ids.push_back(Engine::AddFrameCallback(p, [p] { s_trace.push_back(FramePhaseName(p)); }));
  }
  Engine::Step(0.02);
  EXPECT_EQ(Joined(),
            "FrameStart a.FixedUpdate FixedStep a.Update Update routine a.LateUpdate LateUpdate WebRequests "
            "endOfFrameRoutine EndOfFrame doomed.OnDestroy GuiBegin OnGUI GuiEnd Render FrameEnd");

  s_trace.clear();
  // Declared first and captured by reference, because the id is known once AddFrameCallback
  // returns and the callback reads it later, during a frame. A callback may remove itself while it
  // runs, and "once" then appears in the first frame alone.
  Engine::CallbackId self = 0;
  self = Engine::AddFrameCallback(FramePhase::Update, [&] {
    s_trace.push_back("once");
    EXPECT_TRUE(Engine::RemoveFrameCallback(self));
  });
  for (Engine::CallbackId id : ids) EXPECT_TRUE(Engine::RemoveFrameCallback(id));
  EXPECT_FALSE(Engine::RemoveFrameCallback(ids[0]));
  Frame();
  Frame();
  EXPECT_EQ(Joined(),
            "| a.FixedUpdate a.Update once routine a.LateUpdate endOfFrameRoutine OnGUI | a.FixedUpdate a.Update "
            "routine a.LateUpdate endOfFrameRoutine OnGUI");
}

TEST_F(LifecycleTest, StepRejectsBadDeltaAndReentry) {
  EXPECT_THROW(Engine::Step(-1), std::invalid_argument);
  // NaN compares false with everything, so a plain test for less than zero would let it through.
  EXPECT_THROW(Engine::Step(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  bool threw = false;
  Engine::AddFrameCallback(FramePhase::Update, [&] {
    // Caught inside the callback, so the outer step carries on to its end. A delta of 0.02 is
    // valid, so the error comes from the nesting and not from the argument.
    try {
      Engine::Step(0.02);
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  Engine::Step(0.02);
  EXPECT_TRUE(threw);
  EXPECT_FALSE(Engine::InFrame());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Hooks that tear down or rebuild the world around themselves: nothing may touch freed
// memory (the asan preset checks) and every object must end up destroyed by Reset.
TEST_F(LifecycleTest, HooksThatMutateTheWorldWhileItIsDestroyed) {
  struct SelfDestroyingAwake : Behaviour {
    int touched = 0;
    void Awake() override {
      DestroyImmediate(GetSceneObject());
      touched = 1;  // still our memory
    }
  };
  SceneObject* o = SceneObject::Create("Doomed");
  // AddComponent returns a pointer to a component that Awake has already destroyed; a Ref made
  // from it must read as null.
  Ref<SelfDestroyingAwake> ref(o->AddComponent<SelfDestroyingAwake>());
  EXPECT_TRUE(ref == nullptr);

  struct Rebuilder : Behaviour {
    void OnDisable() override {
      GetSceneObject()->AddComponent<Tracer>("late");  // joins the dying object, no hooks
      SceneObject::Create("Orphan", GetTransform());   // created under it, dies with it
    }
    void OnDestroy() override {
      // Belongs to the scene that is active now, so the LoadScene below takes it away although it
      // is not under the dying host.
      SceneObject::Create("Survivor");
      DestroyImmediate(GetSceneObject());  // again, from inside its own destruction
      LoadScene("Elsewhere");
    }
  };
  SceneObject* host = SceneObject::Create("Host");
  Tracer* child = Make("Child", "c", host->GetTransform());
  host->AddComponent<Rebuilder>();
  Ref<Tracer> childRef(child);
  // Drops the Awake and OnEnable of c, so the final trace holds just the teardown. The tracer
  // "late" must add nothing to it.
  s_trace.clear();
  Destroy(host);
  Engine::Step(0.02);
  EXPECT_TRUE(childRef == nullptr);
  EXPECT_EQ(SceneObject::Find("Orphan"), nullptr);
  EXPECT_EQ(SceneObject::Find("Survivor"), nullptr) << "the load inside OnDestroy took it";
  EXPECT_EQ(GetActiveScene().Name(), "Elsewhere");
  EXPECT_EQ(Joined(), "c.OnDisable c.OnDestroy");
  // One more frame runs in the new scene to show that the loop survives the changes made during
  // destruction.
  Engine::Step(0.02);
}

}  // namespace
}  // namespace engine
