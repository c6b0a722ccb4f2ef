// Hosts the framework the way a game does: data folders, frame services, a few frames.
#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/data_paths.h"
#include "engine/runtime/frame_services.h"
#include "framework/core/event_dispatcher.h"
#include "framework/scripthost/hot_fix_mgr.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::filesystem::path root = argv[1];
  engine::DataPaths::SetCurrent({root / "data", root / "packaged", root / "builtin"});
  engine::Engine::Reset();
  engine::InstallFrameServices();
  int heard = 0;
  // The handler keeps a reference to heard, a local of main, and nothing here removes it, so it is
  // valid only while main runs. The single dispatch below takes the count from 0 to 1.
  EventDispatcher::instance().Regist("consumer.ready",
                                     EventHandler::Keyed(&heard, 1, [&heard](const std::any&) { ++heard; }));
  EventDispatcher::instance().DispatchEvent("consumer.ready");
  engine::SceneObject::Create("GameLanch");
  for (int i = 0; i < 3; ++i) engine::Engine::Step(1.0 / 60);
  // A missing binding assembly changes the printed word and not the exit status, which stays 0, so
  // a caller has to read this line to tell.
  std::printf("frames %d, events %d, binding assembly %s\n", static_cast<int>(engine::Time::frameCount()), heard,
              std::filesystem::exists(HotFixMgr::s_bindingAssemblyPath) ? "installed" : "missing");
  return 0;
}
