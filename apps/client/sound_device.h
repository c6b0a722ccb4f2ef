#pragma once
// The client's hook to the sound device: the mix goes to it as well as to any file. Builds
// without SDL2 have none and say so.

#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/outcome.h"

// Opens the default device and adds it to the mixer's outputs.
[[nodiscard]] engine::Outcome<std::shared_ptr<engine::AudioOutput>> StartSoundDevice();
