// The client program itself, as ./dev demo runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/wav.h"
#include "engine/render/image.h"

namespace {

// The status stays -1 when the program could not be started or did not exit normally, a value that
// none of the tests expects.
struct ClientRun {
  int status = -1;
  std::string output;
};

// prefix goes before the program in the shell command (a folder change, variables).
ClientRun RunClient(const std::string& args, const std::string& prefix = "") {
  ClientRun run;
  // The shell splits and expands this line, so a path with a space in it would need quotes from
  // the caller. Error output joins standard output, which lets the tests search both in one
  // string.
  std::string command = prefix + std::string(TOOL_PROGRAM_PATH) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  // Reads until fread returns 0 at the end of the pipe. Emptying the pipe before pclose matters: a
  // child with much to say would otherwise block on a full pipe.
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  // pclose returns a wait status, from which the exit code has to be unpacked.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ClientTest, DemoEntersTheSampleScriptAndReports) {
#ifdef CLIENT_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  // The process id in the name keeps test processes that run side by side out of each other's
  // folders.
  auto dir = std::filesystem::temp_directory_path() / ("client_demo_" + std::to_string(::getpid()));
  // Release mode: no debugger port, which another test owns.
  ClientRun run = RunClient("--demo --release --frames=30 --demo-dir=" + dir.string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("config bundle normalcfg.bundle loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("its Init completed at frame"), std::string::npos) << run.output;
  EXPECT_TRUE(run.output.starts_with("client: launching Launch.scene for up to 30 frames")) << run.output;
  // Looks for the indented line in brackets that the report puts under each result.
  EXPECT_NE(run.output.find("\n        (the writable data folder"), std::string::npos) << "each line is explained";
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "gamelog")) << "the log file lives in the demo's data folder";
  EXPECT_NE(run.output.find("client: first frame captured (2 cameras) to " + (dir / "first_frame_capture.png").string()),
            std::string::npos)
      << run.output;
  auto capture = engine::render::Image::ReadPng(dir / "first_frame_capture.png");
  // Must be an ASSERT, since the lines below dereference the picture.
  ASSERT_TRUE(capture.Ok()) << capture.Error();
  EXPECT_EQ(capture->width(), 1280);
  EXPECT_EQ(capture->height(), 720);
  // The banner's insets of 80 and 260 leave x 80 to 1200 and y 260 to 460 of a 1280x720 screen, so
  // this point lies inside it. Its colour 0.75, 0.2, 0.2 times 255 gives 191, 51, 51.
  EXPECT_EQ(capture->At(90, 450), (engine::render::Color32{191, 51, 51, 255})) << "the main camera's banner";
  // Outside the banner the clear colour shows: 0.08, 0.1 and 0.18 times 255, rounded, are 20, 26
  // and 46.
  EXPECT_EQ(capture->At(5, 5), (engine::render::Color32{20, 26, 46, 255})) << "the main camera's background";
  std::filesystem::remove_all(dir);
}

// The demo clears its data folder for a fresh start; a folder it did not make is refused.
TEST(ClientTest, DemoClearsOnlyFoldersItMade) {
#ifdef CLIENT_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("client_demo_folders_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "precious");
  // A folder with content but without the demo's marker file, which is the case that has to be
  // refused.
  std::ofstream(root / "precious" / "save.dat") << "a player's progress";
  fs::create_directories(root / "elsewhere");

  ClientRun refused = RunClient("--demo --release --frames=5 --demo-dir=" + (root / "demo").string() +
                                " --data-dir=" + (root / "precious").string());
  // The command line itself is valid here, so the status is 1 for a failed run and not 2 for a bad
  // option.
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find((root / "precious").string() + " is not empty"), std::string::npos) << refused.output;
  EXPECT_TRUE(fs::exists(root / "precious" / "save.dat"));

  // Without --demo-dir the folder is under the user's data folder, wherever the client starts;
  // a second run clears what the first one made.
  const std::string env = "cd " + (root / "elsewhere").string() + " && XDG_DATA_HOME=" + (root / "xdg").string() + " ";
  // The second round finds a full data folder and passes only because the first one left its
  // marker there.
  for (int run = 0; run < 2; ++run) {
    ClientRun demo = RunClient("--demo --release", env);
    EXPECT_EQ(demo.status, 0) << demo.output;
    EXPECT_NE(demo.output.find("data folder " + (root / "xdg" / "ondrel" / "demo" / "data").string()),
              std::string::npos)
        << demo.output;
  }
  // The client was started in this folder, so a file written relative to the current directory
  // would show up here.
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  fs::remove_all(root);
}

TEST(ClientTest, HelpListsEveryOption) {
  ClientRun run = RunClient("--help");
  EXPECT_EQ(run.status, 0) << run.output;
  // The spaces searched for around each flag pin the whole entry, so "--demo" is not satisfied by
  // the line of "--demo-dir=PATH".
  for (const char* flag : {"--help", "--demo", "--demo-dir=PATH", "--script=PATH", "--frames=N", "--release",
                           "--data-dir=PATH", "--packaged-dir=PATH", "--builtin-dir=PATH", "--window",
                           "--screenshot=FRAME:FILE.png", "--no-developer", "--test-web-url=URL", "--web-url=URL",
                           "--tap=X,Y@FRAME", "--tap-when=PATH", "--scene=PATH"})
    EXPECT_NE(run.output.find("  " + std::string(flag) + " "), std::string::npos) << flag << "\n" << run.output;
  EXPECT_NE(RunClient("--bogus").output.find("--help lists the options"), std::string::npos);
}

// The sample script's music fades in, so the mix's first tenth of a second is far quieter
// than its last one.
TEST(ClientTest, DemoWritesTheRunsAudioMix) {
#ifdef CLIENT_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  auto dir = std::filesystem::temp_directory_path() / ("client_audio_" + std::to_string(::getpid()));
  // Nothing here creates the "mix" folder, so the test also covers an output path whose parent is
  // missing.
  auto wavPath = dir / "mix" / "run.wav";
  ClientRun run = RunClient("--demo --release --frames=60 --demo-dir=" + dir.string() + " --audio-out=" + wavPath.string());
  EXPECT_EQ(run.status, 0) << run.output;
  // 60 frames at 60 per second make exactly one second of sound.
  EXPECT_NE(run.output.find("audio mix written to " + wavPath.string() + " (1.00 s)"), std::string::npos) << run.output;
  std::ifstream in(wavPath, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto wav = engine::ParseWav(bytes, wavPath.string());
  ASSERT_TRUE(wav) << wav.Error();
  ASSERT_EQ(wav->channels, 2);
  // One second at 44100 samples for each of two channels. The sums below index up to this size,
  // hence the ASSERT.
  ASSERT_EQ(wav->samples.size(), 44100u * 2);
  // Sum of squares over interleaved samples, so both the start and the count are given in samples
  // of both channels together.
  auto energy = [&](size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(wav->samples[i]) * wav->samples[i];
    return sum;
  };
  // A tenth of a second is 4410 sample pairs, and the last one starts at 44100 - 4410 = 39690. The
  // factor 2 turns pairs into samples; the second range ends exactly at the end of the data.
  EXPECT_GT(energy(2 * 39690, 2 * 4410), 20 * energy(0, 2 * 4410));
  std::filesystem::remove_all(dir);
}

// Status 2 stands for a command line that was refused, status 1 for a run that started and failed,
// as in the last case, where the scene file does not exist.
TEST(ClientTest, BadCommandLinesNameTheProblem) {
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"--bogus", 2, "unknown option '--bogus'"},
      {"--frames=0", 2, "--frames needs a positive whole number"},
      {"--screenshot=shot.png", 2, "--screenshot needs FRAME:FILE.png"},
      {"--screenshot=0:shot.png", 2, "--screenshot needs FRAME:FILE.png"},
      {"--screenshot=3:", 2, "--screenshot needs FRAME:FILE.png"},
      {"--data-dir=", 2, "--data-dir"},
      {"--tap=1,2", 2, "--tap needs X,Y@FRAME"},
      {"--tap=1,2@0", 2, "--tap needs a positive frame"},
      {"--frames=5 --scene=/tmp/client_no_such.scene", 1, "client_no_such.scene"},
  };
  for (const Case& c : cases) {
    ClientRun run = RunClient(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
}

// The PNG's size from its header (IHDR: width and height, big-endian, at bytes 16..23).
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Zeroed first, so a missing or short file yields a size of 0 by 0 and fails the comparison
  // instead of reading leftover memory.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto word = [&](int at) {
    // Each byte is widened before its shift, so a high byte cannot run into the sign of an int.
    // The bytes 0, 0, 5, 0 give 5 * 256 = 1280, and 0, 0, 2, 208 give 720.
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) | header[at + 3];
  };
  return {word(16), word(20)};
}

TEST(ClientTest, ScreenshotsWriteTheRenderedScreenAfterTheirFrame) {
#ifdef CLIENT_UNDER_TSAN
  GTEST_SKIP() << "the embedded runtime deadlocks under ThreadSanitizer";
#endif
  auto dir = std::filesystem::temp_directory_path() / ("client_shot_" + std::to_string(::getpid()));
  // Uses both spellings on purpose, "--screenshot=" and the value as the next word, and checks
  // that the option can be repeated.
  ClientRun run = RunClient("--demo --release --frames=30 --demo-dir=" + (dir / "demo").string() + " --screenshot=2:" +
                            (dir / "two.png").string() + " --screenshot 4:" + (dir / "four.png").string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("screenshot of frame 2 written"), std::string::npos) << run.output;
  EXPECT_EQ(PngSize(dir / "two.png"), (std::pair<uint32_t, uint32_t>{1280, 720}));
  EXPECT_EQ(PngSize(dir / "four.png"), (std::pair<uint32_t, uint32_t>{1280, 720}));

  // Asks for frame 3 of a run of 2 frames. The request must be reported and fail the run, not
  // vanish silently. The demo folder is reused, which its marker permits.
  ClientRun late = RunClient("--demo --release --frames=2 --demo-dir=" + (dir / "demo").string() + " --screenshot=3:" +
                             (dir / "three.png").string());
  EXPECT_EQ(late.status, 1) << late.output;
  EXPECT_NE(late.output.find("no screenshot of frame 3"), std::string::npos) << late.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
