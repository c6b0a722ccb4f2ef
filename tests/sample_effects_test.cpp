// The sample effects as the packed bundles hold them: a pooled explosion and a sparkle that an
// animation event starts.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "framework/resources/animation_event_trigger.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/particle_manager.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_types.h"
#include "framework/resources/resources_test_util.h"

namespace {

TEST(SampleEffectsTest, ThePooledExplosionAndTheEventStartedSparkle) {
  engine::Engine::Reset();
  RegisterResourceTypes();
  restest::DataFolders folders("sample_effects");
  std::filesystem::create_directories(folders.Packaged());
  std::filesystem::copy_file(SAMPLE_EFFECT_BUNDLE, folders.Packaged() / "effect.bundle");
  auto saved = BundleMgr::instance().m_normalCfgBundle;
  // The config bundle is put in place directly, without a preload, and before Init, which needs it
  // to find the paths behind ids 4001 and 4002. The earlier value is kept because the manager is
  // shared by the whole program.
  BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(SAMPLE_CONFIG_BUNDLE);
  ResourceManager::instance().Init();
  ParticleManager particles;
  restest::LogCapture log;

  engine::Ref<engine::SceneObject> boom = particles.PlayParticle(4001, 0.5f, true);
  ASSERT_TRUE(boom);
  EXPECT_EQ(boom->GetComponentsInChildren<engine::render::ParticleSystem>().size(), 2u);
  // Two steps of 0.25 make up the 0.5 seconds asked for, after which the explosion must be
  // inactive but still exist, so that the next call can return the same object.
  for (int i = 0; i < 2; ++i) engine::Engine::Step(0.25);
  EXPECT_FALSE(boom->ActiveSelf());
  EXPECT_EQ(particles.PlayParticle(4001, 0.5f, true), boom.Get()) << "pooled, then reused";

  engine::SceneObject* sparkle = particles.PlayParticle(4002, 0, false);
  ASSERT_NE(sparkle, nullptr);
  auto* trigger = sparkle->GetComponentInChildren<AnimationEventTrigger>();
  auto* system = sparkle->GetComponent<engine::render::ParticleSystem>();
  ASSERT_TRUE(trigger && system);
  // The sparkle's clip raises its event a quarter second in.
  engine::Engine::Step(0.125);
  EXPECT_FALSE(system->isPlaying());
  // The two steps add up to exactly 0.25, since 0.125 has an exact binary form, so the event falls
  // due in this frame and not one later.
  engine::Engine::Step(0.125);
  EXPECT_EQ(system->playCount(), 1);
  EXPECT_TRUE(system->isPlaying());
  // Calling the handler directly plays the system again, which takes the count from 1 to 2 without
  // waiting for the clip.
  trigger->AniMsgStr("sparkle");
  EXPECT_EQ(system->playCount(), 2);
  // The sparkle is destroyed before the log is checked, so errors raised by its destruction count
  // too.
  engine::DestroyImmediate(sparkle);
  EXPECT_TRUE(log.Errors().empty());

  particles.ClearCache();
  BundleMgr::instance().m_normalCfgBundle = saved;
  engine::Engine::Reset();
}

}  // namespace
