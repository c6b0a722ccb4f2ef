// ui-toolkit-screens DIR: plays every sample screen of the UI toolkit and writes it into DIR
// as PNG, one line per picture.

#include <filesystem>
#include <iostream>

#include "samples/ui_toolkit/toolkit_screens.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ui-toolkit-screens DIR\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "ui-toolkit-screens: cannot make " << folder.string() << ": " << error.message() << "\n";
    return 1;
  }
  int failed = 0;
  for (const ToolkitScreen& screen : ToolkitScreens()) {
    auto file = WriteToolkitScreen(screen, folder);
    if (file) {
      std::cout << "ui-toolkit-screens: " << screen.what << " written to " << file->string() << "\n";
    } else {
      std::cerr << "ui-toolkit-screens: " << screen.name << " FAILED: " << file.Error() << "\n";
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
