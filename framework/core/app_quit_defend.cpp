/*
 * Holds one quit veto and its id; DoQuit withdraws it before quitting.
 */
#include "framework/core/app_quit_defend.h"

#include "engine/core/application.h"

namespace {
// Zero means that no veto is installed.
engine::Application::QuitQueryId s_veto = 0;
}  // namespace

void AppQuitDefend::Init() {
  if (s_veto == 0) s_veto = engine::Application::AddWantsToQuit(DontQuit);
}

bool AppQuitDefend::DontQuit() { return false; }

void AppQuitDefend::DoQuit() {
  // Must precede Quit, which the veto would refuse.
  if (s_veto != 0) engine::Application::RemoveWantsToQuit(s_veto);
  s_veto = 0;
  engine::Application::Quit();
}
