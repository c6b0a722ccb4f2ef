/*
 * Runs the argument parser once with every fault switch set, then over a table of command lines it
 * must refuse. No server is started; the one outside need is the temporary folder, which stands in
 * as an existing --root.
 */
#include "tools/update-server/server_options.h"

#include <gtest/gtest.h>

namespace update_server {
namespace {

TEST(ParseServerOptions, FaultSwitchesAndErrors) {
  auto root = std::filesystem::temp_directory_path().string();
  auto parsed = ParseServerOptions({"--root", root, "--port", "0", "--ignore-range", "--drop-after", "10", "--rate",
                                    "500", "--status", "/a.json=500", "--status", "/b=404", "--stall-headers", "250",
                                    "--wrong-range-start"});
  ASSERT_TRUE(parsed) << parsed.Error();
  EXPECT_EQ(parsed->port, 0);
  EXPECT_TRUE(parsed->ignoreRange);
  EXPECT_EQ(parsed->dropAfter, 10u);
  EXPECT_EQ(parsed->rateBytesPerSecond, 500u);
  EXPECT_EQ(parsed->statusByPath.at("/a.json"), 500);
  EXPECT_EQ(parsed->statusByPath.at("/b"), 404);
  EXPECT_EQ(parsed->stallHeadersMs, 250u);
  EXPECT_TRUE(parsed->wrongRangeStart);
  // No --host was passed, so this is the default.
  EXPECT_EQ(parsed->host, "127.0.0.1");

  // Each pair holds the arguments and a piece of the expected message. "--bogus" stands last on
  // its line, so it fails as a flag without a value; "c.pem" need not exist, since only its
  // pairing with --key is checked.
  const std::pair<std::vector<std::string>, const char*> errors[] = {
      {{}, "--root"},
      {{"--root", root, "--host", "0.0.0.0"}, "loopback"},
      {{"--root", root, "--port", "70000"}, "--port 70000"},
      {{"--root", root, "--status", "/a=99"}, "--status /a=99"},
      {{"--root", root, "--status", "a=500"}, "--status a=500"},
      {{"--root", root, "--cert", "c.pem"}, "--key"},
      {{"--root", root, "--rate", "0"}, "--rate 0"},
      {{"--root", root, "--bogus"}, "--bogus"},
      {{"--root", root + "/surely-not-here"}, "not a folder"},
  };
  for (const auto& [args, expected] : errors) {
    auto failed = ParseServerOptions(args);
    ASSERT_FALSE(failed) << expected;
    EXPECT_NE(failed.Error().find(expected), std::string::npos) << failed.Error();
  }
}

}  // namespace
}  // namespace update_server
