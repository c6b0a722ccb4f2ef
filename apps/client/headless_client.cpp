/*
 * Runs one complete launch of the game and reports how it went, with an exit status of 0 or 1.
 * RunHeadlessClient prepares the demo folder if asked, sets up log, engine, sound and the launch's
 * static settings, and then loads the scene, which starts the launch at once; whatever the launch
 * reads must therefore be set before that. Hooks around each frame feed scripted input and watch
 * for the game's start. After the frames it collects the demo's extra results, shuts the engine
 * down and prints the report, whose findings decide the status.
 */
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
#include "apps/client/input_script.h"
#include "apps/client/language_screens.h"
#include "apps/client/launch_watch.h"
#include "apps/client/sound_device.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav_file_output.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/net/web_options.h"
#include "engine/platform/atomic_file.h"
#include "engine/runtime/frame_services.h"
#include "engine/settings/settings_store.h"
#include "framework/core/app_const.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/launch/game_lanch.h"
#include "framework/launch/launch_scene.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/resource_types.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/ui/guide/guide_types.h"
#include "framework/ui/paging/paging_types.h"

namespace {

namespace fs = std::filesystem;

// Without --frames the run ends half a second after the game started.
constexpr int FRAMES_AFTER_GAME_START = 30;

// Marks a folder the demo made, so a later demo may clear it and nothing else.
constexpr const char* DEMO_MARKER = ".ondrel-demo";

// Empties folder for a fresh demo: only when it is absent, empty or carries our marker, so a
// data folder given by mistake is refused instead of deleted.
bool ClearDemoFolder(const fs::path& folder, std::ostream& report) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_empty(folder, ec)) {
    // The marker is what separates a former demo folder from a user's data, so this test has to
    // come before the removal below.
    if (!fs::exists(folder / DEMO_MARKER, ec)) {
      report << "client: " << folder.string() << " is not empty and was not made by the demo; "
             << "the demo clears only its own folders (give an empty or new --data-dir or --demo-dir)\n";
      return false;
    }
    fs::remove_all(folder, ec);
  }
  fs::create_directories(folder, ec);
  // Written as soon as the folder exists, so that a demo which fails later still leaves a folder
  // the next one may clear.
  if (!ec) std::ofstream(folder / DEMO_MARKER) << "made by client --demo; cleared by the next demo run\n";
  if (ec) report << "client: cannot prepare the demo folder " << folder.string() << ": " << ec.message() << "\n";
  return !ec;
}

// A fresh demo folder: the sample bundles and script packaged where a shipped client has them,
// and the installed versions among the built-in resources.
bool PrepareDemo(const ClientOptions& options, std::ostream& report) {
  // Only the writable folder is emptied. The packaged and built-in folders are kept and their
  // files overwritten, or left alone in the case of version.json.
  if (!ClearDemoFolder(options.paths.writable, report)) return false;
  std::error_code ec;
  fs::create_directories(options.paths.builtin, ec);
  fs::create_directories(options.paths.packaged / "res", ec);
  fs::create_directories(options.paths.packaged / "HotFix", ec);
  for (const char* bundle : {SAMPLE_CONFIG_BUNDLE, SAMPLE_SOUND_BUNDLE, SAMPLE_GUI_BUNDLE, SAMPLE_FONT_BUNDLE}) {
    // From here on the first error stops the remaining copies and is the one reported below.
    if (ec) break;
    fs::copy_file(bundle, options.paths.packaged / "res" / fs::path(bundle).filename(), fs::copy_options::overwrite_existing, ec);
  }
  const fs::path script = options.script.empty() ? fs::path(SAMPLE_SCRIPT_DLL) : options.script;
  // The copy gets this fixed name whatever the file given with --script is called.
  if (!ec) fs::copy_file(script, options.paths.packaged / "HotFix" / "HotFix_Project.dll", fs::copy_options::overwrite_existing, ec);
  const fs::path version = options.paths.builtin / "version.json";
  // An existing file is kept, so a folder given with --builtin-dir can bring its own versions.
  if (!ec && !fs::exists(version, ec)) {
    std::ofstream(version) << R"({"app_version":"1.0.0.0","res_version":"1.0.0.0"})";
  }
  if (ec) report << "client: cannot prepare the demo folder: " << ec.message() << "\n";
  return !ec;
}

// Makes the base end in a slash so that file names can be appended: "base" and "base/" both become
// "base/".
std::string WithSlash(const std::string& url) { return url.ends_with('/') ? url : url + "/"; }

}  // namespace

int RunHeadlessClient(const ClientOptions& options, std::ostream& report) {
  // Comes before all set-up, because it empties the folder that the log and the settings are later
  // written to.
  if (options.demo && !PrepareDemo(options, report)) return 1;
  const fs::path scene = options.scene.empty() ? fs::path(SAMPLE_LAUNCH_SCENE) : options.scene;
  report << "client: launching " << scene.filename().string() << " for up to " << options.frames
         << " frames at 60 per second, headless"
         << (options.release ? ", release" : ", debug mode") << (options.noDeveloper ? ", updating from the server" : ", packaged script")
         << ". Warnings and errors the framework logs on the way\n"
         << "client: are shown as they come (\"初始化耗时\" is the script's start-up time); the report follows.\n"
         << std::flush;
  // Plain messages go to the log file only; the terminal shows warnings and errors and the
  // report. The counter is shared with the subscription, which may outlive this call.
  auto messages = std::make_shared<std::atomic<long>>(0);
  engine::Log::SetTerminalOutput(false);
  // May be called from several threads at once, so it touches no local of this function except the
  // shared counter, which it holds by value.
  engine::Log::SubscribeAnyThread([messages](const std::string& text, const std::string& stack, engine::LogType type) {
    // Relaxed order is enough, as the number is just a count and no other data depends on it.
    // Plain messages are counted too, before the next line drops them.
    messages->fetch_add(1, std::memory_order_relaxed);
    if (type == engine::LogType::Log) return;
    std::cerr << engine::LogTypeName(type) << ": " << engine::StripRichText(text) << "\n";
    // A warning is printed without its stack, an error with it.
    if (type != engine::LogType::Warning && !stack.empty()) std::cerr << stack << "\n";
  });

  engine::DataPaths::SetCurrent(options.paths);
  engine::Resources::SetFolder(options.paths.builtin);
  engine::Engine::Reset();
  engine::InstallFrameServices();
  RegisterResourceTypes();
  RegisterGuideTypes();
  RegisterPagingTypes();
  std::shared_ptr<engine::WavFileOutput> audioOut;
  if (!options.audioOut.empty()) {
    auto created = engine::WavFileOutput::Create(options.audioOut);
    if (!created) {
      report << "client: " << created.Error() << "\n";
      return 1;
    }
    audioOut = *created;
    // Attached before the scene loads, so the file covers the sound of the whole run.
    engine::AudioMixer::Instance().AddOutput(audioOut);
  }
  // A window plays the mix too, but a machine without sound still shows the window.
  std::shared_ptr<engine::AudioOutput> soundDevice;
  // With --sound-device a failure ends the run; with a window alone it is only reported, and
  // soundDevice stays null.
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

  if (!options.testWebUrl.empty()) AppConst::testWebUrl = WithSlash(options.testWebUrl);
  if (!options.webUrl.empty()) AppConst::WebUrl = WithSlash(options.webUrl);
  if (!options.caFile.empty()) engine::net::WebSettings::SetExtraCaFile(options.caFile.string());
  // These settings are static and outlive a run, so they are reset here and again after it. The
  // reset has to precede the assignment of openUrl, which it would otherwise erase.
  GameLanch::s_updateSettings = {};
  // The sample script says hello at game start; the native part below then drives the drop.
  if (options.demo) SetScriptGameServer(options.gameServer);
  // Prints the address instead of opening it.
  GameLanch::s_updateSettings.openUrl = [](const std::string& url) { std::cout << "client: the app update would open " << url << "\n"; };
  GameConfig config;
  config.isRelease = options.release;
  config.isNoDeveloper = options.noDeveloper;
  // The launch itself runs in the launcher's creation hook, as the scene loads.
  if (engine::Status loaded = LoadLaunchScene(scene, config); !loaded) {
    report << "client: " << loaded.Error() << "\n";
    return 1;
  }
  // The launch has loaded the config bundle; the catalogue is the host's to read.
  ResourceManager::instance().Init();
  // Placed ahead of the frames, since the demo's capture is taken right after the first one.
  if (options.demo) CreateDemoCameras();

  // The watch and the hooks below refer to this object, so it must be declared before them and
  // live until the frames are done.
  InputScript input(options.taps, options.tapWhen);
  LaunchWatch watch(options.demo ? options.demoDir : fs::path(), input, report);
  bool audioDemoStarted = false;
  FrameHooks hooks;
  hooks.before = [&input](int frame) { input.BeforeFrame(frame); };
  // Returning false ends the run. If the game started at frame 100 and neither a frame count nor a
  // window was given, frames 100 to 129 return true and frame 130 returns false. A game that has
  // not started keeps the run going up to the limit in RunFrames.
  hooks.after = [&](int frame) {
    input.AfterFrame(frame, report);
    // Runs before the tests of gameStartFrame below, so they see the state after this frame.
    watch.AfterFrame(frame);
    // The sample script's sound scene, so the demo's mix has music and a click in it.
    if (options.demo && watch.gameStartFrame >= 0 && !audioDemoStarted) {
      // Set before the call, so a start that fails is logged once and not tried again on each
      // later frame.
      audioDemoStarted = true;
      auto started = HotFixMgr::Instance()->appdomain->InvokeStatic("HotFix_Project.AudioDemo", "Start", {});
      if (const auto* error = started.Error()) GameLogger::LogError("[GameLanch]audio demo failed: " + error->message);
    }
    // Without a frame count (or a window to close) the run ends shortly after the game started.
    return options.framesGiven || options.window || watch.gameStartFrame < 0 ||
           frame < watch.gameStartFrame + FRAMES_AFTER_GAME_START;
  };
  const bool framesRan = RunFrames(options, report, hooks);
  // Read right after the loop, so the report counts the frames of the run and nothing that the
  // demo's later parts might add.
  const int framesDone = static_cast<int>(engine::Time::frameCount());
  if (soundDevice) engine::AudioMixer::Instance().RemoveOutput(soundDevice);
  // A placeholder for runs without --demo. It holds an error, so each later use has to check
  // options.demo first.
  engine::Outcome<std::vector<LanguageScreen>> languageScreens = engine::Fail("not a demo run");
  if (options.demo) languageScreens = WriteLanguageScreens(options.demoDir);
  // The game server part runs now, while the engine is up, but its text is held back to appear
  // further down in the report.
  std::ostringstream netReport;
  const int netStatus = options.demo ? RunDemoNetPart(options, netReport) : 0;
  // Comes after the last parts that work with the running engine. The settings are saved behind
  // it, so values stored during the shutdown are written as well.
  engine::Engine::Quit();
  (void)engine::SettingsStore::Shared().Save();
  GameLanch::s_updateSettings = {};

  // Each line, then what it shows.
  auto explain = [&report](const char* meaning) { report << "        (" << meaning << ")\n"; };
  report << "client: report\n";
  report << "client: data folder " << options.paths.writable.string() << "\n";
  explain("the writable data folder: settings, logs and downloaded updates");
  report << "client: log file " << GameLogger::s_logFileSavePath << "\n";
  explain("every message of this run, plain ones included");
  const VersionMgr& versions = VersionMgr::instance();
  report << "client: app " << versions.appVersion << ", resources " << versions.resVersion << "\n";
  explain("the installed app version and the resource version after the update");
  bool configLoaded = BundleMgr::instance().m_normalCfgBundle != nullptr;
  report << "client: config bundle normalcfg.bundle " << (configLoaded ? "loaded" : "MISSING")
         << "; resource 1001 is \"" << ResourceManager::instance().Id2Uri(1001) << "\"\n";
  explain("the config tables' bundle, and one row of its resource catalogue: id to asset path");
  // The host can be missing when the launch did not get far enough; the generation is then given
  // as 0.
  HotFixMgr* host = engine::FindObjectOfType<HotFixMgr>(true);
  const int generation = host != nullptr ? host->Generation() : 0;
  report << "client: script HotFix_Project.dll generation " << generation;
  if (watch.gameStartFrame >= 0) {
    report << ", its Init completed at frame " << watch.gameStartFrame << "\n";
  } else {
    report << ", its Init did not complete\n";
  }
  explain("the game script loaded by the update panel; the host forwards frames to it once its Init reports done");
  if (audioOut) {
    // Detached before it is closed, so the mixer cannot hand more sound to a finished file.
    engine::AudioMixer::Instance().RemoveOutput(audioOut);
    const bool written = audioOut->Close();
    char seconds[32];
    const double length = static_cast<double>(audioOut->FramesWritten()) / engine::AudioMixer::SAMPLE_RATE;
    // Writes two decimals whatever the locale: 44100 sample pairs at a rate of 44100 become
    // "1.00". to_chars adds no terminating zero, so the text is printed through a view of its
    // exact length.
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
        // Adds up over the languages, so the line below gives one total.
        missing += screen.missingGlyphs;
      }
      report << "client: " << missing << " missing glyphs in the five languages\n";
      explain("the sample start panel in each language, rendered headless: texts from the string table, fonts from the font list");
    } else {
      report << "client: language screens FAILED: " << languageScreens.Error() << "\n";
    }
  }
  // Empty when this was not a demo run or the part had nothing to say; the explanation is then
  // left out too.
  if (!netReport.str().empty()) {
    report << netReport.str();
    explain("the game server part: hello, a pushed heartbeat, a forced drop survived by a resend, round trips, traffic");
  }
  report << "client: ran " << framesDone << " frames headless; " << messages->load() << " log messages, all in the log file\n";
  explain("frames stepped by the engine loop, and how many messages the log file holds");
  // A run that taps expects the game to start; one without taps, the start panel.
  const bool tapped = options.demo || !options.taps.empty() || !options.tapWhen.empty();
  // A start frame below 0 means that the event did not happen. A run without taps thus passes once
  // the start panel has appeared, while a run with taps also needs the game to have started.
  const bool launched = watch.startPanelFrame >= 0 && (!tapped || watch.gameStartFrame >= 0);
  // Testing for the demo first keeps the placeholder error in languageScreens from failing an
  // ordinary run.
  const bool screensOk = !options.demo || (languageScreens.Ok() && watch.screensOk);
  // The whole chain is the condition of the "?", so the result is 0 when all parts succeeded and 1
  // as soon as one did not.
  return configLoaded && launched && framesRan && netStatus == 0 && screensOk ? 0 : 1;
}
