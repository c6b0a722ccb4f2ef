#pragma once
// Path helpers of the resource layer.

#include <string>
#include <string_view>

class ResourcePathBuilder {
 public:
  // Config tables are named as they are in the config bundle.
  static std::string BuildConfigPath(std::string_view name) { return std::string(name); }
  static std::string buildEditorPath(std::string_view path) { return "Res/" + std::string(path); }
  // The packaged data folder, "/", then name.
  static std::string GetStreamingUrl(std::string_view name);
};
