#pragma once
// Which way a drag step goes, shared by the nested-scroll routers.

#include <cmath>

#include "engine/math/vector.h"

// Sideways when the step moves more across than up or down. Comparing the components (not an
// angle) keeps exactly 45 degrees vertical on every platform; a zero step is vertical too.
inline bool IsSideways(engine::Vector2 delta) { return std::fabs(delta.x) > std::fabs(delta.y); }
