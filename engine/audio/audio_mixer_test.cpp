/*
 * Drives the mixer through real engine steps and compares the last block with values computed from
 * the clip's own samples, mostly with exact float equality. The fixture resets the engine around
 * each test and attaches the mixer again, since a reset removes its frame callback. At 44100 Hz a
 * step of 1/60 second renders 735 frames, and the expected positions below build on that number.
 * The remaining tests cover volume clamping and the WAV file output, which is read back both as
 * raw bytes and through ParseWav.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "engine/assets/wav.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav_file_output.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

constexpr double FRAME = 1.0 / 60;

// Values climb from -0.5 in steps of 0.001 and repeat every 1000 floats, so neighbouring samples
// differ and a read from the wrong index shows up. The count runs over floats, so the two channels
// of a stereo frame differ too.
std::shared_ptr<AudioClip> Ramp(int channels, int rate, size_t frames) {
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
  return std::make_shared<AudioClip>("ramp.wav", channels, rate, std::move(samples));
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset comes first because it would remove the callback that the next line adds.
    Engine::Reset();
    AudioMixer::Instance().AttachToFrameLoop();
  }
  void TearDown() override { Engine::Reset(); }

  AudioSource* NewSource(std::shared_ptr<AudioClip> clip, const char* name = "Speaker") {
    auto* source = SceneObject::Create(name)->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  static const std::vector<float>& Block() { return AudioMixer::Instance().LastBlock(); }
};

TEST(AudioSourceVolume, ClampedToUnitRangeWithNanAsSilence) {
  Engine::Reset();
  auto* source = SceneObject::Create("S")->AddComponent<AudioSource>();
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
               {std::numeric_limits<float>::infinity(), 1.0f}, {-std::numeric_limits<float>::infinity(), 0.0f}};
  for (const auto& c : cases) {
    source->SetVolume(c.in);
    EXPECT_EQ(source->volume(), c.out) << "volume " << c.in;
  }
  Engine::Reset();
}

// Single blocks may differ in size by a frame when the step is not a whole number of samples, but
// their sum must equal the floor of the total time. Rounding each frame separately would fail this
// within the 97 steps.
TEST_F(AudioMixerTest, FrameBlocksFollowTheClockWithoutDrift) {
  for (double dt : {FRAME, 1.0 / 7, 0.0123}) {
    Engine::Reset();
    AudioMixer::Instance().AttachToFrameLoop();
    int64_t total = 0;
    double clock = 0;
    for (int frame = 0; frame < 97; ++frame) {
      Engine::Step(dt);
      // Repeats the additions in double so that the expected floor comes from the summed time, not
      // from 97 * dt.
      clock += dt;
      total += static_cast<int64_t>(Block().size() / AudioMixer::CHANNELS);
    }
    EXPECT_EQ(total, static_cast<int64_t>(std::floor(clock * AudioMixer::SAMPLE_RATE))) << "dt " << dt;
  }
  Engine::Reset();
  AudioMixer::Instance().AttachToFrameLoop();
  Engine::Step(FRAME);
  EXPECT_EQ(Block().size(), 735u * 2);
  Engine::Step(3600);  // a stall renders one second, not an hour
  EXPECT_EQ(Block().size(), static_cast<size_t>(AudioMixer::MAX_BLOCK_FRAMES) * 2);
}

// Two steps are taken and the second block is checked, so its frame i is clip frame 735 + i. This
// also proves that the position carries over between blocks.
TEST_F(AudioMixerTest, SameRateClipRendersItsSamplesTimesVolumeAndMonoFeedsBothSides) {
  auto stereo = Ramp(2, 44100, 5000);
  auto mono = Ramp(1, 44100, 5000);
  AudioSource* first = NewSource(stereo, "First");
  AudioSource* second = NewSource(mono, "Second");
  first->SetVolume(0.5f);
  second->SetVolume(0.3f);
  first->Play();
  second->Play();
  Engine::Step(FRAME);
  Engine::Step(FRAME);
  ASSERT_EQ(Block().size(), 735u * 2);
  for (size_t i = 0; i < 735; ++i) {
    const size_t f = 735 + i;
    // Summed in creation order from silence, so the floats are exact.
    const float left = (0.0f + stereo->Data()[2 * f] * 0.5f) + mono->Data()[f] * 0.3f;
    const float right = (0.0f + stereo->Data()[2 * f + 1] * 0.5f) + mono->Data()[f] * 0.3f;
    ASSERT_EQ(Block()[2 * i], left) << "frame " << f;
    ASSERT_EQ(Block()[2 * i + 1], right) << "frame " << f;
  }
}

// At half the rate each output frame moves half a clip sample. Even frames land on a sample and
// odd ones midway: output frame 3 is at 1.5, the mean of d[1] and d[2].
TEST_F(AudioMixerTest, HalfRateClipIsInterpolatedBetweenItsSamples) {
  auto clip = Ramp(1, 22050, 2000);
  NewSource(clip)->Play();
  Engine::Step(FRAME);
  const auto& d = clip->Data();
  for (size_t i = 0; i + 1 < 735; i += 2) {
    ASSERT_EQ(Block()[2 * i], d[i / 2]);
    ASSERT_EQ(Block()[2 * (i + 1)], d[i / 2] + (d[i / 2 + 1] - d[i / 2]) * 0.5f);
  }
}

TEST_F(AudioMixerTest, ClipEndStopsOrWrapsAndPauseKeepsThePosition) {
  auto shortClip = Ramp(1, 44100, 1000);
  AudioSource* once = NewSource(shortClip);
  once->Play();
  EXPECT_TRUE(once->isPlaying());  // at once, before any sample is rendered
  Engine::Step(FRAME);
  EXPECT_EQ(once->timeSamples(), 735);
  Engine::Step(FRAME);
  EXPECT_FALSE(once->isPlaying());
  // The first block used 735 of the 1000 samples, leaving 265 for the second: index 264 holds the
  // last one and index 265 is silence.
  EXPECT_EQ(Block()[2 * 264], shortClip->Data()[999]);
  EXPECT_EQ(Block()[2 * 265], 0.0f);

  once->SetLoop(true);
  once->Play();
  Engine::Step(FRAME);
  Engine::Step(FRAME);
  EXPECT_TRUE(once->isPlaying());
  // With looping on, the same index holds the first sample again instead of silence.
  EXPECT_EQ(Block()[2 * 265], shortClip->Data()[0]);
  EXPECT_EQ(once->timeSamples(), 1470 - 1000);

  once->Pause();
  EXPECT_FALSE(once->isPlaying());
  Engine::Step(FRAME);
  EXPECT_EQ(Block()[0], 0.0f);
  // Rendering a frame while paused must not move the position; the next block then starts at
  // sample 470.
  EXPECT_EQ(once->timeSamples(), 470);
  once->UnPause();
  Engine::Step(FRAME);
  EXPECT_EQ(Block()[0], shortClip->Data()[470]);
  once->Stop();
  EXPECT_EQ(once->timeSamples(), 0);
}

// Covers both orders: deactivating an object that is playing stops it, and Play on an inactive one
// is refused.
TEST_F(AudioMixerTest, InactiveObjectNeitherPlaysNorKeepsPlaying) {
  AudioSource* source = NewSource(Ramp(1, 44100, 50000));
  source->Play();
  source->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  Engine::Step(FRAME);
  for (float s : Block()) ASSERT_EQ(s, 0.0f);
}

// The scale is 32767 on both sides, so -1 gives -32767 rather than -32768, and 0.5 gives 16383.5,
// rounded to 16384.
TEST(WavFileOutputTest, PcmConversionClampsAndRounds) {
  const struct {
    float in;
    int16_t out;
  } cases[] = {{0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767}, {-7.0f, -32767}, {0.5f, 16384},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 32767}};
  for (const auto& c : cases) EXPECT_EQ(ToPcm16(c.in), c.out) << "sample " << c.in;
}

TEST(WavFileOutputTest, WrittenFileReadsBackAsTheClampedMix) {
  auto dir = std::filesystem::temp_directory_path() / ("wav_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // The parent folders do not exist yet, so Create has to make them.
  auto file = dir / "nested" / "mix.wav";
  auto output = WavFileOutput::Create(file);
  ASSERT_TRUE(output) << output.Error();
  const std::vector<float> first = {0.25f, -0.25f, 2.0f, -2.0f};
  const std::vector<float> second = {0.5f, 0.0f};
  (*output)->Write(first);
  (*output)->Write(second);
  ASSERT_TRUE((*output)->Close());
  (*output)->Write(first);  // after Close: dropped

  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 44-byte header plus six 16-bit samples. The write after Close would have added 8 more bytes.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  auto wav = ParseWav(bytes, file.string());
  ASSERT_TRUE(wav) << wav.Error();
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->frequency, 44100);
  ASSERT_EQ(wav->samples.size(), 6u);
  const int16_t expected[] = {8192, -8192, 32767, -32767, 16384, 0};
  // Compares the stored bytes themselves, low byte first, because ParseWav divides by 32768 while
  // the writer scales by 32767.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8), static_cast<uint16_t>(expected[i]));
  std::filesystem::remove_all(dir);

  // Folders cannot be created under /proc, so Create must report a failure.
  EXPECT_FALSE(WavFileOutput::Create("/proc/no/such/folder/mix.wav"));
}

}  // namespace
}  // namespace engine
