#pragma once
// Application settings and the quit request. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Application {
 public:
  using QuitQueryId = uint64_t;
  static constexpr int SLEEP_TIMEOUT_NEVER = -1;

  // Frames per second the host loop aims for; -1 is the platform default.
  static int targetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  // Seconds of inactivity before the screen dims; SLEEP_TIMEOUT_NEVER keeps it on.
  static int sleepTimeout();
  static void SetSleepTimeout(int seconds);
  // Whether frames keep running while the application has no focus.
  static bool runInBackground();
  static void SetRunInBackground(bool run);

  // A handler asked by Quit whether the application may quit; one false refuses the quit.
  static QuitQueryId AddWantsToQuit(std::function<bool()> query);
  static bool RemoveWantsToQuit(QuitQueryId id);
  // Asks every quit query; when none refuses, quits the engine (OnApplicationQuit) and returns
  // true. A refused request changes nothing and returns false.
  static bool Quit();

  // Headless builds have no browser: the request is logged and kept for inspection.
  static void OpenURL(const std::string& url);
  static const std::string& lastOpenedURL();
};

}  // namespace engine
