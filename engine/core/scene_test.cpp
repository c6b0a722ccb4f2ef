/*
 * Checks the order of hooks and the lifetime of objects while trees are built, scenes are loaded
 * and the engine is reset. Linked's hooks append to the shared s_events list, which tests compare
 * as a whole or by its tail; each test starts from a reset engine and an emptied list. Where an
 * object is expected to die, a Ref is used to observe it, because it reads null afterwards.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"

namespace engine {
namespace {

std::vector<std::string> s_events;

// Awake reads a field of the object its reference points to, as a cloned template would.
struct Linked : Behaviour {
  Ref<SceneObject> target;
  int value = 0;
  // Stays -1 when Awake finds no target.
  int seen = -1;
  void Awake() override {
    s_events.push_back(GetSceneObject()->Name() + ".Awake");
    if (target) seen = target->GetComponent<Linked>()->value;
  }
  void OnEnable() override { s_events.push_back(GetSceneObject()->Name() + ".OnEnable"); }
  void OnDestroy() override { s_events.push_back(GetSceneObject()->Name() + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // Cleared after the reset, because destroying leftover objects runs hooks that append to the
    // list.
    s_events.clear();
  }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(SceneTest, DeferHooksBuildsAWholeTreeBeforeAnyHook) {
  Linked* rootLink = nullptr;
  {
    DeferHooks outer;
    SceneObject* root = SceneObject::Create("Root");
    rootLink = root->AddComponent<Linked>();
    SceneObject* child = SceneObject::Create("Child", root->GetTransform());
    {
      DeferHooks inner;
      // Closing the inner scope must not run the hooks. The value is set after AddComponent
      // returns, so seen == 7 later proves that Root's Awake ran after the tree was filled in.
      child->AddComponent<Linked>()->value = 7;
    }
    EXPECT_TRUE(s_events.empty()) << "only the outermost scope runs hooks";
    SceneObject* off = SceneObject::Create("Off", root->GetTransform());
    off->AddComponent<Linked>();
    // Inactive when the outer scope closes, so it gets neither Awake nor OnEnable and is absent
    // from the expected list.
    off->SetActive(false);
    rootLink->target = child;
  }
  EXPECT_EQ(rootLink->seen, 7);
  EXPECT_EQ(s_events, (std::vector<std::string>{"Root.Awake", "Root.OnEnable", "Child.Awake", "Child.OnEnable"}));
}

TEST_F(SceneTest, LoadSceneFromInsideAHookOfAnObjectItDestroys) {
  struct Loader : Behaviour {
    int afterLoad = 0;
    void Update() override {
      LoadScene("Next");
      afterLoad = 1;  // this object is gone, but its memory lasts until the end of the frame
    }
    void OnDestroy() override { s_events.push_back("Loader.OnDestroy"); }
  };
  Ref<Loader> loader(SceneObject::Create("L")->AddComponent<Loader>());
  const int oldHandle = GetActiveScene().Handle();
  Engine::Step(0.02);
  EXPECT_TRUE(loader == nullptr);
  EXPECT_EQ(s_events, (std::vector<std::string>{"Loader.OnDestroy"}));
  EXPECT_EQ(GetActiveScene().Name(), "Next");
  EXPECT_NE(GetActiveScene().Handle(), oldHandle);
  EXPECT_EQ(GetActiveScene().RootCount(), 0);
}

TEST_F(SceneTest, DontDestroyOnLoadKeepsTheWholeHierarchy) {
  SceneObject* root = SceneObject::Create("Services");
  SceneObject* child = SceneObject::Create("Net", root->GetTransform());
  child->AddComponent<Linked>();
  DontDestroyOnLoad(child->GetComponent<Linked>());  // a child or a component stands for its root
  SceneObject::Create("Level");
  RegisterScene("Next", [] { SceneObject::Create("NextRoot"); });
  LoadScene("Next");
  EXPECT_NE(SceneObject::Find("Services/Net"), nullptr);
  EXPECT_EQ(SceneObject::Find("Level"), nullptr);
  EXPECT_NE(SceneObject::Find("NextRoot"), nullptr);
  EXPECT_EQ(child->GetScene(), &GetPersistentScene());
  EXPECT_EQ(GetPersistentScene().Name(), "DontDestroyOnLoad");
}

TEST_F(SceneTest, ResetDestroysEverythingWithHooks) {
  SceneObject* kept = SceneObject::Create("Kept");
  kept->AddComponent<Linked>();
  DontDestroyOnLoad(kept);
  SceneObject::Create("Plain")->AddComponent<Linked>();
  Ref<SceneObject> ref(kept);
  // Brings the frame count to 1, so that the 0 expected after the reset means something.
  Engine::Step(0.02);
  Engine::Reset();
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(GetActiveScene().RootCount(), 0);
  EXPECT_EQ(GetPersistentScene().RootCount(), 0);
  EXPECT_EQ(Time::frameCount(), 0);
  // Awake and OnEnable entries come first in the list, so only its last two are compared; the size
  // check keeps end() - 2 valid.
  ASSERT_GE(s_events.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(s_events.end() - 2, s_events.end()),
            (std::vector<std::string>{"Plain.OnDestroy", "Kept.OnDestroy"}))
      << "the active scene goes first, kept objects last";
}

}  // namespace
}  // namespace engine
