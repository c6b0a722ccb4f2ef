// A client that changes both volume factors, sends one application event and waits to be
// killed. Usage: audio_settings_child DATA_DIR EVENT (pause, focus-loss, quit or none).
// Prints "ready" once the event has been handled.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/data_paths.h"
#include "engine/runtime/frame_services.h"
#include "framework/audio/audio_mgr.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR EVENT\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1], event = argv[2];
  engine::Log::SetTerminalOutput(false);  // the missing audio table is expected here
  engine::DataPaths::SetCurrent({root + "/data", root + "/packaged", root + "/builtin"});
  engine::Engine::Reset();
  engine::InstallFrameServices();
  AudioMgr::instance().Init();
  engine::Engine::Step(1.0 / 60);
  AudioMgr::instance().UpdateSoundVolume(0.25f);
  AudioMgr::instance().UpdateMusicVolume(0.75f);
  if (event == "pause") engine::Engine::SetApplicationPause(true);
  else if (event == "focus-loss") engine::Engine::SetApplicationFocus(false);
  else if (event == "quit") engine::Engine::Quit();
  else if (event != "none") return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
