#pragma once
// The demo's capture of its first frame, taken the way a game script takes one: through
// ScreenCapture and the scene's cameras, not the frame renderer's screenshot. Main thread only.

#include <filesystem>
#include <iosfwd>

// "Main Camera" (a dark background and a banner on its canvas) and "UICamera" (a label over
// it), the cameras a game scene carries.
void CreateDemoCameras();
// Finds the cameras, captures and writes the picture as PNG; false with the reason in report.
bool WriteFirstFrameCapture(const std::filesystem::path& file, std::ostream& report);
