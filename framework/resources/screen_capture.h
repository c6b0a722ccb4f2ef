#pragma once
// ScreenCapture: renders the game's cameras once, in list order, into an off-screen target of
// the screen's size and returns the picture as a new RGB24 texture (no mipmaps) that the caller
// owns. Every camera gets its previous target back and the read source is reset on every path;
// the off-screen target is released before the call returns. Main thread only.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"

class ScreenCapture {
 public:
  // The cameras' scene-object names, in rendering order.
  static constexpr std::array<std::string_view, 2> s_camNameList{"Main Camera", "UICamera"};
  // Filled by Init, in the order found; cameras destroyed since (a scene change) are skipped.
  static std::vector<engine::Ref<engine::render::Camera>> s_camList;

  // Appends the camera of each named object; logs each name that has no object or no camera.
  // Not cleared first: a second call makes each camera render twice.
  static void Init();
  // Null (with an error logged) only when the picture could not be read back.
  static std::shared_ptr<engine::Texture2D> StartScreenCapture();
};
