#pragma once
// Size of the screen the GUI and the input coordinates refer to, in pixels (origin top-left,
// y down). Headless runs keep the default; a windowed front end sets the window's size.

namespace engine {

class Screen {
 public:
  static constexpr int DEFAULT_WIDTH = 1280;
  static constexpr int DEFAULT_HEIGHT = 720;

  static int Width();
  static int Height();
  // Throws std::invalid_argument unless both sides are positive.
  static void SetResolution(int width, int height);
};

}  // namespace engine
