/*
 * Puts an SDL window over the engine's screen, with events going in and pixels coming out. Open
 * builds the SDL objects once, PumpEvents translates queued events into injected input, and
 * Present uploads the current screen pixels and shows them. Without SDL2 the same class is
 * compiled with an Open that fails, so callers need no conditional code.
 */
#include "apps/client/window_view.h"

#ifdef CLIENT_HAS_SDL
#include <SDL.h>
#endif

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/render_texture.h"

#ifdef CLIENT_HAS_SDL

// Owns the SDL objects and frees them in reverse order of creation. Null members are skipped, so a
// half-finished Open cleans up as well. It is created only after SDL_Init succeeded, which
// SDL_Quit here pairs with.
struct WindowView::Handles {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  ~Handles() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

engine::Outcome<std::unique_ptr<WindowView>> WindowView::Open() {
  // Touches stay touches: the engine's input decides how the mouse stands in for them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return engine::Fail(std::string("cannot start SDL video: ") + SDL_GetError());
  auto handles = std::make_unique<Handles>();
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  handles->window = SDL_CreateWindow("client", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  if (handles->window) handles->renderer = SDL_CreateRenderer(handles->window, -1, 0);
  // ABGR8888 names the packed 32-bit value; on a little-endian machine its bytes lie in memory as
  // R, G, B, A, the order of the screen's pixels.
  if (handles->renderer)
    handles->texture = SDL_CreateTexture(handles->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  // Each step runs only if the one before it worked, so this one check covers window, renderer and
  // texture. The error text is copied before the handles are destroyed, which could change it.
  if (!handles->texture) return engine::Fail(std::string("cannot open a window: ") + SDL_GetError());
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<WindowView>(new WindowView(std::move(handles)));
}

bool WindowView::PumpEvents() {
  engine::InputSystem& input = engine::Input::Default();
  const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
  bool open = true;
  SDL_Event event;
  // Drains the whole queue, including events behind SDL_QUIT, so no input is left over for the
  // next frame.
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: open = false; break;
      case SDL_MOUSEMOTION:
        input.InjectMouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL numbers buttons left 1, middle 2, right 3; the engine primary 0, secondary 1, middle 2.
        const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        // Moves the pointer first, so the press or release happens at the event's own position
        // even when no motion event came before it.
        input.InjectMouseMove({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        input.InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        input.InjectMouseWheel({static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
        break;
      case SDL_FINGERDOWN:
        // SDL gives finger positions as fractions of the window, unlike the mouse's pixels, so
        // they are scaled by the screen size.
        input.InjectTouchBegan(static_cast<int>(event.tfinger.fingerId), {event.tfinger.x * w, event.tfinger.y * h});
        break;
      case SDL_FINGERMOTION:
        input.InjectTouchMoved(static_cast<int>(event.tfinger.fingerId), {event.tfinger.x * w, event.tfinger.y * h});
        break;
      case SDL_FINGERUP:
        input.InjectTouchEnded(static_cast<int>(event.tfinger.fingerId), {event.tfinger.x * w, event.tfinger.y * h});
        break;
      default: break;
    }
  }
  return open;
}

void WindowView::Present() {
  const engine::render::ImageView screen = engine::render::ScreenPixels();
  // The null rectangle updates the whole texture, so the screen must still have the size it had in
  // Open. The last argument is the bytes in a row, 1280 * 4 = 5120 for a screen 1280 wide.
  SDL_UpdateTexture(m_handles->texture, nullptr, screen.rgba, screen.width * 4);
  SDL_RenderClear(m_handles->renderer);
  SDL_RenderCopy(m_handles->renderer, m_handles->texture, nullptr, nullptr);
  SDL_RenderPresent(m_handles->renderer);
}

#else

// Empty, but needed: the destructor of the unique_ptr requires a complete type.
struct WindowView::Handles {};

engine::Outcome<std::unique_ptr<WindowView>> WindowView::Open() {
  return engine::Fail("this client was built without SDL2, so it has no --window mode");
}
bool WindowView::PumpEvents() { return false; }
void WindowView::Present() {}

#endif

WindowView::WindowView(std::unique_ptr<Handles> handles) : m_handles(std::move(handles)) {}
// Defined here and not in the header, where Handles is only declared and could not be deleted.
WindowView::~WindowView() = default;
