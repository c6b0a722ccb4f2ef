#pragma once
// The client's frames, paced to real time (the launch waits on the network; a window and a
// sound device show and play in real time); rendered only when something needs the pictures.

#include <functional>
#include <iosfwd>

#include "apps/client/client_options.h"

// before runs ahead of each frame, after behind it; after returning false ends the run there.
struct FrameHooks {
  std::function<void(int frame)> before;
  std::function<bool(int frame)> after;
};
// False (with the reason in the report) when the window cannot open or a screenshot was not
// written. Frames are rendered when a window, a screenshot or the demo's screens need them.
bool RunFrames(const ClientOptions& options, std::ostream& report, const FrameHooks& hooks = {});
