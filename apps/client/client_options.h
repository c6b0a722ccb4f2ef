#pragma once
// Command line of the headless client. Every option is a row of one table, which both the
// parser and --help read, so an option added there is listed by itself.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/client/input_script.h"
#include "engine/platform/data_paths.h"
#include "engine/platform/outcome.h"

struct ClientOptions {
  // --help: print the option list and exit.
  bool help = false;
  // --demo: a fresh demo folder (--demo-dir, default "<user data>/demo") with the sample
  // bundles and script packaged in it; the run taps start and writes the launch's screens.
  bool demo = false;
  std::filesystem::path demoDir;
  // --script=PATH: in demo mode, the script packaged in the demo folder (default: the sample).
  std::filesystem::path script;
  // --release, --no-developer: the launcher's GameConfig.isRelease and isNoDeveloper (debug
  // mode, with the script debugger on 127.0.0.1:56000, the console and the test canvas, is
  // the negation of the first; the second makes the client update from the server).
  bool release = false;
  bool noDeveloper = false;
  // --test-web-url=URL: the test update server's base (debug mode); --web-url also sets the
  // production one.
  std::string testWebUrl;
  // --scene=PATH: the first scene (default: the sample launch scene).
  std::filesystem::path scene;
  // --tap=X,Y@FRAME and --tap-when=PATH (both repeatable): scripted touches.
  std::vector<ScriptedTap> taps;
  std::vector<std::string> tapWhen;
  // --frames=N: frames to run at 60 per second (default: up to 1800, ending half a second
  // after the script's Init completed).
  int frames = 1800;
  bool framesGiven = false;
  // --window: show the rendered frames in a window (SDL2) and take its mouse and touch input;
  // runs until the window closes unless --frames is given.
  bool window = false;
  // --screenshot=FRAME:FILE.png (repeatable): the rendered screen after frame FRAME (from 1).
  struct Screenshot {
    int frame = 0;
    std::filesystem::path file;
  };
  std::vector<Screenshot> screenshots;
  // --update-only: just the hot update against --web-url (the base of update_list.json),
  // trusting --ca-file beside the system's CAs; --verbose also echoes the log.
  bool updateOnly = false;
  std::string webUrl;
  std::filesystem::path caFile;
  bool verbose = false;
  // --audio-out=FILE.wav: the run's audio mix as a 16-bit stereo WAV (default in demo mode:
  // audio.wav in the demo folder).
  std::filesystem::path audioOut;
  // --sound-device: the mix also plays on the sound device.
  bool soundDevice = false;
  // --net-probe=HOST:PORT: say "sayhello" --count times (default 3) to a game server and
  // print each round trip; exit 0 when all were answered.
  std::string netProbe;
  int netProbeCount = 3;
  // --game-server=HOST:PORT: in demo mode, the dev game server the demo talks to.
  std::string gameServer;
  engine::DataPaths paths;
};

// args after the program name. Unknown flags and bad values are errors naming the flag.
[[nodiscard]] engine::Outcome<ClientOptions> ParseClientOptions(std::span<const std::string_view> args);

// The usage line and one line per option, for --help.
std::string ClientHelpText();
