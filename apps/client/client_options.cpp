/*
 * Turns the command line into a ClientOptions and builds the --help text, both from one table.
 * Each row of the table pairs a flag with a function that stores its value in a ParseState.
 * ParseClientOptions walks the words once, finds the row for each, applies it and stops at the
 * first error. Checks that involve several options, the demo's defaults and the data folders come
 * after that walk, so the order of the options does not matter to them.
 */
#include "apps/client/client_options.h"

#include <charconv>
#include <functional>
#include <vector>

namespace {

struct ParseState {
  ClientOptions options;
  // Filled in command-line order by KeepPathFlag and handed on in one go after the walk.
  std::vector<std::string> pathArgs;  // for engine::ResolveDataPaths, which owns those flags
};

using Apply = std::function<engine::Status(ParseState&, std::string_view value)>;

// An empty value name is what makes a row a switch: the parser then takes no value for it and
// apply receives an empty view.
struct OptionRow {
  std::string_view flag;
  std::string_view value;  // the value's name in --help; empty for a switch
  std::string_view help;
  Apply apply;
};

// Rebuilds the joined form, so "--data-dir PATH" and "--data-dir=PATH" both reach
// engine::ResolveDataPaths as "--data-dir=PATH".
engine::Status KeepPathFlag(ParseState& state, std::string_view flag, std::string_view value) {
  state.pathArgs.push_back(std::string(flag) + "=" + std::string(value));
  return {};
}

// Builds the function of a switch from a pointer to the member it sets. A switch can only turn its
// field on, so repeating it changes nothing.
Apply Flag(bool ClientOptions::*field) {
  return [field](ParseState& s, std::string_view) {
    s.options.*field = true;
    return engine::Status();
  };
}

// Builds the function of an option whose text is kept as it is. T is constructed from the view,
// which copies the text into a std::string or a path; when the option is repeated, the last value
// stays.
template <class T>
Apply Value(T ClientOptions::*field) {
  return [field](ParseState& s, std::string_view v) {
    s.options.*field = T(v);
    return engine::Status();
  };
}

// Built on the first call and shared by the parser and the help text, so the row order is also the
// order of the help lines. Rows are handed out by reference and stay valid for the whole run.
const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> rows = {
      {"--help", "", "print this list and exit", Flag(&ClientOptions::help)},
      {"--demo", "", "the whole launch on the sample bundles and script in a fresh demo folder: taps start by itself and writes the launch's screens there",
       Flag(&ClientOptions::demo)},
      {"--demo-dir", "PATH",
       "the demo folder (default <user data>/demo); cleared only when empty or made by the demo",
       Value(&ClientOptions::demoDir)},
      {"--script", "PATH", "with --demo: the script packaged as HotFix/HotFix_Project.dll (default: the sample)",
       Value(&ClientOptions::script)},
      {"--frames", "N", "frames to run at 60 per second (default: until half a second after the script started, at most 1800)",
       [](ParseState& s, std::string_view v) -> engine::Status {
         // Requires the number to use up the whole value: "12x" stops at the x and is refused, as
         // are "0", a negative number and one too large for an int. The field may already be
         // overwritten then, which does no harm because the error ends the parse.
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s.options.frames);
         if (ec != std::errc() || end != v.data() + v.size() || s.options.frames <= 0)
           return engine::Fail("--frames needs a positive whole number, not '" + std::string(v) + "'");
         // The value alone cannot tell a typed 1800 from the default, and a run with a given count
         // ends by different rules.
         s.options.framesGiven = true;
         return {};
       }},
      {"--window", "", "show the rendered frames in a window and take its mouse and touch input",
       [](ParseState& s, std::string_view) {
         s.options.window = true;
         return engine::Status();
       }},
      {"--screenshot", "FRAME:FILE.png", "write the rendered screen after frame FRAME (from 1) as PNG; repeatable",
       [](ParseState& s, std::string_view v) -> engine::Status {
         // Splits at the first colon, so the file name may hold more of them: "3:a:b.png" is frame
         // 3 and file "a:b.png".
         const size_t colon = v.find(':');
         ClientOptions::Screenshot shot;
         const char* end = colon == std::string_view::npos ? nullptr : v.data() + colon;
         // The error code needs no test of its own: from_chars leaves shot.frame at 0 when the
         // number is missing or too large, and the positive check then refuses it. The last
         // condition refuses "3:", which names no file.
         if (!end || std::from_chars(v.data(), end, shot.frame).ptr != end || shot.frame <= 0 || colon + 1 == v.size())
           return engine::Fail("--screenshot needs FRAME:FILE.png with a positive frame, not '" + std::string(v) + "'");
         shot.file = std::string(v.substr(colon + 1));
         s.options.screenshots.push_back(std::move(shot));
         return {};
       }},
      {"--audio-out", "FILE.wav", "write the run's audio mix to a 16-bit stereo WAV file (default with --demo: audio.wav in the demo folder)",
       Value(&ClientOptions::audioOut)},
      {"--sound-device", "", "play the mix on the sound device (SDL2 builds)",
       Flag(&ClientOptions::soundDevice)},
      {"--release", "", "GameConfig.isRelease: no debug mode (no script debugger, console or test canvas), production update server",
       Flag(&ClientOptions::release)},
      {"--no-developer", "", "GameConfig.isNoDeveloper: update from the server and fetch the signed script from it",
       Flag(&ClientOptions::noDeveloper)},
      {"--test-web-url", "URL", "base URL of the test update server, used in debug mode",
       Value(&ClientOptions::testWebUrl)},
      {"--scene", "PATH", "the first scene file (default: the sample launch scene)",
       Value(&ClientOptions::scene)},
      {"--tap", "X,Y@FRAME", "a touch at screen pixel X,Y (from the top left) on frame FRAME; repeatable",
       [](ParseState& s, std::string_view v) -> engine::Status {
         auto tap = ParseScriptedTap(v);
         if (!tap) return engine::Fail(tap.Error());
         s.options.taps.push_back(*tap);
         return {};
       }},
      {"--tap-when", "PATH", "a touch at the centre of the scene object PATH each time it becomes active; repeatable",
       [](ParseState& s, std::string_view v) {
         s.options.tapWhen.emplace_back(v);
         return engine::Status();
       }},
      {"--update-only", "", "run just the hot update against --web-url; exit 0 when current, else 1-4",
       Flag(&ClientOptions::updateOnly)},
      {"--web-url", "URL", "base URL of the update server (update_list.json is fetched below it); the production base",
       Value(&ClientOptions::webUrl)},
      {"--ca-file", "FILE", "a PEM file of CA certificates trusted beside the system's",
       Value(&ClientOptions::caFile)},
      {"--verbose", "", "also print the log and the status lines",
       Flag(&ClientOptions::verbose)},
      {"--net-probe", "HOST:PORT", "say \"sayhello\" to a game server --count times, print each round trip; exit 0 when all were answered",
       Value(&ClientOptions::netProbe)},
      {"--count", "N", "requests the net probe sends (default 3)",
       [](ParseState& s, std::string_view v) -> engine::Status {
         // Follows the same rule as --frames: the whole value must be one positive int.
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s.options.netProbeCount);
         if (ec != std::errc() || end != v.data() + v.size() || s.options.netProbeCount <= 0)
           return engine::Fail("--count needs a positive whole number, not '" + std::string(v) + "'");
         return {};
       }},
      {"--game-server", "HOST:PORT", "with --demo: the dev game server to connect to, say hello and survive a drop",
       Value(&ClientOptions::gameServer)},
      {"--data-dir", "PATH", "the writable data folder (also ONDREL_DATA_DIR)",
       [](ParseState& s, std::string_view v) { return KeepPathFlag(s, "--data-dir", v); }},
      {"--packaged-dir", "PATH", "the read-only packaged data folder (also ONDREL_PACKAGED_DIR)",
       [](ParseState& s, std::string_view v) { return KeepPathFlag(s, "--packaged-dir", v); }},
      {"--builtin-dir", "PATH", "the built-in resources folder (also ONDREL_BUILTIN_DIR)",
       [](ParseState& s, std::string_view v) { return KeepPathFlag(s, "--builtin-dir", v); }},
  };
  return rows;
}

}  // namespace

engine::Outcome<ClientOptions> ParseClientOptions(std::span<const std::string_view> args) {
  ParseState state;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    const OptionRow* row = nullptr;
    std::string_view value;
    // Compares the exact flag first, then "flag=value". The check for '=' right behind the flag
    // keeps options with a common start apart: "--tap-when=A" begins with "--tap" but has '-'
    // there, so the --tap row passes it by. A switch written with a value, such as "--demo=1",
    // matches no row.
    for (const OptionRow& candidate : OptionTable()) {
      if (arg == candidate.flag) {
        row = &candidate;
        // Options with a value also take it as the next word.
        if (!candidate.value.empty()) {
          if (i + 1 >= args.size()) return engine::Fail("option " + std::string(arg) + " needs a value");
          // Moves the outer index too, so the value is not read again as an option. The word is
          // taken whatever it looks like, even when it starts with "--".
          value = args[++i];
        }
      } else if (!candidate.value.empty() && arg.starts_with(candidate.flag) && arg.size() > candidate.flag.size() &&
                 arg[candidate.flag.size()] == '=') {
        row = &candidate;
        value = arg.substr(candidate.flag.size() + 1);
      }
      if (row) break;
    }
    if (!row) return engine::Fail("unknown option '" + std::string(arg) + "' (--help lists the options)");
    // Catches both "--scene=" and an empty next word, so the apply functions can count on a
    // non-empty value.
    if (!row->value.empty() && value.empty())
      return engine::Fail("option " + std::string(row->flag) + " has an empty value");
    if (engine::Status applied = row->apply(state, value); !applied) return engine::Fail(applied.Error());
  }

  ClientOptions& options = state.options;
  // Tested after the walk, because --web-url may stand behind --update-only.
  if (options.updateOnly && options.webUrl.empty()) return engine::Fail("--update-only needs --web-url URL");
  std::vector<std::string> folderArgs;
  if (options.demo) {
    if (options.demoDir.empty()) {
      auto userData = engine::UserDataFolder();
      if (!userData) return engine::Fail("no XDG_DATA_HOME or home folder for the demo folder; give --demo-dir");
      options.demoDir = *userData / "demo";
    }
    // Fixes a relative folder against the current directory now, so the paths derived from it
    // below are absolute as well. The normalising works on the text alone: "/a/./b/../c" becomes
    // "/a/c".
    options.demoDir = std::filesystem::absolute(options.demoDir).lexically_normal();
    if (options.audioOut.empty()) options.audioOut = options.demoDir / "audio.wav";
    folderArgs = {"--data-dir=" + (options.demoDir / "data").string(),
                  "--packaged-dir=" + (options.demoDir / "packaged").string(),
                  "--builtin-dir=" + (options.demoDir / "builtin").string()};
  }
  // The user's folder flags go behind the demo's own, so a --data-dir given with --demo replaces
  // the demo's data folder while the other two stay.
  folderArgs.insert(folderArgs.end(), state.pathArgs.begin(), state.pathArgs.end());
  // These views point into the strings of folderArgs, which must stay unchanged until the paths
  // are resolved.
  std::vector<std::string_view> views(folderArgs.begin(), folderArgs.end());
  auto resolved = engine::ResolveDataPaths(views);
  if (!resolved.Ok()) return engine::Fail(resolved.error);
  options.paths = resolved.paths;
  return options;
}

std::string ClientHelpText() {
  std::string text = "usage: client [options]\n\noptions:\n";
  for (const OptionRow& row : OptionTable()) {
    std::string left = "  " + std::string(row.flag);
    if (!row.value.empty()) left += "=" + std::string(row.value);
    // Pads short entries to column 24 and gives longer ones two spaces: "  --help" grows from 8 to
    // 24 characters, while the 29 of "  --screenshot=FRAME:FILE.png" become 31. Either way at
    // least one space precedes the help text.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    text += left + std::string(row.help) + "\n";
  }
  return text;
}
