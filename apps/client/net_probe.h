#pragma once
// The client's game-server checks: --net-probe says "sayhello" to a server and times each
// round trip; the demo's network part also survives a forced drop with a resend and prints
// the traffic statistics. Both run headless on the caller's engine.

#include <iosfwd>
#include <string>

#include "apps/client/client_options.h"
#include "engine/platform/outcome.h"

struct NetEndpoint {
  std::string host;
  int port = 0;
};

// "HOST:PORT" with a port of 1 to 65535.
[[nodiscard]] engine::Outcome<NetEndpoint> ParseNetEndpoint(std::string_view text);

// Connects with the built-in schemas, sends "sayhello" count times (one at a time), prints the
// state changes and each answer's round trip. 0 when every request was answered, else 1.
int RunNetProbe(const NetEndpoint& server, int count, std::ostream& out);

// With the sample protocol: logs in, asks for the bag, says hello until the server drops the
// connection, reconnects and resends, waits for a pushed heartbeat and reports round trips and
// traffic. 0 when every request was answered exactly once and a push arrived.
int RunNetDemo(const NetEndpoint& server, std::ostream& out);

// --net-probe on a fresh engine: 2 for a bad HOST:PORT, else RunNetProbe's status.
int RunNetProbeMode(const ClientOptions& options, std::ostream& out, std::ostream& err);
// The demo's network part when --game-server is given; 0 (and nothing printed) otherwise.
int RunDemoNetPart(const ClientOptions& options, std::ostream& report);
