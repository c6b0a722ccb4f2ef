/*
 * Turns command-line arguments into a ServerOptions or an error message. ParseServerOptions walks
 * the arguments once, reading numbers through ParseUnsigned and vetting the host through
 * IsLoopback, and returns at the first bad one. Checks that involve two options, or whether --root
 * was given at all, wait until the loop is done, so flags may come in any order.
 */
#include "tools/update-server/server_options.h"

#include <arpa/inet.h>

#include <charconv>

namespace update_server {

const char* const SERVER_USAGE =
    "usage: update-server --root SITE_DIR [--host 127.0.0.1] [--port N (0 picks one)]\n"
    "                     [--cert PEM --key PEM]\n"
    "  faults: [--ignore-range] [--drop-after BYTES] [--rate BYTES_PER_S]\n"
    "          [--status PATH=CODE]... [--stall-headers MS] [--wrong-range-start]\n";

namespace {
template <class T>
bool ParseUnsigned(const std::string& text, T& out) {
  // The type of out sets the range: 70000 does not fit the uint16_t port and fails. Trailing
  // characters fail too, but out may already have changed by then, so callers must drop it on
  // false.
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// Serving beyond this machine is a production web server's job (see docs/update-server.md).
bool IsLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "::1";
}
}  // namespace

engine::Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    // The two switches without a value are tested before value(text), which moves i on; tested
    // later, they would swallow the next argument.
    if (flag == "--ignore-range") {
      options.ignoreRange = true;
    } else if (flag == "--wrong-range-start") {
      options.wrongRangeStart = true;
    } else if (!value(text)) {
      return engine::Fail(flag.starts_with("--") ? "missing value after " + flag : "unknown argument " + flag);
    } else if (flag == "--root") {
      options.root = text;
    } else if (flag == "--host") {
      if (!IsLoopback(text)) return engine::Fail("--host " + text + ": only loopback addresses are served");
      options.host = text;
    } else if (flag == "--port") {
      if (!ParseUnsigned(text, options.port)) return engine::Fail("--port " + text + ": not a port number");
    } else if (flag == "--cert") {
      options.certFile = text;
    } else if (flag == "--key") {
      options.keyFile = text;
    } else if (flag == "--drop-after") {
      uint64_t bytes = 0;
      if (!ParseUnsigned(text, bytes)) return engine::Fail("--drop-after " + text + ": not a byte count");
      options.dropAfter = bytes;
    } else if (flag == "--rate") {
      // An explicit 0 is refused because the field uses it for no limit.
      if (!ParseUnsigned(text, options.rateBytesPerSecond) || options.rateBytesPerSecond == 0) {
        return engine::Fail("--rate " + text + ": not a positive byte rate");
      }
    } else if (flag == "--stall-headers") {
      if (!ParseUnsigned(text, options.stallHeadersMs)) return engine::Fail("--stall-headers " + text + ": not milliseconds");
    } else if (flag == "--status") {
      // The last '=' splits, so a path may hold one itself: "/a=b=404" maps "/a=b" to 404.
      const size_t equals = text.rfind('=');
      int code = 0;
      if (equals == std::string::npos || equals == 0 || text[0] != '/' || !ParseUnsigned(text.substr(equals + 1), code) ||
          code < 100 || code > 599) {
        return engine::Fail("--status " + text + ": expected /PATH=CODE with a code from 100 to 599");
      }
      options.statusByPath[text.substr(0, equals)] = code;
    } else {
      return engine::Fail("unknown argument " + flag);
    }
  }
  if (options.root.empty()) return engine::Fail("--root SITE_DIR is required");
  // With an error_code, a failed lookup comes back as false instead of an exception.
  std::error_code error;
  if (!std::filesystem::is_directory(options.root, error)) return engine::Fail("--root " + options.root.string() + ": not a folder");
  if (options.certFile.empty() != options.keyFile.empty()) return engine::Fail("--cert and --key go together");
  return options;
}

}  // namespace update_server
