#pragma once
// The native side of the binding assembly (managed/): internal calls for the framework and
// engine classes the script uses. Registered once per process, before any script runs.

// GameLogger, AppConst, HotFixMgr.
void RegisterFrameworkBindings();
// Object, SceneObject, Component, Transform, Time.
void RegisterEngineBindings();
