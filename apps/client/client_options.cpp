#include "apps/client/client_options.h"

#include <charconv>
#include <vector>

namespace {

bool TakeValue(std::string_view arg, std::string_view flag, std::string_view& value) {
  if (!arg.starts_with(flag) || arg.size() <= flag.size() || arg[flag.size()] != '=') return false;
  value = arg.substr(flag.size() + 1);
  return true;
}

}  // namespace

engine::Outcome<ClientOptions> ParseClientOptions(std::span<const std::string_view> args) {
  ClientOptions options;
  std::vector<std::string_view> pathArgs;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i], value;
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--release") {
      options.release = true;
    } else if (TakeValue(arg, "--demo-dir", value)) {
      options.demoDir = value;
    } else if (TakeValue(arg, "--script", value)) {
      options.script = value;
    } else if (TakeValue(arg, "--frames", value)) {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), options.frames);
      if (ec != std::errc() || end != value.data() + value.size() || options.frames <= 0)
        return engine::Fail("--frames needs a positive whole number, not '" + std::string(value) + "'");
    } else if (arg.starts_with("--data-dir") || arg.starts_with("--packaged-dir") || arg.starts_with("--builtin-dir")) {
      pathArgs.push_back(arg);
      // The folder flags also take their value as the next word.
      if (arg.find('=') == std::string_view::npos && i + 1 < args.size()) pathArgs.push_back(args[++i]);
    } else {
      return engine::Fail("unknown option '" + std::string(arg) + "'");
    }
  }
  if (options.demo) {
    std::string data = "--data-dir=" + (options.demoDir / "data").string();
    std::string packaged = "--packaged-dir=" + (options.demoDir / "packaged").string();
    std::string builtin = "--builtin-dir=" + (options.demoDir / "builtin").string();
    std::vector<std::string_view> demoArgs = {data, packaged, builtin};
    demoArgs.insert(demoArgs.end(), pathArgs.begin(), pathArgs.end());
    auto resolved = engine::ResolveDataPaths(demoArgs);
    if (!resolved.Ok()) return engine::Fail(resolved.error);
    options.paths = resolved.paths;
  } else {
    auto resolved = engine::ResolveDataPaths(pathArgs);
    if (!resolved.Ok()) return engine::Fail(resolved.error);
    options.paths = resolved.paths;
  }
  return options;
}
