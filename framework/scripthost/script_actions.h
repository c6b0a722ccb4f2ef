#pragma once
// Parameterless framework callbacks handed to the script as System.Action values. When the
// script invokes one, the native callback runs; an exception it throws is logged with
// GameLogger::LogError and the script goes on as if it had returned. Once the script's Action
// is collected, the native callback is destroyed on the main thread, at the next drain of the
// main-thread queue (never on the runtime's finalizer thread). Main thread only.

#include <cstddef>
#include <functional>

#include "engine/script/value.h"

// A new Action of the host's domain that runs callback.
engine::script::Value NewScriptAction(std::function<void()> callback);
// Native callbacks still referenced from the script (those awaiting destruction excluded).
size_t LiveScriptActions();
