#pragma once
// Replacing files whole: write beside the target under a temporary name, then rename over it,
// so a reader (or a crash) sees the old file or the new one, never a half-written one.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/platform/outcome.h"

namespace engine {

// A name in the target's folder that no other writer in any process uses.
std::string TempPathBeside(const std::filesystem::path& target);

Status WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace engine
