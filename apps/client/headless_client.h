#pragma once
// The client without a window: brings the framework services up in launch order, loads the
// game script, enters it and runs frames at 60 per second, then quits and reports.

#include <iosfwd>

#include "apps/client/client_options.h"

// Returns the process exit status: 0 when the script was entered and completed its Init.
int RunHeadlessClient(const ClientOptions& options, std::ostream& report);
