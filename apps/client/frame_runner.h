#pragma once
// The client's frames: stepped as fast as they go, or paced to real time (a window, a sound
// device); rendered only when a window or a screenshot needs the pictures.

#include <iosfwd>

#include "apps/client/client_options.h"

// False (with the reason in the report) when the window cannot open or a screenshot was not
// written.
bool RunFrames(const ClientOptions& options, std::ostream& report, bool realTime);
