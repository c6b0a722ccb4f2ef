/*
 * Tests the bundle program from the outside: each test fills a temporary folder with small files,
 * runs the built program through the shell and checks its exit status, printed text and resulting
 * files. SetUp creates that folder and TearDown removes it; Bundle runs one command and hands back
 * a ToolRun, and Path turns a name in the folder into a shell argument. One test also reads a
 * bundle through ListBundle in process.
 */
#include "tools/bundle/bundle_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/file_test_util.h"

namespace bundle_tool {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using engine::testing::ReadText;
using engine::testing::WriteText;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the real program, as scripts and the demo do.
class BundleToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's folders.
    m_dir = fs::temp_directory_path() / ("bundle_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed can leave a folder under a process id that is later reused, so start from
    // nothing.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  ToolRun Bundle(const std::string& arguments) {
    std::string command = std::string(TOOL_PROGRAM_PATH) + " " + arguments + " >" + (m_dir / "out.txt").string() +
                          " 2>" + (m_dir / "err.txt").string();
    // std::system waits for the shell, so both redirected files are complete when they are read
    // back.
    int raw = std::system(command.c_str());
    // The raw value is a wait status; WEXITSTATUS has a meaning only if the process exited, so
    // other endings give -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(m_dir / "out.txt"), ReadText(m_dir / "err.txt")};
  }

  // Quoted so that the shell passes the path as one word.
  std::string Path(const std::string& name) const { return "'" + (m_dir / name).string() + "'"; }

  fs::path m_dir;
};

TEST_F(BundleToolTest, PackListExtractRoundTrip) {
  // The length is given because the first byte is zero, which would otherwise end the text at
  // once.
  const std::string binary("\x00\x01\xff\x7f\n\r", 6);
  WriteText(m_dir / "src" / "GUI" / "LoadPanel.prefab", "{\"name\":\"LoadPanel\"}");
  WriteText(m_dir / "src" / "GUI" / "Font" / "FontList.prefab", "{}");
  WriteText(m_dir / "src" / "Audio" / "click.wav", binary);
  WriteText(m_dir / "src" / "Config" / "empty.bytes", "");
  // A name outside ASCII: its first byte, 0xE4, must sort after the 'e' (0x65) of empty.bytes,
  // which takes an unsigned byte comparison.
  WriteText(m_dir / "src" / "Config" / "\xE4\xB8\xAD.xml", "<a/>");
  // Adds no entry, so the count below is that of the five files.
  fs::create_directories(m_dir / "src" / "EmptyFolder");

  ToolRun pack = Bundle("pack " + Path("src") + " -o " + Path("gui.bundle"));
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_THAT(pack.out, HasSubstr("packed 5 assets"));

  ToolRun list = Bundle("list " + Path("gui.bundle"));
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "Assets/AssetsPackage/Audio/click.wav\t6\n"
            "Assets/AssetsPackage/Config/empty.bytes\t0\n"
            "Assets/AssetsPackage/Config/\xE4\xB8\xAD.xml\t4\n"
            "Assets/AssetsPackage/GUI/Font/FontList.prefab\t2\n"
            "Assets/AssetsPackage/GUI/LoadPanel.prefab\t20\n");

  ToolRun extract = Bundle("extract " + Path("gui.bundle") + " -o " + Path("out"));
  ASSERT_EQ(extract.status, 0) << extract.err;
  const fs::path assets = m_dir / "out" / "Assets" / "AssetsPackage";
  EXPECT_EQ(ReadText(assets / "Audio" / "click.wav"), binary);
  EXPECT_EQ(ReadText(assets / "GUI" / "LoadPanel.prefab"), "{\"name\":\"LoadPanel\"}");
  EXPECT_TRUE(fs::exists(assets / "Config" / "empty.bytes"));

  // The same tree packs to the same bytes, even from the extracted copy.
  ASSERT_EQ(Bundle("pack " + Path("out/Assets/AssetsPackage") + " -o " + Path("again.bundle")).status, 0);
  // EmptyFolder is missing from the extracted copy, so equal bytes also show that it left no trace
  // in the first bundle.
  EXPECT_EQ(ReadText(m_dir / "gui.bundle"), ReadText(m_dir / "again.bundle"));
}

TEST_F(BundleToolTest, PackingIntoTheSourceFolderSkipsTheOldBundle) {
  WriteText(m_dir / "src" / "a.txt", "a");
  ASSERT_EQ(Bundle("pack " + Path("src") + " -o " + Path("src/self.bundle")).status, 0);
  // The second run finds self.bundle from the first inside the source folder and must leave it
  // out.
  ASSERT_EQ(Bundle("pack " + Path("src") + " -o " + Path("src/self.bundle")).status, 0);
  auto entries = ListBundle(m_dir / "src" / "self.bundle");
  ASSERT_TRUE(entries) << entries.Error();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "Assets/AssetsPackage/a.txt");
}

TEST_F(BundleToolTest, BadInputIsOneLineAndStatusOne) {
  WriteText(m_dir / "src" / "a.txt", std::string(4000, 'a'));
  WriteText(m_dir / "src" / "b.txt", "b");
  ASSERT_EQ(Bundle("pack " + Path("src") + " -o " + Path("good.bundle")).status, 0);
  const std::string good = ReadText(m_dir / "good.bundle");
  // A zip keeps its directory at the end, so without the second half the file is no longer
  // recognised as a zip.
  WriteText(m_dir / "truncated.bundle", good.substr(0, good.size() / 2));
  WriteText(m_dir / "text.bundle", "this is not a zip");
  WriteText(m_dir / "empty.bundle", "");
  WriteText(m_dir / "linked" / "a.txt", "a");
  // The target is never created; pack must fail on such a link rather than leave it out.
  fs::create_symlink(m_dir / "nowhere", m_dir / "linked" / "broken.txt");

  struct Row { std::string arguments; std::string problem; };
  const Row rows[] = {
      {"list " + Path("truncated.bundle"), "truncated.bundle: Not a zip archive"},
      {"extract " + Path("truncated.bundle") + " -o " + Path("x"), "truncated.bundle: Not a zip archive"},
      {"list " + Path("text.bundle"), "text.bundle: Not a zip archive"},
      {"list " + Path("empty.bundle"), "empty.bundle: Not a zip archive"},
      {"list " + Path("missing.bundle"), "missing.bundle: No such file"},
      {"pack " + Path("nothere") + " -o " + Path("n.bundle"), "nothere is not a folder"},
      {"pack " + Path("src") + " -o " + Path("no/such/dir/n.bundle"), "n.bundle"},
      {"pack " + Path("linked") + " -o " + Path("n.bundle"), "broken.txt is a link to nothing"},
      {"pack " + Path("src"), "pack needs SRC_DIR -o NAME.bundle"},
      {"extract " + Path("good.bundle"), "extract needs NAME.bundle -o DIR"},
      {"list " + Path("good.bundle") + " -o x", "list needs NAME.bundle and no -o"},
      {"pack " + Path("src") + " -o", "-o needs a path"},
      {"pack a b -o c", "unexpected argument 'b'"},
      {"unpack x", "unknown command 'unpack'"},
      {"", "no command"},
  };
  for (const Row& row : rows) {
    ToolRun run = Bundle(row.arguments);
    EXPECT_EQ(run.status, 1) << row.arguments;
    EXPECT_THAT(run.err, HasSubstr(row.problem)) << row.arguments;
    EXPECT_THAT(run.err, ::testing::StartsWith("bundle: ")) << row.arguments;
    // Exactly one line break: where the usage text is printed, it must share the line with the
    // problem.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The failed extract and pack runs above must leave no output behind.
  EXPECT_FALSE(fs::exists(m_dir / "x"));
  EXPECT_FALSE(fs::exists(m_dir / "n.bundle"));
}

}  // namespace
}  // namespace bundle_tool
