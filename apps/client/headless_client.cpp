#include "apps/client/headless_client.h"

#include <sstream>

#include "apps/client/net_probe.h"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <system_error>

#include "apps/client/first_frame_capture.h"
#include "apps/client/frame_runner.h"
#include "apps/client/language_screens.h"
#include "apps/client/sound_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav_file_output.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/runtime/frame_services.h"
#include "engine/settings/settings_store.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/core/log_cat.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_types.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/timing/timer_thread.h"
#include "framework/ui/guide/guide_types.h"

namespace {

namespace fs = std::filesystem;

constexpr double FRAME_SECONDS = 1.0 / AppConst::GameFrameRate;

// Marks a folder the demo made, so a later demo may clear it and nothing else.
constexpr const char* DEMO_MARKER = ".ondrel-demo";

// Empties folder for a fresh demo: only when it is absent, empty or carries our marker, so a
// data folder given by mistake is refused instead of deleted.
bool ClearDemoFolder(const fs::path& folder, std::ostream& report) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_empty(folder, ec)) {
    if (!fs::exists(folder / DEMO_MARKER, ec)) {
      report << "client: " << folder.string() << " is not empty and was not made by the demo; "
             << "the demo clears only its own folders (give an empty or new --data-dir or --demo-dir)\n";
      return false;
    }
    fs::remove_all(folder, ec);
  }
  fs::create_directories(folder, ec);
  if (!ec) std::ofstream(folder / DEMO_MARKER) << "made by client --demo; cleared by the next demo run\n";
  if (ec) report << "client: cannot prepare the demo folder " << folder.string() << ": " << ec.message() << "\n";
  return !ec;
}

// A fresh demo folder: the sample config bundle packaged where the bundle manager looks.
bool PrepareDemo(const ClientOptions& options, std::ostream& report) {
  if (!ClearDemoFolder(options.paths.writable, report)) return false;
  std::error_code ec;
  fs::create_directories(options.paths.builtin, ec);
  fs::create_directories(options.paths.packaged / "res", ec);
  fs::copy_file(SAMPLE_CONFIG_BUNDLE, options.paths.packaged / "res" / "normalcfg.bundle",
                fs::copy_options::overwrite_existing, ec);
  for (const char* bundle : {SAMPLE_SOUND_BUNDLE, SAMPLE_GUI_BUNDLE, SAMPLE_FONT_BUNDLE}) {
    if (ec) break;
    fs::copy_file(bundle, options.paths.packaged / "res" / fs::path(bundle).filename(), fs::copy_options::overwrite_existing, ec);
  }
  if (ec) report << "client: cannot prepare the demo folder: " << ec.message() << "\n";
  return !ec;
}

}  // namespace

int RunHeadlessClient(const ClientOptions& options, std::ostream& report) {
  if (options.demo && !PrepareDemo(options, report)) return 1;
  fs::path script = !options.script.empty() ? options.script : options.demo ? fs::path(SAMPLE_SCRIPT_DLL) : fs::path();
  if (script.empty()) {
    report << "client: no game script (give --script=PATH, or --demo)\n";
    return 2;
  }
  auto scriptBytes = engine::ReadWholeFile(script);
  if (!scriptBytes) {
    report << "client: " << scriptBytes.Error() << "\n";
    return 1;
  }

  report << "client: running " << script.filename().string() << " for " << options.frames
         << " frames at 60 per second, headless. Warnings and errors the framework logs on the way\n"
         << "client: are shown as they come (\"初始化耗时\" is the script's start-up time); the report follows.\n"
         << std::flush;
  // Plain messages go to the log file only; the terminal shows warnings and errors and the
  // report. The counter is shared with the subscription, which may outlive this call.
  auto messages = std::make_shared<std::atomic<long>>(0);
  engine::Log::SetTerminalOutput(false);
  engine::Log::SubscribeAnyThread([messages](const std::string& text, const std::string& stack, engine::LogType type) {
    messages->fetch_add(1, std::memory_order_relaxed);
    if (type == engine::LogType::Log) return;
    std::cerr << engine::LogTypeName(type) << ": " << engine::StripRichText(text) << "\n";
    if (type != engine::LogType::Warning && !stack.empty()) std::cerr << stack << "\n";
  });

  engine::DataPaths::SetCurrent(options.paths);
  engine::Engine::Reset();
  engine::InstallFrameServices();
  RegisterResourceTypes();
  RegisterGuideTypes();
  std::shared_ptr<engine::WavFileOutput> audioOut;
  if (!options.audioOut.empty()) {
    auto created = engine::WavFileOutput::Create(options.audioOut);
    if (!created) {
      report << "client: " << created.Error() << "\n";
      return 1;
    }
    audioOut = *created;
    engine::AudioMixer::Instance().AddOutput(audioOut);
  }
  // A window plays the mix too, but a machine without sound still shows the window.
  std::shared_ptr<engine::AudioOutput> soundDevice;
  if (options.soundDevice || options.window) {
    auto started = StartSoundDevice();
    if (started) {
      soundDevice = *started;
    } else if (options.soundDevice) {
      report << "client: " << started.Error() << "\n";
      return 1;
    } else {
      report << "client: no sound: " << started.Error() << "\n";
    }
  }

  // The launch order of the framework's first half.
  AppConst::DebugMode = !options.release;
  GameLogger::Init();
  LogCat::Init();
  LogCat::Instance()->SetOpenLogCat(AppConst::DebugMode);
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
  engine::Application::SetSleepTimeout(engine::Application::SLEEP_TIMEOUT_NEVER);
  engine::Application::SetRunInBackground(true);
  BundleMgr::instance().PreloadAssetBundles();
  TimerThread::instance().Init();
  engine::SceneObject* launcher = engine::SceneObject::Create("GameLanch");
  HotFixMgr* host = launcher->AddComponent<HotFixMgr>();
  ResourceManager::instance().Init();
  if (options.demo) CreateDemoCameras();
  GameLogger::LogGreen("[GameLanch]初始化游戏框架前置部分完成");

  const std::string& bytes = *scriptBytes;
  host->LoadHotFixAssembly({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  // The host keeps the callback after this function returns; it must not point into this frame.
  auto completedAt = std::make_shared<int>(-1);
  host->EnterHotGameAsync([completedAt, host, demo = options.demo] {
    *completedAt = static_cast<int>(engine::Time::frameCount());
    // The sample script's sound scene, so the demo's mix has music and a click in it.
    if (!demo) return;
    auto started = host->appdomain->InvokeStatic("HotFix_Project.AudioDemo", "Start", {});
    if (const auto* error = started.Error()) GameLogger::LogError("[GameLanch]audio demo failed: " + error->message);
  });
  // A device plays in real time; frames run ahead of it would only be dropped.
  const bool framesRan = RunFrames(options, report, soundDevice != nullptr);
  if (soundDevice) engine::AudioMixer::Instance().RemoveOutput(soundDevice);
  engine::Outcome<std::vector<LanguageScreen>> languageScreens = engine::Fail("not a demo run");
  if (options.demo) languageScreens = WriteLanguageScreens(options.demoDir);
  std::ostringstream netReport;
  const int netStatus = options.demo ? RunDemoNetPart(options, netReport) : 0;
  engine::Engine::Quit();
  (void)engine::SettingsStore::Shared().Save();

  // Each line, then what it shows.
  auto explain = [&report](const char* meaning) { report << "        (" << meaning << ")\n"; };
  report << "client: report\n";
  report << "client: data folder " << options.paths.writable.string() << "\n";
  explain("the writable data folder: settings, logs and downloaded updates");
  report << "client: log file " << GameLogger::s_logFileSavePath << "\n";
  explain("every message of this run, plain ones included");
  bool configLoaded = BundleMgr::instance().m_normalCfgBundle != nullptr;
  report << "client: config bundle normalcfg.bundle " << (configLoaded ? "loaded" : "MISSING")
         << "; resource 1001 is \"" << ResourceManager::instance().Id2Uri(1001) << "\"\n";
  explain("the config tables' bundle, and one row of its resource catalogue: id to asset path");
  report << "client: script " << script.filename().string() << " generation " << host->Generation();
  if (*completedAt >= 0) {
    report << ", its Init completed at frame " << *completedAt << "\n";
  } else {
    report << ", its Init did not complete\n";
  }
  explain("the game script loaded from bytes; the host forwards frames to it once its Init reports done");
  if (audioOut) {
    engine::AudioMixer::Instance().RemoveOutput(audioOut);
    const bool written = audioOut->Close();
    char seconds[32];
    const double length = static_cast<double>(audioOut->FramesWritten()) / engine::AudioMixer::SAMPLE_RATE;
    auto end = std::to_chars(seconds, seconds + sizeof seconds, length, std::chars_format::fixed, 2).ptr;
    report << "client: audio mix " << (written ? "written to " : "FAILED writing ") << options.audioOut.string() << " ("
           << std::string_view(seconds, static_cast<size_t>(end - seconds)) << " s)\n";
    explain("what the audio mixer played during the run, as a WAV file");
  }
  if (options.demo) {
    if (languageScreens) {
      int missing = 0;
      for (const LanguageScreen& screen : *languageScreens) {
        report << "client: start panel in " << screen.language << " written to " << screen.file.string() << "\n";
        missing += screen.missingGlyphs;
      }
      report << "client: " << missing << " missing glyphs in the five languages\n";
      explain("the sample start panel in each language, rendered headless: texts from the string table, fonts from the font list");
    } else {
      report << "client: language screens FAILED: " << languageScreens.Error() << "\n";
    }
  }
  if (!netReport.str().empty()) {
    report << netReport.str();
    explain("the game server part: hello, a pushed heartbeat, a forced drop survived by a resend, round trips, traffic");
  }
  report << "client: ran " << options.frames << " frames headless; " << messages->load() << " log messages, all in the log file\n";
  explain("frames stepped by the engine loop, and how many messages the log file holds");
  const bool screensOk = !options.demo || languageScreens.Ok();
  return configLoaded && *completedAt >= 0 && framesRan && netStatus == 0 && screensOk ? 0 : 1;
}
