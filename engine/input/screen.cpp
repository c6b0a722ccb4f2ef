#include "engine/input/screen.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// Atomics so that a pool thread reading the size (for a screenshot, say) races with nothing.
std::atomic<int> s_width{Screen::DEFAULT_WIDTH};
std::atomic<int> s_height{Screen::DEFAULT_HEIGHT};
}  // namespace

int Screen::Width() { return s_width.load(std::memory_order_relaxed); }
int Screen::Height() { return s_height.load(std::memory_order_relaxed); }

void Screen::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument("Screen::SetResolution: bad size " + std::to_string(width) + "x" +
                                std::to_string(height));
  }
  s_width.store(width, std::memory_order_relaxed);
  s_height.store(height, std::memory_order_relaxed);
}

}  // namespace engine
