#pragma once
// The built-in resources folder, shipped inside the app: assets load by their path under it,
// with or without extension ("version" finds "version.json"), decoded like bundle entries and
// kept once loaded. Main thread only.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/assets/asset.h"

namespace engine {

class Resources {
 public:
  // The folder to load from; set by the host at start (and by tests). Clears the cache.
  static void SetFolder(std::filesystem::path folder);
  static const std::filesystem::path& Folder();

  // Whether Load would find a file for `path` (it may still fail to decode).
  static bool Contains(std::string_view path);
  // Null, with the reason in the engine log, when nothing matches or it does not decode.
  static std::shared_ptr<Asset> Load(std::string_view path);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(Load(path));
  }
};

}  // namespace engine
