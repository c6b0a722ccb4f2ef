// The whole launch: the client as a child process, its first scene, the update panel against
// tools/update-server on loopback (packs and the signed script assembly published by
// tools/update-publish), the start panel and a tap on start that enters the sample script.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/child_process.h"
#include "tests/update_server_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadText;
using engine::testing::WriteText;
using test_support::CountContaining;
using test_support::PatternBytes;
using test_support::TempDir;
using test_support::UpdateServerProcess;

// Path of the button in the scene, handed to --tap-when and also expected in the client's "tap on"
// output line.
constexpr const char* START_BUTTON = "Canvas/LoadPanel(Clone)/startButton";
constexpr const char* RETRY_BUTTON = "Canvas/HotUpdatePanel(Clone)/errorTipsDlg/retryBtn";

// Exit status and complete log of a finished child. The tests stream the output into their failure
// messages.
struct ChildRun {
  int status = -1;  // -1: killed at the time limit
  std::string output;
};

ChildRun RunProgram(std::vector<std::string> argv, const fs::path& logFile) {
  ChildRun run;
  // The ChildProcess is a temporary, so it is gone at the end of this statement and the log is
  // read only after the child has ended.
  run.status = test_support::ChildProcess(std::move(argv), logFile).Wait(std::chrono::seconds(120));
  run.output = ReadText(logFile);
  return run;
}

// Lays out a client installation in a temporary folder and launches the real programs on it.
// Within a test the order is fixed: start the server, Publish with its URL, then run Client,
// because the published list contains that URL. The data folder lives as long as the test, so a
// second Client call sees what the first one installed.
class LaunchOverSockets : public ::testing::Test {
 public:
  void SetUp() override {
    root = tmp.Path();
    site = root / "site";
    fs::create_directories(site);
    // The client as shipped: its bundles and nothing else packaged, version 1.0.0.0 installed.
    for (const char* bundle : {SAMPLE_GUI_BUNDLE, SAMPLE_CONFIG_BUNDLE}) {
      fs::create_directories(root / "packaged" / "res");
      fs::copy_file(bundle, root / "packaged" / "res" / fs::path(bundle).filename());
    }
    WriteText(root / "builtin/version.json", R"({"app_version":"1.0.0.0","res_version":"1.0.0.0"})");
  }

  // Two packs (the second one large enough to be cut by a dropping server) and the signed
  // sample script, published below base.
  void Publish(const std::string& base) {
    WriteText(root / "r1/normalcfg.bundle", ReadText(SAMPLE_CONFIG_BUNDLE));
    // An empty tree as the starting point, so the first pack has to carry the config bundle.
    fs::create_directories(root / "r0");
    // Copying without the recursive option takes only the files directly inside r1, which is
    // enough for this flat tree. big.bundle is added afterwards and is all that separates r2 from
    // r1.
    fs::copy(root / "r1", root / "r2");
    WriteText(root / "r2/big.bundle", PatternBytes(900'000, 9));
    // Each pack takes one tree to the next, r0 to r1 and then r1 to r2, and both calls write into
    // the same site folder. A failing ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(Publisher("1.0.0.1", "r0", "r1", base), 0);
    ASSERT_EQ(Publisher("1.0.0.2", "r1", "r2", base), 0);
  }
  int Publisher(const std::string& version, const std::string& from, const std::string& to, const std::string& base) {
    return RunProgram({UPDATE_PUBLISH_PROGRAM, "pack", "--app-version", "1.0.0.0", "--res-version", version, "--from",
                       (root / from).string(), "--to", (root / to).string(), "--base-url", base, "--out", site.string(),
                       "--key", SAMPLES_KEYS_DIR "/dev_update.key", "--assembly", SAMPLE_SCRIPT_DLL},
                      root / ("publish-" + version + ".log"))
        .status;
  }

  // A release client updating from base; extra arguments follow.
  ChildRun Client(const std::string& base, std::vector<std::string> extra, const std::string& logName) {
    std::vector<std::string> argv = {CLIENT_PROGRAM, "--release", "--no-developer", "--web-url", base,
                                     "--data-dir", (root / "data").string(), "--packaged-dir", (root / "packaged").string(),
                                     "--builtin-dir", (root / "builtin").string()};
    // The extra arguments come last, after the fixed ones, and may repeat a switch, as the retry
    // test does with --tap-when.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(argv, root / logName);
  }

  TempDir tmp{"launch"};
  fs::path root;
  fs::path site;
};

// Follows the whole chain on a fresh data folder, then launches again on the same one to see which
// requests an up-to-date client still makes.
TEST_F(LaunchOverSockets, AFirstLaunchUpdatesAndATapOnStartEntersTheScript) {
  UpdateServerProcess server(site);
  const std::string base = server.HttpUrl("/");
  Publish(base);

  ChildRun first = Client(base, {"--tap-when", START_BUTTON}, "first.log");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("client: start panel shown at frame"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("client: tap on " + std::string(START_BUTTON)), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("client: the script's Init completed at frame"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("client: app 1.0.0.0, resources 1.0.0.2"), std::string::npos) << first.output;
  EXPECT_EQ(ReadText(root / "data" / "update" / "version.txt"), "1.0.0.2");
  std::vector<std::string> log = server.RequestLog();
  EXPECT_EQ(CountContaining(log, ".zip"), 2);
  // The space after ".dll" matters: without it, the request for HotFix_Project.dll.sig would be
  // counted here too.
  EXPECT_EQ(CountContaining(log, "GET /HotFix_Project.dll "), 1);
  EXPECT_EQ(CountContaining(log, "GET /HotFix_Project.dll.sig"), 1);

  // The second launch has nothing to download; the assembly is fetched anew, as every launch does.
  const size_t before = log.size();
  ChildRun second = Client(base, {"--tap-when", START_BUTTON}, "second.log");
  ASSERT_EQ(second.status, 0) << second.output;
  log = server.RequestLog();
  // The server logs both launches in one list, so the lines already present before the second
  // launch are cut off.
  std::vector<std::string> later(log.begin() + static_cast<long>(before), log.end());
  EXPECT_EQ(CountContaining(later, ".zip"), 0) << second.output;
  EXPECT_EQ(CountContaining(later, "GET /update_list.json "), 1);
  EXPECT_EQ(CountContaining(later, "GET /HotFix_Project.dll "), 1);
  EXPECT_NE(second.output.find("client: the script's Init completed"), std::string::npos) << second.output;
}

TEST_F(LaunchOverSockets, WithoutATapTheStartPanelWaits) {
  UpdateServerProcess server(site);
  Publish(server.HttpUrl("/"));
  // The frame limit ends a client that would otherwise wait for a tap; it still exits with 0, as
  // waiting is not a failure.
  ChildRun run = Client(server.HttpUrl("/"), {"--frames", "240"}, "untapped.log");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("client: start panel shown at frame"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("its Init did not complete"), std::string::npos) << run.output;
}

// Passes neither --no-developer nor a web URL, which is why it builds its own argument list
// instead of using Client. The script then has to come from the packaged folder.
TEST_F(LaunchOverSockets, ADeveloperBuildRunsThePackagedScriptAndATapAtAPointStartsIt) {
  // No server at all: a developer build neither updates nor fetches.
  WriteText(root / "packaged/HotFix/HotFix_Project.dll", ReadText(SAMPLE_SCRIPT_DLL));
  std::vector<std::string> argv = {CLIENT_PROGRAM, "--release", "--tap=640,440@30", "--data-dir", (root / "data").string(),
                                   "--packaged-dir", (root / "packaged").string(), "--builtin-dir", (root / "builtin").string()};
  ChildRun run = RunProgram(argv, root / "developer.log");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("(nothing to update)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("client: the script's Init completed"), std::string::npos) << run.output;
  // With no update installed, nothing may have recorded a resource version in the data folder.
  EXPECT_FALSE(fs::exists(root / "data" / "update" / "version.txt"));
}

TEST_F(LaunchOverSockets, APackCutByTheServerResumesOnRetry) {
  // Every answer stops after 400 kB: the big pack takes a retry (a tap) or more to arrive.
  UpdateServerProcess server(site, {"--drop-after", "400000"});
  const std::string base = server.HttpUrl("/");
  Publish(base);
  // Both taps are requested up front, since the retry button appears only after a dropped download
  // and the start button only once the update is through.
  ChildRun run = Client(base, {"--tap-when", RETRY_BUTTON, "--tap-when", START_BUTTON}, "dropped.log");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("client: the update panel shows an error"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("client: tap on " + std::string(RETRY_BUTTON)), std::string::npos) << run.output;
  EXPECT_EQ(ReadText(root / "data" / "update" / "version.txt"), "1.0.0.2");
  // The first answer ends after 400,000 bytes, so the retry must ask from there. A pack of about
  // 900,000 bytes takes requests from 0, 400,000 and 800,000.
  EXPECT_GE(CountContaining(server.RequestLog(), "range=bytes=400000-"), 1) << "the retry resumed the partial pack";
  EXPECT_NE(run.output.find("client: the script's Init completed"), std::string::npos) << run.output;
}

TEST_F(LaunchOverSockets, ATamperedAssemblyIsRefused) {
  UpdateServerProcess server(site);
  const std::string base = server.HttpUrl("/");
  Publish(base);
  std::string dll = ReadText(site / "HotFix_Project.dll");
  // Flipping one bit is certain to change the byte and keeps the file's length, so nothing but the
  // content differs from what was signed. This has to follow Publish, which writes the assembly
  // and its signature.
  dll[dll.size() / 2] = static_cast<char>(dll[dll.size() / 2] ^ 0x20);
  WriteText(site / "HotFix_Project.dll", dll);

  ChildRun run = Client(base, {"--frames", "240", "--tap-when", START_BUTTON}, "tampered.log");
  // Unlike a launch that merely waits, a refused assembly makes the client exit with 1, even
  // though the packs themselves were published intact.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("加载热更DLL失败，请确保已经编译过热更DLL"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("client: the update panel shows an error (frame"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Download exception, please check the network and try again!"), std::string::npos) << run.output;
  // Here npos is the wanted result: the start panel must not appear, so the tap on start has
  // nothing to press.
  EXPECT_EQ(run.output.find("client: start panel shown"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("generation 0, its Init did not complete"), std::string::npos) << run.output;
}

}  // namespace
