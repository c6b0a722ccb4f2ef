#pragma once
// Registers the launch layer's components for object templates (idempotent).
void RegisterLaunchTypes();
