#pragma once
// Parameterless framework callbacks handed to the script as System.Action values. When the
// script invokes one, the native callback runs; an exception it throws is logged with
// GameLogger::LogError and the script goes on as if it had returned. The native callback is
// released when the script's Action is collected. Main thread only, except the release.

#include <cstddef>
#include <functional>

#include "engine/script/value.h"

// A new Action of the host's domain that runs callback.
engine::script::Value NewScriptAction(std::function<void()> callback);
// Native callbacks still referenced from the script.
size_t LiveScriptActions();
