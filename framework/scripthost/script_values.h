#pragma once
// Engine objects as the script's binding classes see them, and script failures as C++ errors.

#include "engine/core/scene_object.h"
#include "engine/script/script_type.h"
#include "engine/script/value.h"

// The script's Ondrel.Engine.SceneObject for obj (null for null), in the host's domain.
engine::script::Value ToScriptSceneObject(engine::SceneObject* obj);

// Returns the call's value; a failed call throws std::runtime_error with the script's
// exception and stack (or the reason it could not run).
engine::script::Value ValueOrThrow(const engine::script::CallResult& result);

// The host's script class fullName and a new instance of it; throws when no script is loaded,
// the class is missing or its constructor fails.
void BindScriptClass(const char* fullName, engine::script::ScriptType& classType,
                     engine::script::ManagedObject& instance);

// Keeps classType and instance bound to fullName in the host's current script generation,
// binding again (BindScriptClass) when a generation was loaded since boundGeneration. False,
// with nothing bound, while no script is loaded; throws as BindScriptClass does.
bool BindScriptClassOfCurrentGeneration(const char* fullName, engine::script::ScriptType& classType,
                                        engine::script::ManagedObject& instance, int& boundGeneration);

// Whether type is declared by the game script (its assembly "HotFix_Project"), not by the
// binding assembly or the runtime's libraries.
bool IsScriptClass(const engine::script::ScriptType& type);
