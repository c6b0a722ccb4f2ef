#pragma once
// Follows the launch frame by frame for the client's report: when the resources were current
// and the script loaded, when the start panel showed, when the script's Init completed, and
// every error the update panel showed. In demo mode it also writes the screens of the launch
// (the update panel mid-download, the start panel, the game's first frame) and taps the start
// button the way a finger would. Main thread only.

#include <filesystem>
#include <ostream>
#include <string>

#include "apps/client/input_script.h"

class LaunchWatch {
 public:
  // screensDir empty: no screens, no automatic tap.
  LaunchWatch(std::filesystem::path screensDir, InputScript& input, std::ostream& report);

  void AfterFrame(int frame);

  int startPanelFrame = -1;
  int gameStartFrame = -1;
  int errorsShown = 0;
  bool screensOk = true;

 private:
  void WriteScreen(const char* name, const char* what, int frame);

  std::filesystem::path m_screensDir;
  InputScript& m_input;
  std::ostream& m_report;
  bool m_downloadShot = false;
  bool m_gameShot = false;
  bool m_errorShown = false;
  bool m_finishReported = false;
};
