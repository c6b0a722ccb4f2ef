#pragma once
// Hooks the engine services that live outside engine/core into the frame loop: input at frame
// start, then UI pointer routing, the main-thread work queue before Update, tweens after Update,
// web request completions after LateUpdate, the UI layout pass and the immediate-mode GUI around
// OnGUI, the audio mix at Render; the shared settings store is saved when the application
// pauses, loses focus or quits.
// Engine::Reset removes frame callbacks, so hosts and tests install these after each reset.

namespace engine {

// Idempotent between resets.
void InstallFrameServices();

}  // namespace engine
