#pragma once
// A desktop window (SDL2) over the headless frames: shows the screen's pixels and feeds its
// mouse and touch events into the engine's injected input, the same path tests use. Built
// only where SDL2 is found; elsewhere Open fails with the reason. Main thread only.

#include <memory>

#include "engine/platform/outcome.h"

class WindowView {
 public:
  // A window of the engine screen's size.
  [[nodiscard]] static engine::Outcome<std::unique_ptr<WindowView>> Open();
  ~WindowView();

  // Hands this frame's window events to the input (call before the frame); false once the
  // window was closed.
  bool PumpEvents();
  // Shows the screen's pixels as the last frame left them.
  void Present();

  struct Handles;

 private:
  explicit WindowView(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> m_handles;
};
