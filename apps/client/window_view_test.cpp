// The window's events reach the engine's injected input, on SDL's headless video driver.
#include "apps/client/window_view.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/input.h"

#ifdef CLIENT_HAS_SDL
#include <SDL.h>

namespace {

// Opens a new window for each test. The video driver is chosen before Open because SDL reads that
// variable when its video part starts.
class WindowViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = WindowView::Open();
    ASSERT_TRUE(opened) << opened.Error();
    m_view = std::move(*opened);
  }
  std::unique_ptr<WindowView> m_view;
};

TEST_F(WindowViewTest, MouseAndTouchEventsBecomeInjectedInput) {
  engine::InputSystem& input = engine::Input::Default();
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 200;
  // SDL_PushEvent returns 1 when the event was queued; 0 would mean that it was filtered out.
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  EXPECT_TRUE(m_view->PumpEvents());
  // PumpEvents only injects; the queries are made after BeginFrame has started a frame with that
  // input.
  input.BeginFrame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  // No motion event was pushed, so this position comes from the move that PumpEvents injects ahead
  // of the button.
  EXPECT_EQ(input.MousePosition(), (engine::Vector2{100, 200}));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  ASSERT_EQ(SDL_PushEvent(&finger), 1);
  EXPECT_TRUE(m_view->PumpEvents());
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).position, (engine::Vector2{640, 180}));  // of the 1280 x 720 screen

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  // The window is still held by m_view after a quit event; only the return value reports the
  // closing.
  EXPECT_FALSE(m_view->PumpEvents());
  m_view->Present();  // a closed window still takes the last frame without harm
}

}  // namespace
#endif
