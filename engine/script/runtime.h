#pragma once
// The one Mono runtime of the process. Initialise it once, on the main thread, before any
// other engine::script call; it cannot be restarted after shutdown, so it is never shut down.

#include <string>

#include "engine/platform/outcome.h"

namespace engine::script {

struct RuntimeOptions {
  // Starts the soft debugger agent, listening on DEBUGGER_ADDRESS (no announcement).
  bool debug = false;
};

inline constexpr const char* DEBUGGER_ADDRESS = "127.0.0.1:56000";

// Starts the runtime. A second call with the same options does nothing; one with other
[[nodiscard]] Status InitRuntime(const RuntimeOptions& options);
bool RuntimeStarted();
bool DebuggerEnabled();

// Attaches the calling thread to the runtime; every entry point calls it, so code only
// needs it to register a thread early. Cheap after the first call on a thread.
void AttachCurrentThread();

// A full collection; tests use it to prove nothing is held through raw pointers.
void CollectGarbage();

}  // namespace engine::script
