/*
 * Picks a place for each of three folders and keeps the process-wide result. ResolveDataPaths
 * walks the SOURCES table, asks FlagValue, then the environment lookup, then UserDataFolder for
 * each row, and returns at the first error. DataPaths::Current resolves on first use unless
 * SetCurrent ran earlier; both work on one instance behind a mutex.
 */
#include "engine/platform/data_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view PRODUCT_FOLDER = "ondrel";

// The member pointer lets the single loop in ResolveDataPaths store each row's result in its own
// DataPaths field.
struct FolderSource {
  std::string_view flag;
  std::string_view variable;
  std::string_view defaultName;
  std::filesystem::path DataPaths::*member;
};

constexpr FolderSource SOURCES[] = {
    {"--data-dir", "ONDREL_DATA_DIR", "data", &DataPaths::writable},
    {"--packaged-dir", "ONDREL_PACKAGED_DIR", "packaged", &DataPaths::packaged},
    {"--builtin-dir", "ONDREL_BUILTIN_DIR", "builtin", &DataPaths::builtin},
};

std::mutex s_currentMutex;
DataPaths* s_current = nullptr;  // leaked: read by pool threads until exit

// An unset or empty HOME falls through to the passwd entry of the real user id. That entry's
// strings point into buffer, so pw_dir is copied out before returning.
std::optional<std::string> HomeFolder(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return std::string(found->pw_dir);
  return std::nullopt;
}

// Last occurrence wins, as with most command lines.
std::optional<std::string_view> FlagValue(std::span<const std::string_view> args, std::string_view flag,
                                          std::string& error) {
  std::optional<std::string_view> value;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == flag) {
      if (i + 1 >= args.size()) {
        error = "flag " + std::string(flag) + " has no value";
        return std::nullopt;
      }
      // Consumes the next word whatever it looks like, so it is not scanned as a flag: "--data-dir
      // --demo" yields "--demo".
      value = args[++i];
    } else if (arg.size() > flag.size() && arg.starts_with(flag) && arg[flag.size()] == '=') {
      value = arg.substr(flag.size() + 1);
    } else {
      continue;
    }
    // Runs for each occurrence, so an empty value fails even if a later one is filled.
    if (value->empty()) {
      error = "flag " + std::string(flag) + " has an empty value";
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<std::string> ProcessEnv(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> UserDataFolder(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) return std::filesystem::path(*xdg) / PRODUCT_FOLDER;
  if (auto home = HomeFolder(env)) return std::filesystem::path(*home) / ".local" / "share" / PRODUCT_FOLDER;
  return std::nullopt;
}

DataPathsResult ResolveDataPaths(std::span<const std::string_view> args, const EnvLookup& env) {
  DataPathsResult result;
  std::optional<std::filesystem::path> userData;
  bool userDataLooked = false;
  // Looks the folder up at most once, and only when a row needs its default. The separate bool is
  // needed because nullopt is also a result to remember.
  auto UserData = [&]() -> const std::optional<std::filesystem::path>& {
    if (!userDataLooked) userData = UserDataFolder(env);
    userDataLooked = true;
    return userData;
  };

  for (const FolderSource& source : SOURCES) {
    std::filesystem::path chosen;
    auto flag = FlagValue(args, source.flag, result.error);
    // FlagValue returns nullopt both for an absent flag and for a bad one; only the error text
    // tells them apart.
    if (!result.error.empty()) return result;
    if (flag) {
      chosen = std::filesystem::path(*flag);
    } else if (auto variable = env(source.variable); variable && !variable->empty()) {
      chosen = *variable;
    } else if (const auto& base = UserData()) {
      chosen = *base / source.defaultName;
    } else {
      result.error = "no " + std::string(source.flag) + ", " + std::string(source.variable) +
                     ", XDG_DATA_HOME or home folder to place the " + std::string(source.defaultName) + " folder";
      return result;
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(chosen, ec);
    // If absolute() fails, the path stays as given. Normalising is purely textual, so symlinks are
    // not followed.
    result.paths.*source.member = (ec ? chosen : absolute).lexically_normal();
  }
  return result;
}

DataPaths DataPaths::Current() {
  std::lock_guard lock(s_currentMutex);
  if (!s_current) {
    DataPathsResult resolved = ResolveDataPaths({});
    // No arguments are passed here, so flags take effect only through SetCurrent. If resolving
    // fails, the folders become plain names relative to the working directory.
    s_current = new DataPaths(resolved.Ok() ? resolved.paths : DataPaths{"data", "packaged", "builtin"});
  }
  // Copied while the lock is held, so a later SetCurrent does not change what the caller has.
  return *s_current;
}

void DataPaths::SetCurrent(DataPaths paths) {
  std::lock_guard lock(s_currentMutex);
  if (!s_current) s_current = new DataPaths();
  *s_current = std::move(paths);
}

}  // namespace engine
