/*
 * Checks folder resolution against in-memory environments, then the process-wide setting. Resolve
 * wraps a map as the lookup function, so the first three tests do not depend on the real
 * variables. The last test goes through DataPaths::Current and SetCurrent, and has to put the
 * shared state back.
 */
#include "engine/platform/data_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace engine {
namespace {

using Env = std::map<std::string, std::string, std::less<>>;

// Capturing env by reference is enough because the lookup is called only before ResolveDataPaths
// returns. A name missing from the map reads as unset, while an empty string stays a present but
// empty variable.
DataPathsResult Resolve(std::vector<std::string_view> args, const Env& env) {
  return ResolveDataPaths(args, [&env](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

// The name is only a label for failure output; args hold the words after the program name.
struct PrecedenceCase {
  const char* name;
  std::vector<std::string_view> args;
  Env env;
  DataPaths expected;
};

// Every case sets HOME, so the passwd entry of whoever runs the test never affects the expected
// paths.
TEST(DataPathsTest, FlagBeatsVariableBeatsDefault) {
  const Env home{{"HOME", "/home/u"}};
  const std::vector<PrecedenceCase> cases = {
      {"defaults under ~/.local/share", {}, home,
       {"/home/u/.local/share/ondrel/data", "/home/u/.local/share/ondrel/packaged",
        "/home/u/.local/share/ondrel/builtin"}},
      {"XDG_DATA_HOME replaces ~/.local/share", {}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/xdg"}},
       {"/xdg/ondrel/data", "/xdg/ondrel/packaged", "/xdg/ondrel/builtin"}},
      {"empty XDG_DATA_HOME counts as unset", {}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}},
       {"/home/u/.local/share/ondrel/data", "/home/u/.local/share/ondrel/packaged",
        "/home/u/.local/share/ondrel/builtin"}},
      {"variables per folder",
       {},
       {{"HOME", "/home/u"}, {"ONDREL_DATA_DIR", "/v/data"}, {"ONDREL_PACKAGED_DIR", "/v/pkg"},
        {"ONDREL_BUILTIN_DIR", "/v/res"}},
       {"/v/data", "/v/pkg", "/v/res"}},
      {"flag beats variable, others keep theirs",
       {"--data-dir=/f/data"},
       {{"HOME", "/home/u"}, {"ONDREL_DATA_DIR", "/v/data"}, {"ONDREL_PACKAGED_DIR", "/v/pkg"}},
       {"/f/data", "/v/pkg", "/home/u/.local/share/ondrel/builtin"}},
      {"separate-word flags and foreign flags",
       {"--window", "--packaged-dir", "/f/pkg", "--builtin-dir=/f/res", "--demo"},
       home,
       {"/home/u/.local/share/ondrel/data", "/f/pkg", "/f/res"}},
      {"last flag wins", {"--data-dir=/a", "--data-dir=/b"}, home,
       {"/b", "/home/u/.local/share/ondrel/packaged", "/home/u/.local/share/ondrel/builtin"}},
      {"paths are normalised", {"--data-dir=/a/./b/../c/"}, home,
       {"/a/c/", "/home/u/.local/share/ondrel/packaged", "/home/u/.local/share/ondrel/builtin"}},
      {"a longer flag is not taken for ours", {"--data-directory=/x"}, home,
       {"/home/u/.local/share/ondrel/data", "/home/u/.local/share/ondrel/packaged",
        "/home/u/.local/share/ondrel/builtin"}},
      {"Chinese folder names", {"--data-dir=/数据/存档"}, home,
       {"/数据/存档", "/home/u/.local/share/ondrel/packaged", "/home/u/.local/share/ondrel/builtin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataPathsResult result = Resolve(c.args, c.env);
    // Stops at the first failed resolve, since the paths may then be only partly filled.
    ASSERT_TRUE(result.Ok()) << result.error;
    // Paths compare element by element and a trailing slash counts, so "/a/c/" would not match
    // "/a/c".
    EXPECT_EQ(result.paths.writable, c.expected.writable);
    EXPECT_EQ(result.paths.packaged, c.expected.packaged);
    EXPECT_EQ(result.paths.builtin, c.expected.builtin);
  }
}

// Covers one relative path from a flag and one from a variable, as both pass through the same
// absolute step. Expected values are built from current_path(), so the test can run from any
// directory.
TEST(DataPathsTest, RelativePathsBecomeAbsolute) {
  DataPathsResult result = Resolve({"--data-dir=rel/data"}, {{"HOME", "/home/u"}, {"ONDREL_BUILTIN_DIR", "res"}});
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.paths.writable, std::filesystem::current_path() / "rel/data");
  EXPECT_EQ(result.paths.builtin, std::filesystem::current_path() / "res");
}

// Covers an empty value after '=', a flag that is the last word, and an empty separate word. The
// second case first resolves the writable folder from HOME, then fails on the packaged row.
TEST(DataPathsTest, BadFlagsNameTheFlag) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--data-dir="}, "flag --data-dir has an empty value"},
      {{"--packaged-dir"}, "flag --packaged-dir has no value"},
      {{"--builtin-dir", ""}, "flag --builtin-dir has an empty value"},
  };
  for (const auto& [args, error] : cases) {
    DataPathsResult result = Resolve(args, {{"HOME", "/home/u"}});
    EXPECT_EQ(result.error, error);
  }
}

TEST(DataPathsTest, CurrentIsWhatWasSet) {
  // Saved because the instance is shared by the whole process; this call may itself trigger the
  // first resolve from the real environment.
  DataPaths saved = DataPaths::Current();
  DataPaths::SetCurrent({"/w", "/p", "/b"});
  // EXPECT rather than ASSERT lets the test carry on after a mismatch, so the restore below still
  // runs.
  EXPECT_EQ(DataPaths::Current().writable, "/w");
  EXPECT_EQ(DataPaths::Current().builtin, "/b");
  DataPaths::SetCurrent(saved);
}

}  // namespace
}  // namespace engine
