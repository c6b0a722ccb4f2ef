#pragma once
// Names the guide and touch-routing components (and the 2D colliders they query) for
// templates and lookup by name; the program calls it once at start.
void RegisterGuideTypes();
