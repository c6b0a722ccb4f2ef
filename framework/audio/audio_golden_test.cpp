// The mix of the sample clips, byte for byte: the hashes are the same on every CPU the client
// ships on, which the arm64 build checks under emulation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/wav_file_output.h"
#include "engine/platform/crypto.h"
#include "framework/audio/audio_test_util.h"

namespace audiotest {
namespace {

// Render hooks a WAV output to the mixer, steps the engine and closes the file. WavMd5 then hashes
// that file, so it is only meaningful after Render has returned.
class AudioGoldenTest : public AudioFixture {
 protected:
  // Runs `start` inside the Update of the next frame, as a script would, then renders `frames`
  // frames into a WAV file; returns each frame's block.
  std::vector<std::vector<float>> Render(const std::function<void()>& start, int frames) {
    auto wav = engine::WavFileOutput::Create(s_folders->Root() / "golden.wav");
    EXPECT_TRUE(wav) << wav.Error();
    m_wav = *wav;
    engine::AudioMixer::Instance().AddOutput(m_wav);
    bool started = false;
    // The callback runs in every frame's Update, and the flag lets `start` through in the first
    // one only.
    auto id = engine::Engine::AddFrameCallback(engine::FramePhase::Update, [&] {
      if (!started) start();
      started = true;
    });
    std::vector<std::vector<float>> blocks;
    for (int i = 0; i < frames; ++i) {
      Step();
      // Taken after every step, because LastBlock holds just the newest frame.
      blocks.push_back(engine::AudioMixer::Instance().LastBlock());
    }
    // The callback refers to locals of this function, so it must be gone before Render returns.
    engine::Engine::RemoveFrameCallback(id);
    engine::AudioMixer::Instance().RemoveOutput(m_wav);
    EXPECT_TRUE(m_wav->Close());
    return blocks;
  }
  std::string WavMd5() {
    const auto digest = engine::crypto::Md5(engine::crypto::AsBytes(ReadFile(s_folders->Root() / "golden.wav")));
    return engine::crypto::ToHex(digest);
  }

  std::shared_ptr<engine::WavFileOutput> m_wav;
};

TEST_F(AudioGoldenTest, ClickAtHalfSoundFactorIsTheClipTimesOneHalf) {
  m_mgr->Init();
  m_mgr->UpdateSoundVolume(0.5f);
  auto clip = m_mgr->m_cache.GetAudioClip("click.wav");
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->frequency(), engine::AudioMixer::SAMPLE_RATE);
  ASSERT_EQ(clip->channels(), 1);
  // A 60 Hz frame holds 44100 / 60 = 735 samples per channel. The two extra frames cover the
  // rounded-down part and leave silence to check: 1000 samples give 1 + 2 = 3 frames, or 2205
  // samples.
  const int frames = static_cast<int>(clip->samples() / 735) + 2;
  auto blocks = Render([&] { m_mgr->PlaySound("click.wav"); }, frames);
  std::vector<float> rendered;
  for (const auto& block : blocks) rendered.insert(rendered.end(), block.begin(), block.end());
  ASSERT_GT(rendered.size() / 2, clip->samples());
  for (size_t i = 0; i < rendered.size() / 2; ++i) {
    // Exact equality holds because halving a float normally loses no bits. Beyond the clip's end
    // the mix must be pure zero.
    const float expected = i < clip->samples() ? clip->Data()[i] * 0.5f : 0.0f;
    // Blocks are interleaved stereo, so the mono clip must appear equally at 2 * i and 2 * i + 1.
    ASSERT_EQ(rendered[2 * i], expected) << "sample " << i;
    ASSERT_EQ(rendered[2 * i + 1], expected) << "sample " << i;
  }
  EXPECT_FALSE(Sound(0).IsPlaying());
  EXPECT_EQ(WavMd5(), "cd31ffc36243f78db855ac720d979c2b");
}

TEST_F(AudioGoldenTest, FadeInEnvelopeRisesInFiftyOneSteps) {
  m_mgr->Init();
  m_mgr->UpdateSoundVolume(0.8f);
  auto clip = m_mgr->m_cache.GetAudioClip("long.wav");
  auto blocks = Render([&] { m_mgr->PlaySoundEx("long.wav", false, true); }, 53);
  size_t position = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    // Frame 0 is silent, frame 1 has gain 0.02 * 0.8 = 0.016, and frames 50 to 52 stay at 0.8. The
    // row's volume of 0.5 takes no part.
    const float gain = static_cast<float>(std::min<size_t>(k, 50)) * 0.02f * 0.8f;
    // The position runs on across blocks, through the silent first one too: the clip advances
    // while its gain is still zero.
    for (size_t i = 0; i < blocks[k].size() / 2; ++i, ++position)
      ASSERT_EQ(blocks[k][2 * i], clip->Data()[position] * gain) << "frame F+" << k << " sample " << i;
  }
  EXPECT_EQ(WavMd5(), "6ab4014e7b52498cf02868a35e742545");
}

TEST_F(AudioGoldenTest, ResampledMusicFadingInIsTheSameOnEveryCpu) {
  m_mgr->Init();
  m_mgr->UpdateMusicVolume(0.7f);
  // The row of bg.wav pins it to music channel 0, the one checked below. 150 frames are 2.5
  // seconds of mix.
  auto blocks = Render([&] { m_mgr->PlayMusic("bg.wav", true, true, true); }, 150);
  EXPECT_TRUE(Music(0).IsPlaying());
  EXPECT_EQ(WavMd5(), "1deae828d7e81f60afc2ade8328d1774");
}

}  // namespace
}  // namespace audiotest
