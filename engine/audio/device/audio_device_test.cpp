#include "engine/audio/device/audio_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace engine {
namespace {

// SDL's dummy driver runs a real audio thread that takes samples at the device's pace, so the
// queue is crossed by two threads exactly as with a sound card.
TEST(AudioDeviceOutputTest, TheDeviceThreadDrainsWrittenBlocksAndPlaysSilenceWhenDry) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = AudioDeviceOutput::Open();
  ASSERT_TRUE(device) << device.Error();
  std::vector<float> block(735 * AudioMixer::CHANNELS, 0.25f);
  for (int i = 0; i < 6; ++i) (*device)->Write(block);
  // Bounded waits: the dummy driver plays in real time, so 6 blocks last 0.1 s. The device may
  // have played silence before the first write, so silence counts only once the blocks are out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto waitUntil = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  auto playedFromBlocks = [&] { return (*device)->FramesPlayed() - (*device)->FramesStarved(); };
  waitUntil([&] { return playedFromBlocks() >= 6 * 735; });
  const auto starvedOnceDrained = (*device)->FramesStarved();
  waitUntil([&] { return (*device)->FramesStarved() > starvedOnceDrained; });
  EXPECT_GE(playedFromBlocks(), 6 * 735);
  EXPECT_GT((*device)->FramesStarved(), starvedOnceDrained);

  // A writer far ahead of the device keeps at most a quarter second queued.
  std::vector<float> second(AudioMixer::SAMPLE_RATE * AudioMixer::CHANNELS, 0.5f);
  (*device)->Write(second);
  EXPECT_LE((*device)->QueuedFrames(), AudioDeviceOutput::MAX_QUEUED_FRAMES);
  EXPECT_GT((*device)->QueuedFrames(), AudioDeviceOutput::MAX_QUEUED_FRAMES / 2);
  device->reset();
}

}  // namespace
}  // namespace engine
