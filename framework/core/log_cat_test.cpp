/*
 * Runs the log console inside a real engine, stepping frames by hand and injecting touches and
 * mouse input. SetUp creates the console and steps one frame, without which nothing would be
 * collected. The tests then look only at IsShown and LogText: the gesture and its switch,
 * collection across threads, the clear button, and the size bound for many short lines and for one
 * very long message.
 */
#include "framework/core/log_cat.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"
#include "engine/imgui/gui.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/runtime/frame_services.h"

namespace {

using engine::Input;

class LogCatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetTerminalOutput(false);
    engine::Engine::Reset();
    engine::InstallFrameServices();
    LogCat::Init();
    Frame();  // Start runs on the first frame: the collector subscribes there
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::Log::SetTerminalOutput(true);
  }
  // One step of a sixtieth of a second; injected input has an effect only once a frame has run.
  static void Frame() { engine::Engine::Step(1.0 / 60); }
  // Four fingers down in one frame, then up over the next two.
  static void FourFingerTap() {
    // The fingers land 50 apart, at x 100, 150, 200 and 250, all before the frame, so that Update
    // sees four touches together with the press.
    for (int f = 0; f < 4; ++f) Input::Default().InjectTouchBegan(f, {100.0f + 50 * f, 300});
    Frame();
    for (int f = 0; f < 4; ++f) Input::Default().InjectTouchEnded(f, {100.0f + 50 * f, 300});
    Frame();
    Frame();
  }
  // Dereferences the singleton, so it may be used only after SetUp has created the console.
  static LogCat& Console() { return *LogCat::Instance(); }
};

TEST_F(LogCatTest, FourFingerToggleShowsAndHidesAndSetOpenLogCatFalseDisablesIt) {
  EXPECT_FALSE(Console().IsShown());
  FourFingerTap();
  EXPECT_TRUE(Console().IsShown());
  FourFingerTap();
  EXPECT_FALSE(Console().IsShown());

  Input::Default().InjectTouchBegan(0, {10, 10});  // one finger is not the gesture
  Frame();
  Input::Default().InjectTouchEnded(0, {10, 10});
  Frame();
  EXPECT_FALSE(Console().IsShown());

  // Shown again first, so that the next check proves the hiding and not just the starting state.
  FourFingerTap();
  Console().SetOpenLogCat(false);
  EXPECT_FALSE(Console().IsShown()) << "forbidding also hides";
  FourFingerTap();
  EXPECT_FALSE(Console().IsShown());
  Console().SetOpenLogCat(true);
  EXPECT_FALSE(Console().IsShown()) << "allowing does not show";
}

TEST_F(LogCatTest, CollectsEveryThreadAndClearKeepsOnlyLaterMessages) {
  engine::Log::Info("before");
  // The join makes sure the warning has been delivered before the text is read.
  std::thread([] { engine::Log::Warning("from a pool thread"); }).join();
  EXPECT_NE(Console().LogText().find("before\n"), std::string::npos);
  EXPECT_NE(Console().LogText().find("from a pool thread\n"), std::string::npos);

  // The clear button is drawn only while the console is shown, so it has to be opened before the
  // click.
  FourFingerTap();
  ASSERT_TRUE(Console().IsShown());
  // The "clear" button sits 80 px high at the bottom of the console's area.
  float x = 640, y = engine::Screen::Height() * 0.9f - 40;
  // The click is spread over two frames, press in the first and release in the second.
  Input::Default().InjectMouseMove({x, y});
  Input::Default().InjectMouseButton(0, true);
  Frame();
  Input::Default().InjectMouseButton(0, false);
  Frame();
  EXPECT_EQ(Console().LogText(), "");
  // Shows that clearing empties the text without ending the subscription.
  engine::Log::Info("after");
  EXPECT_EQ(Console().LogText(), "after\n");
}

TEST_F(LogCatTest, KeepsOnlyTheLastBytesCutAtALineStart) {
  std::string line(1000, 'x');
  // Ten lines of 1002 bytes and ninety of 1003, line feeds included, make 100290 bytes, well over
  // the bound of 65536.
  for (int i = 0; i < 100; ++i) engine::Log::Info(line + std::to_string(i));
  std::string text = Console().LogText();
  EXPECT_LE(text.size(), LogCat::MAX_LOG_BYTES);
  EXPECT_EQ(text.front(), 'x') << "starts at a whole line";
  // The newest line must survive whole, which shows that the oldest text is what goes.
  EXPECT_NE(text.find(line + "99\n"), std::string::npos);
}

TEST_F(LogCatTest, AMessageLongerThanTheBoundKeepsItsTail) {
  const std::string pieces[] = {"y", "汉"};  // the cut must not split a character either
  for (const std::string& piece : pieces) {
    // Grown to at least 65536 + 5000 = 70536 bytes, so the message alone exceeds the bound and the
    // kept tail has to begin inside it.
    std::string message;
    while (message.size() < LogCat::MAX_LOG_BYTES + 5000) message += piece;
    engine::Log::Info("before");
    engine::Log::Info(message + "END");
    std::string text = Console().LogText();
    EXPECT_LE(text.size(), LogCat::MAX_LOG_BYTES) << piece;
    // Allows at most three bytes below the bound, room to move the cut forward to a character
    // start but not to drop the whole message.
    EXPECT_GT(text.size(), LogCat::MAX_LOG_BYTES - 4) << piece;
    EXPECT_TRUE(text.ends_with(piece + "END\n")) << piece;
    EXPECT_TRUE(text.starts_with(piece)) << piece << ": cut at a character start";
  }
}

}  // namespace
