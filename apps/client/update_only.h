#pragma once
// The client's --update-only mode: just the hot update, headless, against an update server,
// with a progress line. Handy for checking a published release from CI.

#include <iosfwd>

#include "apps/client/client_options.h"

// Exit status: 0 when the resources are current; the request result code (2 connection,
// 3 protocol, 4 data) when the update failed; 1 when the client cannot start or a full app
// update is required.
int RunUpdateOnly(const ClientOptions& options, std::ostream& out, std::ostream& err);
