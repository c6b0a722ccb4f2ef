#pragma once
// The first scene from a scene file (docs/formats.md, "Scene file"): its root objects are
// object templates, built as the scene loads, so every root exists before any hook runs. The
// launcher among them then runs the launch from its creation hook. Main thread only.

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/platform/outcome.h"
#include "framework/core/game_config.h"

// Loads the scene; with config, the launcher's "Config" is replaced by it first. Errors name
// the file and the offending root; an error raised by a hook is the engine's to log.
[[nodiscard]] engine::Status LoadLaunchScene(const std::filesystem::path& file, const std::optional<GameConfig>& config = {});
[[nodiscard]] engine::Status LoadLaunchSceneText(std::string_view text, const std::string& origin,
                                                 const std::optional<GameConfig>& config = {});
