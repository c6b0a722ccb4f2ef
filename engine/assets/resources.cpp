/*
 * Loads assets from one folder on disk and keeps each decoded asset under the path string it was
 * requested by. A request first looks in the cache, then is matched to a file, read and decoded.
 * Only successes are cached, so a failed load is tried and logged again on the next call.
 */
#include "engine/assets/resources.h"

#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

#include "engine/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct ResourcesState {
  fs::path folder;
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
};

ResourcesState& State() {
  static ResourcesState* state = new ResourcesState();
  return *state;
}

// The file for a resource path: the exact file, else the first file (by name) in its folder
// whose name without extension matches. Never leaves the resources folder.
fs::path Locate(const fs::path& root, std::string_view path) {
  // Normalising first exposes hidden climbs: "ui/../../x" becomes "../x" and is refused, while
  // "ui/../version" becomes "version" and is allowed.
  fs::path relative = fs::path(std::string(path)).lexically_normal();
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return {};
  std::error_code ec;
  fs::path exact = root / relative;
  if (fs::is_regular_file(exact, ec)) return exact;
  fs::path best;
  // The error-code overloads keep a missing directory from throwing. The loop then simply does not
  // run and the result is empty.
  for (fs::directory_iterator it(exact.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().stem() != relative.filename()) continue;
    // Directory order is unspecified, so taking the smallest name makes the choice repeatable:
    // with "logo.jpg" and "logo.png", "logo" gives the jpg.
    if (best.empty() || it->path().filename() < best.filename()) best = it->path();
  }
  return best;
}

}  // namespace

void Resources::SetFolder(fs::path folder) {
  State().folder = std::move(folder);
  // Cached paths belong to the old folder and would otherwise hide files of the same name in the
  // new one. Assets that callers still hold stay alive.
  State().cache.clear();
}

const fs::path& Resources::Folder() { return State().folder; }

bool Resources::Contains(std::string_view path) {
  return State().cache.contains(std::string(path)) || !Locate(State().folder, path).empty();
}

std::shared_ptr<Asset> Resources::Load(std::string_view path) {
  ResourcesState& state = State();
  std::string key(path);
  if (auto it = state.cache.find(key); it != state.cache.end()) return it->second;
  fs::path file = Locate(state.folder, path);
  if (file.empty()) {
    Log::Error("built-in resource " + key + " not found in " + state.folder.string());
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    Log::Error("cannot read built-in resource " + file.string());
    return nullptr;
  }
  // Decoding gets the located file's relative path with its suffix, so a request for "ui/logo" is
  // decoded as "ui/logo.png".
  auto asset = DecodeAsset(file.lexically_relative(state.folder).generic_string(), std::move(bytes));
  if (!asset) {
    Log::Error("cannot load built-in resource " + key + ": " + asset.Error());
    return nullptr;
  }
  state.cache.emplace(key, *asset);
  return *asset;
}

}  // namespace engine
