#include "engine/runtime/frame_services.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/imgui/gui.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/net/web_request.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/settings/settings_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

struct Installed {
  Engine::CallbackId input = 0, queue = 0, web = 0, guiBegin = 0, guiEnd = 0;
};

Installed s_installed;

// A mobile OS may kill a paused or unfocused app without warning: stored settings are made
// durable before that can happen. A store nothing opened has nothing to save.
void SaveSettingsWhenLeaving(ApplicationEvent event) {
  if (event != ApplicationEvent::Paused && event != ApplicationEvent::FocusLost && event != ApplicationEvent::Quitting) return;
  SettingsStore* store = SettingsStore::SharedIfOpen();
  if (!store) return;
  if (SettingsResult saved = store->Save(); !saved.Ok()) Log::Error("cannot save settings: " + saved.error);
}

}  // namespace

void InstallFrameServices() {
  // A reset removes all of them at once, so one tells for the set.
  if (s_installed.input != 0 && Engine::HasFrameCallback(s_installed.input)) return;
  s_installed.input = Engine::AddFrameCallback(FramePhase::FrameStart, [] { Input::BeginFrame(); });
  // UI pointer routing reads this frame's input, so it is installed after it.
  ui::InstallUiFrameServices();
  s_installed.queue = Engine::AddFrameCallback(FramePhase::FrameStart, [] { MainThreadQueue::Instance().Drain(); });
  s_installed.web = Engine::AddFrameCallback(FramePhase::WebRequests, [] { net::WebRequest::DeliverCompletions(); });
  s_installed.guiBegin = Engine::AddFrameCallback(FramePhase::GuiBegin, [] { GUI::BeginFrame(); });
  s_installed.guiEnd = Engine::AddFrameCallback(FramePhase::GuiEnd, [] { GUI::EndFrame(); });
  TweenManager::Global().AttachToFrameLoop();
  AudioMixer::Instance().AttachToFrameLoop();
  Engine::AddApplicationCallback(SaveSettingsWhenLeaving);
}

}  // namespace engine
