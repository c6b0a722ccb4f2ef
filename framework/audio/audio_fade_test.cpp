/*
 * Checks the channel fades frame by frame through a real manager and its channel pool. Each test
 * starts a fade, advances the engine with Step and compares the base volume with the value for
 * that frame. The later tests interrupt fades by another fade, by Play, by an inactive object or
 * by a lost source, and check the state left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/audio/audio_test_util.h"

namespace audiotest {
namespace {

// The base volume at each frame after a fade starts, for the normal and the frozen clock.
TEST_F(AudioFixture, FadeInStepsBaseAndSourceVolumeOncePerFrameEvenWhileTimeIsFrozen) {
  for (float timeScale : {1.0f, 0.0f}) {
    SCOPED_TRACE("time scale " + std::to_string(timeScale));
    // The channels live in the engine's scene, so the engine is reset first and a new manager then
    // builds its own pool for this time scale.
    engine::Engine::Reset();
    engine::InstallFrameServices();
    m_mgr = std::make_unique<AudioMgr>(*m_settings);
    m_mgr->Init();
    // A factor other than 1 makes the source's volume differ from the base volume, so the two can
    // be checked apart.
    m_mgr->UpdateSoundVolume(0.5f);
    engine::Time::SetTimeScale(timeScale);
    Step();
    m_mgr->PlaySoundEx("long.wav", true, true);
    AudioChannelItem& channel = Sound(0);
    // The first step has index 0 and is applied within the call, before any frame passes.
    EXPECT_EQ(channel.baseVolume(), 0.0f);
    EXPECT_TRUE(channel.IsFading());
    for (int k = 1; k <= 50; ++k) {
      Step();
      // Exact comparison works because the channel computes the same product from the same index.
      // Frame 25, for instance, expects a base volume of 0.5 and a source volume of 0.25.
      ASSERT_EQ(channel.baseVolume(), static_cast<float>(k) * 0.02f) << "frame F+" << k;
      ASSERT_EQ(channel.m_source->volume(), static_cast<float>(k) * 0.02f * 0.5f) << "frame F+" << k;
      ASSERT_TRUE(channel.IsFading()) << "frame F+" << k;
    }
    EXPECT_EQ(channel.baseVolume(), 1.0f);
    // The routine still waits once after reaching full volume, so it takes a 51st frame to finish.
    Step();
    EXPECT_FALSE(channel.IsFading());
    EXPECT_TRUE(channel.IsPlaying());
  }
}

TEST_F(AudioFixture, FadeOutInterruptingAFadeInRestartsFromOneThenStopsAtFullBaseVolume) {
  m_mgr->Init();
  m_mgr->PlaySoundEx("long.wav", false, true);
  AudioChannelItem& channel = Sound(0);
  Step(20);
  EXPECT_EQ(channel.baseVolume(), 20 * 0.02f);
  channel.Stop(true);
  // The fade-out begins at index 50 whatever the volume was, so the base jumps from 0.4 to 1 at
  // once.
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  for (int k = 1; k <= 50; ++k) {
    Step();
    // At k = 50 the volume is 0 but the clip still plays; the stop follows one frame later.
    ASSERT_EQ(channel.baseVolume(), static_cast<float>(50 - k) * 0.02f) << "frame F+" << k;
    ASSERT_TRUE(channel.IsPlaying());
  }
  Step();
  EXPECT_FALSE(channel.IsPlaying());
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);  // so the next Play without a fade is heard
  EXPECT_EQ(channel.m_source->volume(), 1.0f);
}

TEST_F(AudioFixture, PlayCancelsAFadeOutAndPauseAfterAFadeKeepsItsPosition) {
  m_mgr->Init();
  m_mgr->PlaySound("long.wav");
  AudioChannelItem& channel = Sound(0);
  channel.Stop(true);
  Step(10);
  m_mgr->StopAll();
  channel.Play(m_mgr->m_cache.GetExistAudioClip("long.wav"), false, false);
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  // Sixty frames outlast the 51 a fade needs, so a fade-out that survived Play would have stopped
  // the clip by now.
  Step(60);
  EXPECT_TRUE(channel.IsPlaying());
  EXPECT_EQ(channel.baseVolume(), 1.0f);

  channel.Pause(true);
  Step(51);
  EXPECT_FALSE(channel.IsPlaying());
  EXPECT_TRUE(channel.m_source->isPaused());
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  const int64_t position = channel.m_source->timeSamples();
  Step(5);
  EXPECT_EQ(channel.m_source->timeSamples(), position);
}

TEST_F(AudioFixture, FadesOnAnInactiveChannelEndAtOnceWithoutErrors) {
  m_mgr->Init();
  AudioChannelItem& channel = Sound(0);
  channel.GetSceneObject()->SetActive(false);
  // A value other than 1, so that the return to 1 proves the fade's end state was applied.
  channel.SetBaseVolume(0.3f);
  channel.Stop(true);
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  channel.SetBaseVolume(0.3f);
  channel.Play(m_mgr->m_cache.GetAudioClip("long.wav"), false, true);
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  EXPECT_TRUE(m_log.Errors().empty());

  // A channel whose source was destroyed on its own is silent, not dangling.
  AudioChannelItem& bare = Sound(1);
  // Immediate destruction makes the channel's Ref read null for the calls that follow.
  engine::DestroyImmediate(bare.m_source.Get());
  bare.Play(m_mgr->m_cache.GetAudioClip("long.wav"), false, true);
  bare.UpdateVolume(0.5f);
  bare.Pause(true);
  EXPECT_FALSE(bare.IsPlaying());
}

// Disabling stops a channel's routines; the fade it cut leaves no stale state behind.
TEST_F(AudioFixture, AFadeCutByDisablingTakesItsEndStateAndLeavesNothingStale) {
  m_mgr->Init();
  AudioChannelItem& channel = Sound(0);
  auto clip = m_mgr->m_cache.GetAudioClip("long.wav");
  channel.Play(clip, false, false);
  channel.Pause(true);
  Step(10);
  // Ten frames in, the fade is cut and the pause it was heading for happens now.
  channel.GetSceneObject()->SetActive(false);
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);
  EXPECT_FALSE(channel.IsPlaying());
  channel.GetSceneObject()->SetActive(true);
  channel.Play(clip, false, true);
  Step(5);
  // After five steps the base volume is about 0.1; without the end state the channel would stay
  // that quiet.
  channel.GetSceneObject()->SetActive(false);
  EXPECT_FALSE(channel.IsFading());
  EXPECT_EQ(channel.baseVolume(), 1.0f);

  channel.GetSceneObject()->SetActive(true);
  channel.Play(clip, false, false);
  channel.Stop(true);  // a fresh fade runs in full
  Step(51);
  EXPECT_FALSE(channel.IsPlaying());
  EXPECT_FALSE(channel.IsFading());
}

}  // namespace
}  // namespace audiotest
