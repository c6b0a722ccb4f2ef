#pragma once
// The three data folders: the writable data folder (updates, logs, settings), the read-only
// packaged data folder shipped with the app, and the built-in resources folder.
//
// Each comes, first match wins, from its command-line flag (--data-dir=PATH or
// --data-dir PATH), its environment variable, or a default under the user's data directory
// ($XDG_DATA_HOME/ondrel, else ~/.local/share/ondrel):
//
//   folder      flag             variable              default
//   writable    --data-dir       ONDREL_DATA_DIR       <user data>/data
//   packaged    --packaged-dir   ONDREL_PACKAGED_DIR   <user data>/packaged
//   built-in    --builtin-dir    ONDREL_BUILTIN_DIR    <user data>/builtin
//
// An empty variable counts as unset (as XDG's do); an empty flag value is an error. Relative
// paths are made absolute against the working directory at resolution time.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct DataPaths {
  std::filesystem::path writable;
  std::filesystem::path packaged;
  std::filesystem::path builtin;

  // The folders the process uses; set once at start (and per case by tests).
  static DataPaths Current();
  static void SetCurrent(DataPaths paths);
};

struct [[nodiscard]] DataPathsResult {
  DataPaths paths;
  std::string error;  // empty on success; names the flag or variable at fault
  bool Ok() const { return error.empty(); }
};

// Looks a variable up; returns nullopt when it is unset. Tests pass a table.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> ProcessEnv(std::string_view name);

// $XDG_DATA_HOME/ondrel, else ~/.local/share/ondrel; nullopt when neither can be found.
std::optional<std::filesystem::path> UserDataFolder(const EnvLookup& env = ProcessEnv);

// args are the command-line arguments after the program name; flags other than the three
// above are left for other parsers. An empty value is an error.
DataPathsResult ResolveDataPaths(std::span<const std::string_view> args, const EnvLookup& env = ProcessEnv);

}  // namespace engine
