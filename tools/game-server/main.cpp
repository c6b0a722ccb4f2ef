// The development game server: ./game-server [--port 0] [fault switches]; see
// docs/game-server.md.
#include <iostream>
#include <mutex>
#include <string_view>
#include <vector>

#include "tools/game-server/game_server.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = ParseGameServerOptions(args);
  if (!options) {
    std::cerr << "game-server: " << options.Error() << "\n";
    // Status 2 marks bad options; a server that cannot start gives 1.
    return 2;
  }
  // Log lines arrive on the server's thread and go to stderr, which leaves stdout to the port
  // line.
  GameServer server(*options, [](const std::string& line) { std::cerr << "game-server: recv " << line << "\n"; });
  std::string error = server.Start();
  if (!error.empty()) {
    std::cerr << "game-server: " << error << "\n";
    return 1;
  }
  // std::endl flushes, so a reader on a pipe learns the port before Wait blocks.
  std::cout << "game-server: listening on " << options->host << ":" << server.Port() << std::endl;
  server.Wait();
  return 0;
}
