#pragma once
// Registers every UI component type for lookup by name (templates name them by text).
// Programs call it once at start; calling it again does nothing.

namespace engine::ui {

void RegisterUiTypes();

}  // namespace engine::ui
