/*
 * Drives a ParticleManager through simulated engine time, using an effect template and a catalogue
 * written to bundles on disk. Each test plays effects, steps the clock in quarter seconds and then
 * looks at the pool's lists, the active flags and the weak references. The fixture owns its own
 * manager instead of the shared instance, so pools start empty, while the catalogue bundle it
 * swaps is shared and has to be put back.
 */
#include "framework/resources/particle_manager.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resources_test_util.h"

namespace {

using engine::Ref;
using engine::SceneObject;

constexpr int32_t BOOM = 4;

// Effect 4 is a real template in a real bundle; id 7 is catalogued but has no asset.
class ParticleManagerTest : public ::testing::Test {
 protected:
  // The order matters: both bundles are on disk before use, and the test catalogue replaces the
  // shared one before Init. The previous bundle is kept so that TearDown can restore it for other
  // tests.
  void SetUp() override {
    engine::Engine::Reset();
    m_saved = BundleMgr::instance().m_normalCfgBundle;
    restest::WriteBundle(m_folders.Packaged() / "ptcase.bundle",
                         {{"PtCase/Boom.prefab", R"({"template":1,"root":{"name":"Boom","children":[{"name":"Spark"}]}})"}});
    restest::WriteBundle(m_folders.Root() / "cfg" / "normalcfg.bundle", {{"Config/resources", R"(<root>
        <item id="4" editorPath="PtCase/Boom.prefab"/> <item id="7" editorPath="PtCase/None.prefab"/>
      </root>)"}});
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(m_folders.Root() / "cfg" / "normalcfg.bundle");
    ResourceManager::instance().Init();
  }
  void TearDown() override {
    BundleMgr::instance().m_normalCfgBundle = m_saved;
    engine::Engine::Reset();
  }

  static void Run(float seconds) {
    // Adding 0.5 rounds to the nearest step count before the cast truncates: 2.75 s gives 11.5, so
    // 11 steps of 0.25 s.
    for (int i = 0; i < static_cast<int>(seconds / 0.25f + 0.5f); ++i) engine::Engine::Step(0.25);
  }
  // Counts list entries as they stand, including references to destroyed objects, because only Get
  // drops those. An id that was never pooled counts as 0.
  size_t Pooled(int32_t id) const {
    auto it = particles.m_particleCache.m_particleCacheMap.find(id);
    return it == particles.m_particleCache.m_particleCacheMap.end() ? 0 : it->second.size();
  }

  restest::DataFolders m_folders{"particle_manager"};
  std::shared_ptr<engine::AssetBundle> m_saved;
  ParticleManager particles;
};

TEST_F(ParticleManagerTest, CachedPlaysArePooledWhenTheirTimeIsUpAndReusedOldestFirst) {
  Ref<SceneObject> first = particles.PlayParticle(BOOM, 3, true);
  Ref<SceneObject> second = particles.PlayParticle(BOOM, 3, true);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetTransform()->Parent()->GetSceneObject()->Name(), "ParticleRoot");
  EXPECT_EQ(first->GetTransform()->Parent(), second->GetTransform()->Parent());

  // Eleven steps add up to 2.75 s, still under the 3 s limit. The twelfth reaches exactly 3, which
  // already counts as expired because Update returns early only while the run time is below the
  // limit.
  Run(2.75f);
  EXPECT_TRUE(first->ActiveSelf() && second->ActiveSelf());
  EXPECT_EQ(Pooled(BOOM), 0u);
  Run(0.25f);
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_EQ(Pooled(BOOM), 2u);

  SceneObject* third = particles.PlayParticle(BOOM, 3, true);
  EXPECT_EQ(third, first.Get()) << "the older pooled instance comes back";
  EXPECT_TRUE(third->ActiveSelf());
  EXPECT_EQ(Pooled(BOOM), 1u);
  EXPECT_EQ(third->GetComponents<ParticleTimer>().size(), 1u) << "a pooled instance keeps its one timer";
  Run(2.75f);
  EXPECT_TRUE(third->ActiveSelf()) << "a fresh countdown";
  Run(0.25f);
  EXPECT_FALSE(third->ActiveSelf());
  EXPECT_EQ(Pooled(BOOM), 2u);
}

TEST_F(ParticleManagerTest, UncachedAndZeroDurationPlaysCloneAndAreNotPooled) {
  // Each row misses one or both conditions for pooling, a true cache flag and a positive duration,
  // so no timer is added. Only the uncached 2 s row has a delayed destroy: it is alive at 1.75 s
  // and gone at 5 s.
  struct Case {
    const char* name;
    float duration;
    bool cache;
    bool aliveAfter;  // after 5 s
  };
  const Case cases[] = {
      {"uncached, 2 s", 2, false, false},
      {"cached, 0 s", 0, true, true},
      {"cached, negative", -1, true, true},
      {"uncached, 0 s", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<SceneObject> effect = particles.PlayParticle(BOOM, c.duration, c.cache);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetComponent<ParticleTimer>(), nullptr);
    Run(1.75f);
    EXPECT_TRUE(effect) << "still playing";
    Run(3.25f);
    EXPECT_EQ(static_cast<bool>(effect), c.aliveAfter);
    if (effect) {
      EXPECT_TRUE(effect->ActiveSelf());
    }
    EXPECT_EQ(Pooled(BOOM), 0u);
    // Clears away effects that have no deadline before the next row starts.
    if (effect) engine::DestroyImmediate(effect.Get());
  }

  // A pooled instance is never handed to an uncached play.
  Ref<SceneObject> cached = particles.PlayParticle(BOOM, 1, true);
  Run(1);
  ASSERT_EQ(Pooled(BOOM), 1u);
  EXPECT_NE(particles.PlayParticle(BOOM, 1, false), cached.Get());
  EXPECT_NE(particles.PlayParticle(BOOM, 0, true), cached.Get());
  EXPECT_EQ(Pooled(BOOM), 1u);
}

TEST_F(ParticleManagerTest, DeactivatingTheParentPoolsOnceAtOnce) {
  Ref<SceneObject> effect = particles.PlayParticle(BOOM, 3, true);
  ASSERT_TRUE(effect);
  Run(1);
  SceneObject* root = effect->GetTransform()->Parent()->GetSceneObject();
  // Disabling the root disables the effect beneath it, so OnDisable finishes the timer after 1 s
  // instead of 3.
  root->SetActive(false);
  EXPECT_EQ(Pooled(BOOM), 1u) << "pooled when disabled";
  root->SetActive(true);
  EXPECT_FALSE(effect->ActiveSelf());
  // The total of 5 s is past the 3 s limit, so a countdown still running would have shown up as a
  // second pool entry.
  Run(4);
  EXPECT_EQ(Pooled(BOOM), 1u) << "the countdown does not pool it again";
  EXPECT_EQ(particles.PlayParticle(BOOM, 3, true), effect.Get());
}

TEST_F(ParticleManagerTest, ClearCacheThenPlayInOneFrameMakesANewRoot) {
  Ref<SceneObject> pooled = particles.PlayParticle(BOOM, 1, true);
  Run(1);
  // Takes the instance that was just pooled, so `pooled` and `playing` refer to the same object
  // and the pool is empty again. The next play therefore has to clone, and that clone is back in
  // the pool after 1 s while `playing` still has 4 s left.
  Ref<SceneObject> playing = particles.PlayParticle(BOOM, 5, true);
  ASSERT_TRUE(pooled && playing);
  ASSERT_EQ(Pooled(BOOM), 0u);
  Ref<SceneObject> again = particles.PlayParticle(BOOM, 1, true);
  Run(1);
  Ref<engine::Transform> oldRoot = playing->GetTransform()->Parent();

  particles.ClearCache();
  Ref<SceneObject> fresh = particles.PlayParticle(BOOM, 3, true);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.Get(), again.Get()) << "the pool was emptied";
  EXPECT_NE(fresh->GetTransform()->Parent(), oldRoot.Get());
  // Destruction requested by ClearCache is carried out during this step, so the old references are
  // checked for null only afterwards.
  engine::Engine::Step(0.25);
  EXPECT_FALSE(oldRoot);
  EXPECT_FALSE(pooled);
  EXPECT_FALSE(playing);
  EXPECT_FALSE(again);
  ASSERT_TRUE(fresh) << "the new effect outlives the frame";
  EXPECT_TRUE(fresh->ActiveInHierarchy());
  EXPECT_EQ(particles.PlayParticle(BOOM, 3, true)->GetTransform()->Parent(), fresh->GetTransform()->Parent());
}

TEST_F(ParticleManagerTest, DeadAndUnknownEntries) {
  Ref<SceneObject> effect = particles.PlayParticle(BOOM, 1, true);
  Run(1);
  ASSERT_EQ(Pooled(BOOM), 1u);
  // The pool still holds an entry for this object, but its reference now reads as null. The next
  // play drops it and clones, which leaves the list empty.
  engine::DestroyImmediate(effect.Get());
  SceneObject* next = particles.PlayParticle(BOOM, 1, true);
  ASSERT_NE(next, nullptr) << "a destroyed pooled instance counts as none";
  EXPECT_EQ(Pooled(BOOM), 0u);

  ParticleCache cache;
  auto* timer = SceneObject::Create("Dying")->AddComponent<ParticleTimer>();
  // The object is only marked for destruction here and the timer pointer is still usable, which
  // exercises the pending check in Add rather than the null one.
  engine::Destroy(timer->GetSceneObject());
  cache.Add(BOOM, timer);
  EXPECT_EQ(cache.Get(BOOM), nullptr) << "an object being destroyed is not pooled";

  restest::LogCapture log;
  // Id 7 fails at its asset and id 99 at the catalogue; one goes through the pooled path and the
  // other through the uncached one.
  EXPECT_EQ(particles.PlayParticle(7, 1, true), nullptr);
  EXPECT_EQ(particles.PlayParticle(99, 1, false), nullptr);
  EXPECT_FALSE(log.Errors().empty());
}

}  // namespace
