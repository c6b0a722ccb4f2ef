/*
 * Checks that a guard installed twice refuses a quit and that one DoQuit lifts it.
 */
#include "framework/core/app_quit_defend.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace {

TEST(AppQuitDefendTest, RefusesQuitUntilDoQuitAndInitIsIdempotent) {
  engine::Engine::Reset();
  AppQuitDefend::Init();
  AppQuitDefend::Init();
  EXPECT_FALSE(engine::Application::Quit());
  EXPECT_FALSE(engine::Engine::IsQuitting());
  AppQuitDefend::DoQuit();
  EXPECT_TRUE(engine::Engine::IsQuitting()) << "one DoQuit lifts a doubly-initialised guard";
  // Clears the quitting state so that later tests start afresh.
  engine::Engine::Reset();
}

}  // namespace
