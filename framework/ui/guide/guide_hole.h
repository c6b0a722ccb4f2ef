#pragma once
// The arithmetic both guide masks share: where a hole sits in canvas units, how large it opens
// and how it shrinks. Main thread only.

#include <string_view>

#include "engine/assets/asset.h"
#include "engine/math/vector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace guide_hole {

// The canvas-local point of a world point: x and y taken as a screen point and converted into
// the canvas rect with the camera on the canvas's own object (none for an overlay canvas,
// where world and screen coincide). (0, 0) when the conversion fails.
engine::Vector2 WorldToCanvasPos(const engine::ui::Canvas& canvas, engine::Vector3 world);

// Centres the hole on `target`: writes "_Center", sets `radius` to half the target's diagonal
// and opens `current` to at least the farthest canvas corner, written under `radiusProperty`.
// `corners` is the caller's scratch. Returns the centre.
engine::Vector2 PointAt(const engine::ui::Canvas& canvas, const engine::ui::RectTransform& target,
                        engine::Material& material, std::string_view radiusProperty, engine::Vector3 (&corners)[4],
                        float& radius, float& current);

// One frame of the shrink: critically damped towards `radius` over `smoothTime` with no speed
// limit. Writes the new radius (and `current`) unless it is approximately the old one; true
// when it wrote.
bool Shrink(engine::Material& material, std::string_view radiusProperty, float radius, float& current,
            float& velocity, float smoothTime, float deltaTime);

// |a - b| below a millionth of the larger magnitude (or eight of the smallest positive float).
bool Approximately(float a, float b);

}  // namespace guide_hole
